#include "ssh/keys/public_key_install.h"

#include "core/error_type_name.h"
#include "core/timeout_exception.h"
#include "ssh/keys/authorized_keys.h"
#include "ssh/manager/remote_script.h"

#include <stdexcept>

namespace quorindal {

QCoro::Task<InstallKeyResult> installPublicKey(RemoteCommandRunner& session, QString publicKeyLine) {
  if (!session.isConnected()) co_return InstallKeyResult{InstallKeyOutcome::failed, QStringLiteral("not_connected")};
  QString script;
  try {
    script = AuthorizedKeys::installScript(publicKeyLine);
  } catch (const std::invalid_argument& error) {
    co_return InstallKeyResult{InstallKeyOutcome::failed, QString::fromUtf8(error.what())};
  }
  try {
    QCoro::Task<SshExecResult> running = runRemoteScript(session, script, kInstallKeyTimeout);
    const SshExecResult result = co_await std::move(running);
    co_return AuthorizedKeys::parseInstallResult(result);
  } catch (const TimeoutException&) {
    co_return InstallKeyResult{InstallKeyOutcome::failed, QStringLiteral("timeout")};
  } catch (const std::exception& error) {
    co_return InstallKeyResult{InstallKeyOutcome::failed, errorTypeName(error)};
  } catch (...) {
    co_return InstallKeyResult{InstallKeyOutcome::failed, QStringLiteral("unknown error")};
  }
}

}  // namespace quorindal
