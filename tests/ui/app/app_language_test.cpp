#include "app_state_fixture.h"
#include "engine/engine.h"
#include "engine/engine_services.h"
#include "l10n/localization_scope.h"
#include "ssh/manager/session_manager.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "ui/app/app_boot.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_secret_field.h"
#include "vault/local_vault.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The language the user chooses in the settings reaches the window's controls and the engine's
// own texts at once, with the real engine under the boot's container.
TEST(AppLanguageTest, SwitchingTheLanguageChangesTheControlsAndTheEnginesTexts) {
  TempSupportDir dir;
  ManualClock clock;
  EnginePlatform platform;
  platform.clock = &clock;
  platform.keychain = std::make_unique<FakeKeychain>();
  platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
  const std::shared_ptr<Engine> engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  runTask(engine->vault().create(QString::fromLatin1(kVaultPassword)));
  AppBoot boot;
  boot.bootWith(std::make_shared<EngineServices>(EngineServices::of(engine)));
  ProviderContainer& container = *boot.container();
  const std::shared_ptr<SettingsController> settings = container.read(settingsProvider);
  runTask(settings->setLocale(QStringLiteral("en")));

  // The root as the application builds it: the state, and the language it follows.
  QWidget root;
  ProviderScope::install(&root, container);
  follow(&root, localizationsProvider,
         [&root](const AppLocalizations* language) { LocalizationScope::install(&root, *language); });
  auto* field =
      new VoSecretField(QStringLiteral("Password"), QStringLiteral("s3cret"), true, false, false, std::nullopt, &root);
  auto* reveal = field->findChild<VoButton*>(QStringLiteral("secret-reveal"));
  ASSERT_NE(reveal, nullptr);
  const auto label = [reveal] { return reveal->label(); };
  EXPECT_EQ(label(), "Reveal");
  EXPECT_EQ(engine->localVault().unlockPrompt(), "Unlock your Quorindal vault");

  runTask(settings->setLocale(QStringLiteral("fr")));
  EXPECT_EQ(label(), QString::fromUtf8("Révéler"));
  EXPECT_EQ(engine->localVault().unlockPrompt(), QString::fromUtf8("Déverrouiller le coffre Quorindal"));
  EXPECT_EQ(runTask(engine->sessions().openLocalTerminal())->title(), "Cet appareil");

  runTask(settings->setLocale(QStringLiteral("en")));
  EXPECT_EQ(label(), "Reveal");
  EXPECT_EQ(engine->texts().localTerminalTitle(), "This device");
  runTask(engine->sessions().closeAll());
}

}  // namespace
}  // namespace quorindal::test
