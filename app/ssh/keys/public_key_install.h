#pragma once

#include "ssh/keys/install_key_result.h"
#include "ssh/manager/remote_command_runner.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace quorindal {

inline constexpr std::chrono::milliseconds kInstallKeyTimeout = std::chrono::seconds(15);

// Appends a public key line to the user's ~/.ssh/authorized_keys through a connected
// session. Never throws: every failure is a `failed` result with a short detail
// ("not_connected", "timeout", the key's argument error, the script's reason, …).
QCoro::Task<InstallKeyResult> installPublicKey(RemoteCommandRunner& session, QString publicKeyLine);

}  // namespace quorindal
