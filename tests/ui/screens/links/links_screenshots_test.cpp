// Pictures of the link screens in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/screens/links/agent_sign_prompt_view.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_badge.h"
#include "ui/screens/links/links_fixture.h"
#include "ui/screens/session/session_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>

namespace quorindal::test {
namespace {

// Saves pictures of the signature dialog, the link sheet and the badge for a person to judge;
// nothing is compared. Each test skips itself unless the environment names a folder. It then goes
// through two themes, builds a window under each, starts the dialog or sheet as a pending task,
// waits for it to settle, grabs the window and closes it so that the task can end. The theme is
// shared by the whole process, so it is remembered first and put back last.
class Backdrop : public TestWindow {
 public:
  explicit Backdrop(QSize size) : TestWindow(size) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.background); }
};

TEST(LinksScreenshots, SignatureRequested) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  // Creates missing parent folders too; saving an image would not.
  QDir().mkpath(folder);
  static const AppLocalizationsEn en;
  static const AppLocalizationsFr fr;
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    // Themes are found by id; if none matched, the current theme would simply stay.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    for (const AppLocalizations* language :
         {static_cast<const AppLocalizations*>(&en), static_cast<const AppLocalizations*>(&fr)}) {
      Backdrop window({760, 420});
      LocalizationScope::install(&window, *language);
      window.show();
      // The task stays pending while the picture is taken, because nobody has answered yet.
      QCoro::Task<bool> asking = showAgentSignPrompt(
          &window, {"web-prod", "db", "deploy key", "SHA256:q0Yv3gGd2bJm9XcC1kq9mTsdQe8c3W7y3Q2w1Xk3mZs"});
      QTest::qWait(250);
      QCoreApplication::processEvents();
      // Two themes in two languages give four files, such as agent-sign-en-papier.png.
      window.grab().save(
          QDir(folder).filePath(QString("agent-sign-%1-%2.png").arg(language == &en ? "en" : "fr", themeId)));
      // Answers the prompt from outside, since its task could not finish otherwise; it is then run
      // to its end before the window goes away.
      VoModalRoute::openRoutes(&window).value(0)->pop(false);
      runTask(std::move(asking));
    }
  }
  VoThemeService::instance().setTheme(before);
}

// The link sheet with a ticked host, a refused one and this computer, over a session view whose
// badge counts two links.
TEST(LinksScreenshots, LinkSheetAndBadge) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    // Created after the theme is set and before the window, which uses its container and so must
    // be destroyed first.
    LinksState state;
    state.shell.addHost("h-db", {.label = "db", .address = "10.0.0.7", .username = QString("ops")});
    state.shell.addHost("h-old", {.label = "legacy", .address = "10.0.0.8", .username = QString("root")});
    state.linker.plans.insert("h-db", {"db", LinkMechanism::ephemeralKey, std::nullopt});
    // A reason in place of a mechanism makes this host appear as refused.
    state.linker.plans.insert("h-old", {"legacy", std::nullopt, QString("target_not_verified")});
    state.session->setLinks(
        {linkOf("a", {target("web", SessionLinkState::active), target("db", SessionLinkState::active)},
                SessionLinkState::active)});
    ShellWindow window{*state.shell.container, {1100, 640}};
    window.put(new SessionView(state.session, true));
    QCoro::Task<std::optional<SessionLink>> showing = showLinkSheet(&window, state.session);
    QTest::qWait(300);
    // Index 0 is this computer, and the hosts follow by label, so 1 is "db" and 2 the refused
    // "legacy".
    if (auto* sheet = window.findChild<LinkSheet*>()) sheet->toggle(1);
    QTest::qWait(100);
    window.grab().save(QDir(folder).filePath(QString("link-sheet-%1.png").arg(themeId)));
    // Closing the sheet lets the pending task finish while the window and state it works on still
    // exist.
    window.route()->dismiss();
    runTask(std::move(showing));
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
