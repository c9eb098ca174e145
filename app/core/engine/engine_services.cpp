#include "core/engine/engine_services.h"

#include "core/connection_log_impl.h"
#include "core/engine/engine_key_installer.h"
#include "core/engine/engine_recovery_actions.h"
#include "core/engine/engine_sftp_for.h"
#include "ssh/manager/session_manager_impl.h"
#include "vault/local_vault.h"

namespace quorindal {

EngineServices EngineServices::of(std::shared_ptr<Engine> engine) {
  static EngineKeyInstaller keyInstaller;  // stateless: one for every bundle
  Engine* e = engine.get();
  // The adapters live as long as the bundle, beside the engine they wrap.
  struct Owner {
    std::shared_ptr<Engine> engine;
    EngineRecoveryActions recovery;
  };
  auto owner = std::make_shared<Owner>(Owner{engine, EngineRecoveryActions(e->localVault())});

  EngineServices services;
  services.vault = &e->vault();
  services.account = e->account();
  services.sessions = &e->sessions();
  services.connectionLog = &e->connectionLog();
  services.onAppPaused = [e] { e->onAppPaused(); };
  services.onAppResumed = [e] { e->onAppResumed(); };
  services.setLanguage = [e](const AppLocalizations& localizations) { e->setLanguage(localizations); };
  services.keyInstaller = &keyInstaller;
  services.recovery = &owner->recovery;
  services.sftpFactory = [](TerminalSession& session) { return engineSftpFor(session); };
  services.mcpRelay = e->mcpRelay();
  services.presenceConfirmer = e->presenceConfirmer();
  services.vaultLoadFailure = &e->vaultLoadFailure();
  services.setVaultFileAside = [e] { return e->localVault().setDamagedFileAside(); };

  const QString noAccount = QStringLiteral("needs the account service, which is not built");
  services.absent = {
      {QStringLiteral("account"), noAccount},
      {QStringLiteral("sessionLinker"), QStringLiteral("needs the link manager, which is not built")},
      {QStringLiteral("totp"), noAccount},
      {QStringLiteral("googleSignIn"), noAccount},
      {QStringLiteral("localShare"), QStringLiteral("needs the local-host publisher, which is not built")},
      {QStringLiteral("mcpRelay"), QStringLiteral("the MCP connector is not built")},
      {QStringLiteral("remoteAccess"), QStringLiteral("needs the relay listener and the publisher, not built")},
      {QStringLiteral("presenceConfirmer"), QStringLiteral("the remote-access subsystem is not built")},
  };
  services.owner = std::move(owner);
  return services;
}

}  // namespace quorindal
