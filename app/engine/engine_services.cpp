#include "engine/engine_services.h"

#include "core/connection_log_impl.h"
#include "engine/engine_google_sign_in.h"
#include "engine/engine_recovery_actions.h"
#include "engine/engine_sftp_for.h"
#include "engine/engine_totp_actions.h"
#include "engine/engine_url_opener.h"
#include "ssh/manager/session_manager_impl.h"
#include "vault/local_vault.h"

#include <set>

#ifndef QUORINDAL_GOOGLE_CLIENT_ID
#define QUORINDAL_GOOGLE_CLIENT_ID ""
#endif
#ifndef QUORINDAL_GOOGLE_CLIENT_SECRET
#define QUORINDAL_GOOGLE_CLIENT_SECRET ""
#endif

namespace quorindal {

namespace {

// The adapters live as long as the bundle, beside the engine they wrap.
struct Owner {
  std::shared_ptr<Engine> engine;
  EngineRecoveryActions recovery;
  std::unique_ptr<EngineTotpActions> totp;
  std::unique_ptr<GoogleIdentityProvider> googleIdentity;
  std::unique_ptr<EngineGoogleSignInActions> google;
  // The screens' way to open a page in the system browser, handed in at boot.
  EngineUrlOpener openUrl;
};

// The owners of live bundles of the real engine, so an opener reaches only one of them.
std::set<const void*>& realOwners() {
  static std::set<const void*> owners;
  return owners;
}

}  // namespace

void setEngineUrlOpener(const EngineServices& services, EngineUrlOpener open) {
  if (!realOwners().contains(services.owner.get())) return;
  static_cast<Owner*>(services.owner.get())->openUrl = std::move(open);
}

EngineServices EngineServices::of(std::shared_ptr<Engine> engine) {
  Engine* const e = engine.get();
  const std::shared_ptr<Owner> owner(
      new Owner{engine, EngineRecoveryActions(e->localVault(), e->accountImpl()), nullptr, nullptr, nullptr, {}},
      [](Owner* held) {
        realOwners().erase(held);
        delete held;
      });
  realOwners().insert(owner.get());
  if (AccountServiceImpl* account = e->accountImpl()) {
    owner->totp = std::make_unique<EngineTotpActions>(*account);
    // Google sign-in needs the build's client id; Google's page opens through the opener the
    // screens hand in.
    GoogleOAuthSettings google;
    google.clientId = e->googleClientIdOverride().value_or(QStringLiteral(QUORINDAL_GOOGLE_CLIENT_ID));
    google.clientSecret = e->googleClientSecretOverride().value_or(QStringLiteral(QUORINDAL_GOOGLE_CLIENT_SECRET));
    if (google.available()) {
      Owner* held = owner.get();
      owner->googleIdentity = std::make_unique<GoogleIdentityProvider>(
          google,
          [held](QUrl url) -> QCoro::Task<bool> {
            if (!held->openUrl) co_return false;
            QCoro::Task<bool> opening = held->openUrl(url);
            co_return co_await std::move(opening);
          },
          e->clock());
      owner->google = std::make_unique<EngineGoogleSignInActions>(*account, *owner->googleIdentity, e->clock());
    }
  }

  EngineServices services;
  // Every service of engine_service_list.h, or on the absent list with its reason.
#define QUORINDAL_FILL_SERVICE(field, Type, provider, mayBeNone, given, whyAbsent) \
  services.field = given;                                                          \
  if (!services.field) services.absent.append({QStringLiteral(#field), QStringLiteral(whyAbsent)});
  QUORINDAL_ENGINE_SERVICES(QUORINDAL_FILL_SERVICE)
#undef QUORINDAL_FILL_SERVICE
  services.googleSignIn = owner->google.get();
  for (AbsentService& absent : services.absent) {
    if (absent.name == QLatin1String("googleSignIn")) {
      absent.reason = QStringLiteral("this build has no Google client id: Google sign-in is not offered");
    }
  }
  services.absent.removeIf([&](const AbsentService& absent) {
    return absent.name == QLatin1String("googleSignIn") && services.googleSignIn;
  });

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
