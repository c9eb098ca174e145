#include "ssh/keys/public_key_install.h"

#include "core/error_type_name.h"
#include "core/timeout_exception.h"
#include "ssh/keys/authorized_keys.h"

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
    const SshExecResult result = co_await session.exec(script, std::nullopt, kInstallKeyTimeout);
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
