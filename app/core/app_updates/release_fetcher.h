#pragma once

// Where the release check asks which release is the newest and which is still supported.

#include "core/app_updates/app_build_info.h"
#include "core/app_updates/release_info.h"
#include "core/coded_exception.h"

#include <QCoroTask>

namespace quorindal {

// A failed release check: "insecure_base" (an address this build may not ask over plain http),
// "network", "timeout", "http_status" (message "HTTP " and the status), "too_large",
// "bad_json" or "format" (message "not an object").
class ReleaseCheckException : public CodedException {
 public:
  using CodedException::CodedException;
};

class ReleaseFetcher {
 public:
  virtual ~ReleaseFetcher() = default;
  // One request for `build`; throws ReleaseCheckException.
  virtual QCoro::Task<ReleaseCheck> fetch(AppBuildInfo build) = 0;
};

}  // namespace quorindal
