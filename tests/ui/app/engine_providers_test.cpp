/*
 * Boots the real engine on a fake keychain, a fake network monitor and a manual clock, then checks
 * that three views of its services agree: the pointers in the bundle, the bundle's list of absent
 * services with their reasons, and what the providers hand out. The bundle takes the place of the
 * engine provider in a container, and the service providers are read through it. A service is
 * either there and not listed, or null and listed with a reason.
 */
#include "api/account_service.h"
#include "api/google_sign_in_actions.h"
#include "api/mcp_relay_actions.h"
#include "core/connection_log.h"
#include "engine/engine.h"
#include "engine/engine_service_list.h"
#include "engine/engine_services.h"
#include "ssh/keys/key_installer.h"
#include "ssh/links/presence_confirmer.h"
#include "ssh/links/session_linker.h"
#include "ssh/manager/session_manager.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "vault/vault_repository.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorindal::test {
namespace {

// No value means the service is not listed as absent. An empty text means it is listed without a
// reason, which the checks below treat as a failure.
std::optional<QString> reasonOf(const EngineServices& bundle, const QString& name) {
  for (const AbsentService& absent : bundle.absent) {
    if (absent.name == name) return absent.reason;
  }
  return std::nullopt;
}

// The bundle holds the service, or lists it as absent with a reason; its provider gives the same
// object, or null when it may be none, or is unavailable with that reason.
template <class T>
void expectServiceOrReason(ProviderContainer& container, const EngineServices& bundle, T* service,
                           const Provider<T>& provider, bool mayBeNone, const char* name) {
  SCOPED_TRACE(name);
  const std::optional<QString> why = reasonOf(bundle, QString::fromLatin1(name));
  if (service) {
    EXPECT_FALSE(why) << "present, yet listed as absent";
    // Compares addresses: the provider has to hand out the bundle's own object, not another of the
    // same type.
    EXPECT_EQ(container.read(provider).get(), service);
    return;
  }
  // The reason is dereferenced from here on, so the helper must stop when there is none.
  ASSERT_TRUE(why) << "null, yet not listed as absent";
  EXPECT_FALSE(why->isEmpty());
  if (mayBeNone) {
    EXPECT_EQ(container.read(provider), nullptr);
    return;
  }
  // A service that may not be missing makes the read throw. The message has to carry the bundle's
  // own reason, and a read that returns normally is a failure.
  try {
    container.read(provider);
    ADD_FAILURE() << "available without its service";
  } catch (const ProviderUnavailable& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(*why)) << error.what();
  }
}

TEST(EngineProvidersTest, EveryServiceOfTheRealEngineIsThereOrSaysWhyNot) {
  TempSupportDir dir;
  ManualClock clock;
  EnginePlatform platform;
  // The platform holds a bare pointer to the clock, which is therefore declared before the engine
  // and destroyed after it. The keychain and the monitor are handed over with the platform.
  platform.clock = &clock;
  platform.keychain = std::make_unique<FakeKeychain>();
  platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
  const std::shared_ptr<Engine> engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  const auto bundle = std::make_shared<EngineServices>(EngineServices::of(engine));
  // Overriding this one provider is enough for the service providers read below to work from this
  // bundle.
  ProviderContainer container({ProviderContainer::overrideWithValue(engineProvider, bundle)});

  QStringList listed;
// Expanded once per entry of the engine's service list, so a service added there is checked
// without a change here. The field's name is both the member read and the text looked up among the
// absent ones. For a present service the lookup has no value, which differs from an empty text and
// passes; an absent one with an empty reason fails.
#define QUORINDAL_CHECK_SERVICE(field, ...)                                                             \
  listed << QStringLiteral(#field);                                                                     \
  EXPECT_EQ(bundle->field == nullptr, reasonOf(*bundle, QStringLiteral(#field)).has_value()) << #field; \
  EXPECT_NE(reasonOf(*bundle, QStringLiteral(#field)), QString()) << #field << ": absent without a reason";
  QUORINDAL_ENGINE_SERVICES(QUORINDAL_CHECK_SERVICE)
#undef QUORINDAL_CHECK_SERVICE

  // The providers of a present service, of an absent one that may be none and of one that may not.
  expectServiceOrReason(container, *bundle, bundle->vault, vaultProvider, false, "vault");
  expectServiceOrReason(container, *bundle, bundle->sessions, sessionManagerProvider, false, "sessions");
  expectServiceOrReason(container, *bundle, bundle->connectionLog, connectionLogProvider, false, "connectionLog");
  expectServiceOrReason(container, *bundle, bundle->keyInstaller, keyInstallerProvider, true, "keyInstaller");
  expectServiceOrReason(container, *bundle, bundle->mcpRelay, mcpRelayActionsProvider, true, "mcpRelay");
  expectServiceOrReason(container, *bundle, bundle->presenceConfirmer, presenceConfirmerProvider, true,
                        "presenceConfirmer");
  expectServiceOrReason(container, *bundle, bundle->account, accountProvider, false, "account");
  expectServiceOrReason(container, *bundle, bundle->sessionLinker, sessionLinkerProvider, true, "sessionLinker");

  // What this build's engine has, and the file browser that is not a listed service.
  for (const char* built : {"vault", "account", "sessions", "connectionLog", "keyInstaller", "totp", "recovery",
                            "sessionLinker", "mcpRelay", "localShare", "remoteAccess"}) {
    // Not being listed also means being there, since the expansion above has tied each null
    // pointer to an entry in the absent list.
    EXPECT_FALSE(reasonOf(*bundle, QString::fromLatin1(built))) << built;
  }
  EXPECT_EQ(!bundle->sftpFactory, reasonOf(*bundle, QStringLiteral("sftpFactory")).has_value());
  // The opposite direction: an absent entry must name a field of the list or the file browser, so
  // a leftover or misspelt name is noticed.
  for (const AbsentService& absent : bundle->absent) {
    EXPECT_TRUE(listed.contains(absent.name) || absent.name == QLatin1String("sftpFactory"))
        << absent.name.toStdString();
  }
}

// Google sign-in is offered exactly when the build (here the platform in its place) names a
// client; without one the block's provider yields none and the bundle says why.
TEST(EngineProvidersTest, GoogleSignInIsThereOnlyWithAClientId) {
  // Each round boots an engine of its own in its own directory, so the round without a client id
  // cannot see anything of the one before.
  for (const QString& clientId : {QStringLiteral("1234-test.apps.googleusercontent.com"), QString()}) {
    SCOPED_TRACE(clientId.toStdString());
    TempSupportDir dir;
    ManualClock clock;
    EnginePlatform platform;
    platform.clock = &clock;
    platform.keychain = std::make_unique<FakeKeychain>();
    platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
    platform.googleClientId = clientId;
    const std::shared_ptr<Engine> engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
    const auto bundle = std::make_shared<EngineServices>(EngineServices::of(engine));
    ProviderContainer container({ProviderContainer::overrideWithValue(engineProvider, bundle)});
    expectServiceOrReason(container, *bundle, bundle->googleSignIn, googleSignInProvider, true, "googleSignIn");
    // The helper accepts a present service as well as an explained absence. This line ties the
    // outcome to the client id: an object with one, null without.
    EXPECT_EQ(container.read(googleSignInProvider) != nullptr, !clientId.isEmpty());
    if (clientId.isEmpty()) {
      EXPECT_TRUE(reasonOf(*bundle, QStringLiteral("googleSignIn"))->contains("client id"));
    }
  }
}

}  // namespace
}  // namespace quorindal::test
