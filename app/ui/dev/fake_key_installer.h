#pragma once

// Installing a vault key on a demo host: nothing is sent; one set of markers for the whole demo
// engine remembers which key went to which host, and the session's terminal shows the line that
// would have been added.

#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/keys/key_installer.h"

#include <QSet>

namespace quorindal::demo {

class FakeKeyInstaller final : public KeyInstaller {
 public:
  explicit FakeKeyInstaller(Clock& clock) : clock_(clock) {}
  ~FakeKeyInstaller() override { life_.end(); }

  QCoro::Task<KeyInstallResult> install(const SshKeyItem& key, RemoteCommandRunner& session) override;

 private:
  Clock& clock_;
  QSet<QString> installed_;  // host id (or endpoint), ":" and key id
  Lifetime life_;
};

}  // namespace quorindal::demo
