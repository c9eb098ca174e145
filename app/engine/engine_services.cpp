#include "engine/engine_services.h"

#include "core/connection_log_impl.h"
#include "engine/engine_recovery_actions.h"
#include "engine/engine_sftp_for.h"
#include "ssh/manager/session_manager_impl.h"
#include "vault/local_vault.h"

namespace quorindal {

EngineServices EngineServices::of(std::shared_ptr<Engine> engine) {
  Engine* const e = engine.get();
  // The adapters live as long as the bundle, beside the engine they wrap.
  struct Owner {
    std::shared_ptr<Engine> engine;
    EngineRecoveryActions recovery;
  };
  const auto owner = std::make_shared<Owner>(Owner{engine, EngineRecoveryActions(e->localVault())});

  EngineServices services;
  // Every service of engine_service_list.h, or on the absent list with its reason.
#define QUORINDAL_FILL_SERVICE(field, Type, provider, mayBeNone, given, whyAbsent) \
  services.field = given;                                                          \
  if (!services.field) services.absent.append({QStringLiteral(#field), QStringLiteral(whyAbsent)});
  QUORINDAL_ENGINE_SERVICES(QUORINDAL_FILL_SERVICE)
#undef QUORINDAL_FILL_SERVICE

  services.onAppPaused = [e] { e->onAppPaused(); };
  services.onAppResumed = [e] { e->onAppResumed(); };
  services.setLanguage = [e](const AppLocalizations& localizations) { e->setLanguage(localizations); };
  services.sftpFactory = [](TerminalSession& session) { return engineSftpFor(session); };
  services.vaultLoadFailure = &e->vaultLoadFailure();
  services.setVaultFileAside = [e] { return e->localVault().setDamagedFileAside(); };
  services.owner = owner;
  return services;
}

}  // namespace quorindal
