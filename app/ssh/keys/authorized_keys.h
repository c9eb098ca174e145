#pragma once

#include "ssh/keys/install_key_result.h"
#include "ssh/transport/ssh_exec_result.h"

#include <QString>

namespace quorindal {

// The script a connected session runs on a host to add a public key to
// ~/.ssh/authorized_keys, and the reading of its answer. Stateless.
class AuthorizedKeys {
 public:
  // The install script for a public key line (normalised first; its argument errors propagate).
  // It answers one marker line: "quorindal:installed", "quorindal:present" or
  // "quorindal:error:" and a reason (then exits with status 2).
  static QString installScript(const QString& publicKeyLine);
  static InstallKeyResult parseInstallResult(const SshExecResult& result);
};

}  // namespace quorindal
