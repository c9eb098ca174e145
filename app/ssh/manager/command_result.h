#pragma once

// What a one-shot command on a host gives back, and how it or a tunnel fails.

#include "core/coded_exception.h"
#include "core/json.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

struct CommandResult {
  QString stdout;  // at most the first 65,536 bytes of the stream, decoded as UTF-8
  QString stderr;
  std::optional<int> exitCode;  // none when the host reported no exit status in time
  bool truncated = false;       // either stream went past the cap
  std::chrono::microseconds elapsed{0};

  // {"exit_code", "stdout", "stderr", "truncated", "duration_ms"} in this order.
  Json toJson() const;
  bool operator==(const CommandResult&) const = default;
};

// Codes: "locked", "host_not_found", "auth_failed", "host_key_unknown", "unreachable",
// "timeout", "failed" (the message then names the underlying error).
class CommandRunException : public CodedException {
 public:
  using CodedException::CodedException;
  QString toString() const { return QStringLiteral("CommandRunException(") + code() + ')'; }
};

}  // namespace quorindal
