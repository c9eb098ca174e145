#include "ui/app/app_boot.h"
#include "app_state_fixture.h"
#include "engine/engine_services.h"
#include "fake_session_manager.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/app/notifications.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/app/window_lifecycle.h"
#include "vault/vault_repository.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The real engine, built once for the whole process, in a temporary home.
TEST(AppBootTest, BootsTheRealEngineOnceAndHandsItToANewContainerEachTime) {
  TempSupportDir dir;
  AppBoot boot;
  runTask(boot.boot());
  ProviderContainer* first = boot.container();
  ASSERT_NE(first, nullptr);
  const std::shared_ptr<EngineServices> bundle = first->read(engineProvider);
  EXPECT_EQ(first->read(vaultStatusProvider)->value(), VaultStatus::uninitialized);
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());

  runTask(boot.boot());  // a restart
  EXPECT_EQ(boot.container()->read(engineProvider), bundle) << "the engine is built once per process";
  EXPECT_EQ(runTask(AppBoot::realServices()), bundle);
}

TEST(AppBootTest, AMinimisedWindowPausesTheEngineAndRestoringItResumes) {
  int pauses = 0;
  int resumes = 0;
  auto services = std::make_shared<EngineServices>();
  services->onAppPaused = [&] { ++pauses; };
  services->onAppResumed = [&] { ++resumes; };
  QWidget window;
  window.show();
  AppBoot boot;
  boot.bootWith(services);
  QCoreApplication::processEvents();

  window.showMinimized();
  ASSERT_TRUE(waitUntil([&] { return pauses == 1; }));
  window.showNormal();
  ASSERT_TRUE(waitUntil([&] { return resumes == 1; }));
  EXPECT_EQ(pauses, 1);
}

TEST(AppBootTest, ABundleWithoutCallbacksPausesItsSessionsDirectly) {
  FakeSessionManager manager;
  auto services = std::make_shared<EngineServices>();
  services->sessions = &manager;
  QWidget window;
  window.show();
  AppBoot boot;
  boot.bootWith(services);
  QCoreApplication::processEvents();

  window.hide();
  ASSERT_TRUE(waitUntil([&] { return manager.calls.size() == 1; }));
  window.show();
  ASSERT_TRUE(waitUntil([&] { return manager.calls.size() == 2; }));
  EXPECT_EQ(manager.calls, QStringList({"onAppPaused", "onAppResumed"}));
}

// Before any screen reads them, the sessions are remembered for the next start and their
// failures become notices.
TEST(AppBootTest, SessionsAreFollowedFromTheStartWithoutAnyScreen) {
  VaultHarness vaults;  // HOME, and so the preferences, in a temporary folder
  FakeSessionManager manager;
  auto services = std::make_shared<EngineServices>();
  services->vault = vaults.vault.get();
  services->sessions = &manager;
  AppBoot boot;
  boot.bootWith(services);

  runTask(manager.openLocalTerminal("cdefghijk234"));
  const auto db = std::dynamic_pointer_cast<FakeTerminalSession>(runTask(manager.openHost("h-db", std::nullopt)));
  ASSERT_TRUE(db);
  db->setState(LinkState::failed);

  SettingsPreferenceStore stored;
  ASSERT_TRUE(waitUntil(
      [&] { return stored.value("vo.rememberedSessions").value_or(QVariant()).toString().contains("cdefghijk234"); }));
  const auto notes = boot.container()->read(notificationsProvider);
  ASSERT_TRUE(waitUntil([&] { return notes->loaded(); }));
  ASSERT_EQ(notes->list().size(), 1);
  EXPECT_EQ(notes->list().first().id, "host_failed:h-db");
}

}  // namespace
}  // namespace quorindal::test
