#include "core/engine/engine_services.h"

#include "core/connection_log_impl.h"
#include "core/engine/engine_key_installer.h"
#include "ssh/manager/session_manager_impl.h"
#include "vault/local_vault.h"

namespace quorindal {

EngineServices EngineServices::of(std::shared_ptr<Engine> engine) {
  static EngineKeyInstaller keyInstaller;  // stateless: one for every bundle
  Engine* e = engine.get();

  EngineServices services;
  services.vault = &e->vault();
  services.account = e->account();
  services.sessions = &e->sessions();
  services.connectionLog = &e->connectionLog();
  services.onAppPaused = [e] { e->onAppPaused(); };
  services.onAppResumed = [e] { e->onAppResumed(); };
  services.keyInstaller = &keyInstaller;
  services.mcpRelay = e->mcpRelay();
  services.presenceConfirmer = e->presenceConfirmer();
  services.vaultLoadFailure = &e->vaultLoadFailure();

  const QString noAccount = QStringLiteral("needs the account service, which is not built");
  services.absent = {
      {QStringLiteral("account"), noAccount},
      {QStringLiteral("sessionLinker"), QStringLiteral("needs the link manager, which is not built")},
      {QStringLiteral("sftpFactory"), QStringLiteral("the files subsystem (SFTP browser) is not built")},
      {QStringLiteral("totp"), noAccount},
      {QStringLiteral("recovery"), noAccount},
      {QStringLiteral("googleSignIn"), noAccount},
      {QStringLiteral("localShare"), QStringLiteral("needs the local-host publisher, which is not built")},
      {QStringLiteral("mcpRelay"), QStringLiteral("the MCP connector is not built")},
      {QStringLiteral("remoteAccess"), QStringLiteral("needs the relay listener and the publisher, not built")},
      {QStringLiteral("presenceConfirmer"), QStringLiteral("the remote-access subsystem is not built")},
  };
  services.owner = std::move(engine);
  return services;
}

}  // namespace quorindal
