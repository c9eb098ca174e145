// Pictures of sharing this computer in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do. A local
// terminal's view in each state of its bar, the dialog, and the editor of this computer's host.
#include "support/run_task.h"
#include "ui/screens/links/local_share_dialog.h"
#include "ui/screens/links/local_share_fixture.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/session/session_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_route.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace quorindal::test {
namespace {

// Walks two themes and, in each, mounts the widgets over a fresh ShareState, lets them settle and
// saves a grab of the window as a PNG. Nothing is asserted: the pictures are the result. useTheme
// changes the one theme service of the process and leaves it alone when no theme has the id, so
// the test keeps the theme it found and puts it back at the end.
void useTheme(const char* themeId) {
  for (const VoColors& colors : appThemes()) {
    if (colors.id == themeId)
      VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
  }
}

TEST(LocalShareScreenshots, BarStatesDialogAndHostSection) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    useTheme(themeId);
    const auto save = [&](QWidget& window, const QString& name) {
      QTest::qWait(200);
      QCoreApplication::processEvents();
      // Bar "shared" in "papier" becomes local-share-bar-shared-papier.png.
      window.grab().save(QDir(folder).filePath(QString("local-share-%1-%2.png").arg(name, themeId)));
    };
    const struct {
      const char* name;
      LocalShareState state;
      // Belongs to the terminal, not to the service: "local-only" and "not-shared" have the same
      // state and differ only here.
      bool shareable;
    } bars[] = {{"local-only", LocalShareState::notShared, false},
                {"sshd-off", LocalShareState::sshdOff, true},
                {"not-shared", LocalShareState::notShared, true},
                {"shared", LocalShareState::shared, true}};
    for (const auto& bar : bars) {
      // Declared before the window, so the window is destroyed first and its container outlives
      // it.
      ShareState share;
      share.share.setState(bar.state);
      ShellWindow window(*share.state.container, {900, 260});
      auto terminal = std::make_shared<FakeLocalTerminal>("t1", bar.shareable);
      share.state.manager.add(terminal);
      terminal->setState(LinkState::connected);
      window.put(new SessionView(terminal, true, &window));
      save(window, QString("bar-") + bar.name);
    }

    ShareState share;
    share.share.setState(LocalShareState::notShared);
    share.share.ownKey = sshKey("k-own", "this device", "SHA256:own");
    share.share.previewOptions =
        "restrict,pty,command=\"quorindal-session\" ssh-ed25519 "
        "AAAAC3NzaC1lZDI1NTE5AAAAIFq3d8lW1mB0xk2pYk9c6vJ3yq1Zr5T0m8hVQ7nB2s4R";
    runTask(
        share.state.vault().upsert(sshKey("k-deploy", "deploy", "SHA256:q0Yv3gGd2bJm9XcC1kq9mTsdQe8c3W7y3Q2w1Xk3mZs")));
    {
      ShellWindow window(*share.state.container, {900, 600});
      auto* holder = window.put(new QWidget);
      // The task starts running at the call, so the dialog can be pictured before anything awaits
      // its answer.
      QCoro::Task<bool> asking = showLocalShareDialog(holder);
      save(window, "dialog");
      // The dismissal has to come before runTask, which would otherwise wait for an answer nobody
      // gives. The task ends while the window still exists.
      VoModalRoute::openRoutes(&window).value(0)->dismiss();
      runTask(std::move(asking));
    }
    {
      // The id equals the double's hostId, which is what makes this host the present computer.
      share.state.addHost("h-here", {.label = "atelier", .address = "192.168.1.10"});
      ShellWindow window(*share.state.container, {1280, 800});
      auto* screen = window.put(new ParcScreen(WidthClass::wide));
      QCoreApplication::processEvents();
      qobject_cast<HostsSection*>(screen->sectionView())->openEditor(share.state.vault().byId<HostItem>("h-here"));
      save(window, "host-section");
    }
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
