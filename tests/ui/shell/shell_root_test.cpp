#include "ui/shell/shell_root.h"

#include "shell_window.h"
#include "ui/app/settings_controller.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/command_palette.h"
#include "ui/shell/notification_bell.h"
#include "ui/shell/rail_entries.h"
#include "ui/shell/session_rail.h"
#include "ui/shell/workspace_top_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/widgets/vo_text_field.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(ShellRootTest, ShowsTheShellAndSwitchesItsLanguageInPlace) {
  ShellState state;
  TestWindow window({1280, 800});
  auto* layout = new QVBoxLayout(&window);
  auto* root = new ShellRoot(*state.container);
  layout->addWidget(root);
  root->show();
  QCoreApplication::processEvents();
  AdaptiveShell* shell = root->shell();
  ASSERT_TRUE(shell->isVisible());
  state.nav().openSettings();
  WorkspaceTopBar* bar = shell->workspace()->topBar();
  EXPECT_EQ(bar->title(), "Settings");
  RailFixedEntry* settings = shell->rail()->settingsEntry();
  EXPECT_EQ(settings->label(), "Settings");

  runTask(state.container->read(settingsProvider)->setLocale(QString("fr")));
  QCoreApplication::processEvents();
  EXPECT_EQ(root->shell(), shell) << "the same shell, not a new one";
  EXPECT_EQ(bar->title(), "Réglages");
  EXPECT_EQ(shell->rail()->settingsEntry()->label(), "Réglages");
  EXPECT_EQ(shell->workspace()->topBar()->commandField()->semanticLabel(),
            "Chercher un hôte, user@hôte:port, snippet, thème");
}

// Pictures of the shell's main states in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
TEST(ShellScreenshots, MainStatesInALightAndADarkTheme) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    ShellState state;
    runTask(state.vault().upsert(std::make_shared<const GroupItem>(
        "g-prod", Timestamp(), GroupItem::Fields{.label = "Prod", .color = GroupColor::teal})));
    state.addHost("web", {.label = "web", .address = "10.0.0.5", .groupId = QString("g-prod")});
    state.addHost("db", {.label = "<b>db</b>", .address = "10.0.0.6", .groupId = QString("g-prod")});
    state.open("s1", "web", "web");
    state.open("s2", "db", "db");
    state.open("s3", std::nullopt, "root@10.0.0.9");
    auto notes = state.container->read(notificationsProvider);
    EXPECT_TRUE(waitUntil([&] { return notes->loaded(); }));
    for (int i = 0; i < 3; ++i) {
      VoNotice notice;
      notice.id = QString("n%1").arg(i);
      notice.code = "host_failed";
      notice.args = {{"host", QString("web-%1").arg(i)}};
      notice.createdAt = Timestamp::fromDateTime(state.vaults.clock.now()).addSecs(-i * 50000);
      runTask(notes->add(notice));
    }
    state.nav().openSession("s1");
    for (const int width : {1280, 800, 400}) {
      ShellWindow window(*state.container, {width, 720});
      Vo vo = buildAppTheme(colorsForThemeId(themeId, VoBrightness::dark), VoDensity::desktop, true, true,
                            QStringLiteral("Inter"))
                  .vo;
      VoThemeScope::install(&window, vo);
      AdaptiveShell* shell = window.put(new AdaptiveShell);
      const QString name = folder + QString("/shell-%1-%2").arg(themeId).arg(width);
      window.grab().save(name + ".png");
      if (width == 1280) {
        QTest::mouseClick(shell->workspace()->topBar()->commandField(), Qt::LeftButton);
        QTest::keyClicks(openPalette(&window)->field()->editor(), "we");
        window.grab().save(name + "-palette.png");
        window.route()->dismiss();
        QCoreApplication::processEvents();
        QTest::mouseClick(shell->workspace()->topBar()->bell(), Qt::LeftButton);
        QCoreApplication::processEvents();
        window.grab().save(name + "-notifications.png");
        window.route()->dismiss();
        QCoreApplication::processEvents();
        state.nav().toggleRail();
        QCoreApplication::processEvents();
        window.grab().save(name + "-collapsed.png");
        state.nav().toggleRail();
      }
    }
  }
}

}  // namespace
}  // namespace quorindal::test
