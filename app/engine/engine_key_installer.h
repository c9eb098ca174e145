#pragma once

#include "ssh/keys/key_installer.h"

namespace quorindal {

// Installs through the session engine's own install script and reports its answer to the
// screens unchanged (outcome by name, detail as message).
class EngineKeyInstaller : public KeyInstaller {
 public:
  QCoro::Task<KeyInstallResult> install(const SshKeyItem& key, RemoteCommandRunner& session) override;
};

}  // namespace quorindal
