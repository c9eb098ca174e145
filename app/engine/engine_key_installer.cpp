#include "engine/engine_key_installer.h"

#include "ssh/keys/public_key_install.h"

namespace quorindal {
namespace {

KeyInstallOutcome outcomeFor(InstallKeyOutcome outcome) {
  switch (outcome) {
    case InstallKeyOutcome::installed:
      return KeyInstallOutcome::installed;
    case InstallKeyOutcome::alreadyPresent:
      return KeyInstallOutcome::alreadyPresent;
    case InstallKeyOutcome::failed:
      break;
  }
  return KeyInstallOutcome::failed;
}

}  // namespace

QCoro::Task<KeyInstallResult> EngineKeyInstaller::install(const SshKeyItem& key, RemoteCommandRunner& session) {
  // Copied before the first suspension: the caller's record need not outlive the call.
  const QString publicKey = key.publicKey();  // NOLINT(performance-unnecessary-copy-initialization)
  const InstallKeyResult result = co_await installPublicKey(session, publicKey);
  co_return KeyInstallResult{outcomeFor(result.outcome), result.detail};
}

}  // namespace quorindal
