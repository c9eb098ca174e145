#include "app_state_fixture.h"
#include "engine/engine.h"
#include "engine/engine_services.h"
#include "ssh/manager/session_manager.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "ui/app/app_boot.h"
#include "ui/app/providers.h"
#include "ui/app/remembered_sessions.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The whole road with the real engine and the boot: a real vault, the real session manager
// opening a local shell and an SSH session, the application quitting, and the next start
// offering both. Nothing but the boot reads the remembered sessions before the quit.
class RememberedSessionsWithTheEngineTest : public ::testing::Test {
 protected:
  std::shared_ptr<Engine> start() {
    EnginePlatform platform;
    platform.clock = &clock;
    platform.keychain = std::make_unique<FakeKeychain>();
    platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
    return runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  }
  static std::unique_ptr<AppBoot> boot(std::shared_ptr<Engine> engine) {
    auto boot = std::make_unique<AppBoot>();
    boot->bootWith(std::make_shared<EngineServices>(EngineServices::of(std::move(engine))));
    return boot;
  }
  static QStringList titles(const QList<RememberedSession>& records) {
    QStringList result;
    for (const RememberedSession& record : records) result << record.title;
    return result;
  }

  TempSupportDir dir;  // HOME: the vault and this device's preferences, kept across the restart
  ManualClock clock;
};

// What the session rail would offer.
const Provider<QList<RememberedSession>> offered("offered", [](ProviderRef& ref) {
  return std::make_shared<QList<RememberedSession>>(previousSessions(ref));
});

TEST_F(RememberedSessionsWithTheEngineTest, SessionsOpenAtQuitAreOfferedAtTheNextStart) {
  {
    const std::shared_ptr<Engine> engine = start();
    runTask(engine->vault().create(QString::fromLatin1(kVaultPassword)));
    const QString hostId = engine->vault().newId();
    // Nothing listens there: the session keeps trying, which changes nothing here.
    runTask(engine->vault().upsert(std::make_shared<HostItem>(
        hostId, Timestamp(),
        HostItem::Fields{.label = "web", .address = "127.0.0.1", .port = 1, .username = QString("root")})));
    const std::unique_ptr<AppBoot> app = boot(engine);

    runTask(engine->sessions().openLocalTerminal());
    runTask(engine->sessions().openHost(hostId));
    const auto remembered = app->container()->read(rememberedSessionsProvider);
    ASSERT_TRUE(waitUntil([&] { return remembered->loaded(); }));
    ASSERT_EQ(titles(remembered->list()), QStringList({"This device", "web"}));
    EXPECT_TRUE(app->container()->read(offered)->isEmpty()) << "open sessions are not offered";
  }  // quit: the sessions are not closed one by one

  const std::shared_ptr<Engine> engine = start();
  const std::unique_ptr<AppBoot> app = boot(engine);
  ProviderContainer& container = *app->container();
  ASSERT_TRUE(waitUntil([&] { return container.read(rememberedSessionsProvider)->loaded(); }));
  EXPECT_EQ(titles(*container.read(offered)), QStringList({"This device"})) << "SSH records wait for the unlock";

  runTask(engine->vault().unlock(QString::fromLatin1(kVaultPassword)));
  EXPECT_EQ(titles(*container.read(offered)), QStringList({"This device", "web"}));
}

}  // namespace
}  // namespace quorindal::test
