#pragma once

#include "ssh/manager/remote_command_runner.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

enum class KeyInstallOutcome { installed, alreadyPresent, failed };

// "KeyInstallOutcome.installed" …
QString toString(KeyInstallOutcome outcome);

struct KeyInstallResult {
  KeyInstallOutcome outcome = KeyInstallOutcome::failed;
  std::optional<QString> message;

  bool operator==(const KeyInstallResult&) const = default;
};

// The screens' way to put a vault key's public half on a host through one of its open
// sessions. Never throws for a failed installation: the result says why.
class KeyInstaller {
 public:
  virtual ~KeyInstaller() = default;
  virtual QCoro::Task<KeyInstallResult> install(const SshKeyItem& key, RemoteCommandRunner& session) = 0;
};

}  // namespace quorindal
