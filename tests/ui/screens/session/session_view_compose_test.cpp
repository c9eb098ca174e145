// The compose bar of the wide and medium layouts: under a session view's terminal on a touch
// screen in composition mode, sending to that view's session.

#include "phone_support.h"
#include "ui/app/device_settings.h"
#include "ui/screens/session/compose_bar.h"
#include "ui/screens/session/compose_history.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/session_workspace.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_icon_button.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Mounts a real workspace in a shell window and drives it through navigation and the stored input
// mode, as the app would. Sessions record what is sent to them, so a test can tell which session a
// bar wrote to.
class SessionViewComposeTest : public ::testing::Test {
 protected:
  // May be called again within a test: the new window replaces the old one, which is then
  // destroyed, so workspace, view and bar pointers from the earlier mount must not be used any
  // more. Sessions, navigation and settings live in state and carry over.
  SessionWorkspace* mount(WidthClass widthClass, VoDensity density, QSize size) {
    window = std::make_unique<ShellWindow>(*state.container, size);
    Vo vo = voWithDensity(window.get(), density);
    vo.motion.reduced = true;
    // The theme goes in before the workspace is created, so the density is already known when the
    // views are built.
    VoThemeScope::install(window.get(), vo);
    auto* workspace = window->put(new SessionWorkspace(widthClass));
    QCoreApplication::processEvents();
    return workspace;
  }
  // Only registers the session with the manager. It is not shown until the test navigates to it.
  std::shared_ptr<RecordingSession> open(const QString& id, LinkState link = LinkState::connected) {
    auto made = recordingSession(id, link);
    state.manager.add(made);
    return made;
  }
  void setMode(TerminalInputMode mode) {
    // Runs the change to its end and then lets events through, so callers can check visibility and
    // focus directly afterwards.
    runTask(state.container->read(deviceSettingsProvider)->setInputMode(mode));
    QCoreApplication::processEvents();
  }
  TerminalInputMode mode() const {
    // A device that has never stored a mode counts as direct.
    return state.container->read(deviceSettingsProvider)->settings().inputMode.value_or(TerminalInputMode::direct);
  }

  // Declared before window, so the container that the window refers to is destroyed after it.
  ShellState state{nullptr, realKeyBarCatalogue()};
  std::unique_ptr<ShellWindow> window;
};

TEST_F(SessionViewComposeTest, ATouchScreenComposesUnderTheTerminalAndSendsToItsSession) {
  struct Case {
    const char* name;
    WidthClass widthClass;
    QSize size;
  };
  for (const Case& c : {Case{"wide", WidthClass::wide, {1280, 700}}, Case{"medium", WidthClass::medium, {800, 700}}}) {
    SCOPED_TRACE(c.name);
    // Both rounds share one state, so the ids differ: "wide-1" and then "medium-1".
    auto s1 = open(QStringLiteral("%1-1").arg(c.name));
    SessionWorkspace* workspace = mount(c.widthClass, VoDensity::touch, c.size);
    state.nav().openSession(s1->id());
    QCoreApplication::processEvents();
    SessionView* view = workspace->shownView();
    ASSERT_NE(view, nullptr);
    setMode(TerminalInputMode::direct);
    EXPECT_FALSE(view->composeBar()->isVisible()) << "direct input types into the terminal";
    EXPECT_TRUE(view->pane()->view()->hasFocus());

    setMode(TerminalInputMode::composition);
    ComposeBar* bar = view->composeBar();
    ASSERT_TRUE(bar->isVisible());
    // Both edges are compared in the view's coordinates. The last row of a pane 600 pixels high at
    // the view's top is 599, so a bar starting at 600 passes and one overlapping it by a pixel
    // fails.
    EXPECT_GT(bar->geometry().top(), view->pane()->mapTo(view, QPoint(0, view->pane()->height() - 1)).y())
        << "under the terminal";
    EXPECT_EQ(bar->width(), view->width());
    bar->field()->setFocus();
    QTest::keyClicks(bar->field(), "uptime");
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // Return sends the text with one newline added, so the shell runs it, and empties the field
    // for the next command.
    EXPECT_EQ(s1->sent, QStringList{"uptime\n"});
    EXPECT_TRUE(bar->field()->text().isEmpty());

    // A tap on the connected terminal asks for the keyboard; the bar goes and the terminal types.
    QTest::mouseClick(view->pane()->view(), Qt::LeftButton, {}, QPoint(40, 40));
    // The tap changes the stored setting, which takes effect asynchronously, so this polls the
    // setting before looking at the bar.
    EXPECT_TRUE(waitUntil([&] { return mode() == TerminalInputMode::direct; }));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(view->pane()->view()->hasFocus());
    // Leaves the next round without the old session and window. After the reset, view and bar
    // point to destroyed widgets.
    state.manager.removeSession(s1->id());
    window.reset();
  }
}

TEST_F(SessionViewComposeTest, SendingWaitsForTheLinkAndTheButtonsSwitchToDirectInput) {
  auto s1 = open("s1", LinkState::reconnecting);
  SessionWorkspace* workspace = mount(WidthClass::wide, VoDensity::touch, {1280, 700});
  state.nav().openSession("s1");
  QCoreApplication::processEvents();
  setMode(TerminalInputMode::composition);
  SessionView* view = workspace->shownView();
  ComposeBar* bar = view->composeBar();
  ASSERT_TRUE(bar->isVisible());
  // The disabled button alone would not prove much, since Return is a second way to send. The key
  // press below checks that path too.
  EXPECT_FALSE(bar->sendEnabled());
  bar->field()->setText("ls");
  QTest::keyClick(bar->field(), Qt::Key_Return);
  EXPECT_TRUE(s1->sent.isEmpty());
  EXPECT_EQ(bar->field()->text(), "ls") << "the text stays for later";
  // A tap on a terminal whose link is down changes nothing.
  QTest::mouseClick(view->pane()->view(), Qt::LeftButton, {}, QPoint(40, 40));
  QCoreApplication::processEvents();
  EXPECT_EQ(mode(), TerminalInputMode::composition);

  // The bar follows the link without an event loop pass in between. The "ls" typed while the link
  // was down is what the button then sends, so nothing needs retyping.
  s1->setState(LinkState::connected);
  EXPECT_TRUE(bar->sendEnabled());
  QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
  EXPECT_EQ(s1->sent, QStringList{"ls\n"});

  QTest::mouseClick(bar->directButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return mode() == TerminalInputMode::direct; }));
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(SessionViewComposeTest, ADeskKeyboardAndTheSplitPartnerKeepTheirOwnInput) {
  auto s1 = open("s1");
  auto s2 = open("s2");
  // At the desktop density the terminal takes the keys whatever the stored mode.
  SessionWorkspace* workspace = mount(WidthClass::wide, VoDensity::desktop, {1280, 700});
  state.nav().openSession("s1");
  setMode(TerminalInputMode::composition);
  EXPECT_FALSE(workspace->shownView()->composeBar()->isVisible());
  // The stored mode is composition here, so the focus shows that density takes precedence over the
  // setting.
  EXPECT_TRUE(workspace->shownView()->pane()->view()->hasFocus());

  // On a touch screen each view of the split has its bar, each sending to its own session.
  workspace = mount(WidthClass::wide, VoDensity::touch, {1280, 700});
  // The mode set above is still composition because it lives in state, not in the window. Changing
  // the density is enough to bring out the bars.
  state.nav().openSession("s1");
  state.nav().splitWith(QStringLiteral("s2"));
  QCoreApplication::processEvents();
  ASSERT_NE(workspace->partnerView(), nullptr);
  ComposeBar* partnerBar = workspace->partnerView()->composeBar();
  ASSERT_TRUE(partnerBar->isVisible());
  EXPECT_TRUE(workspace->shownView()->composeBar()->isVisible());
  // Opening a split must not move the keyboard to the partner, even though its bar is usable.
  EXPECT_FALSE(workspace->partnerView()->pane()->view()->hasFocus());
  partnerBar->field()->setText("whoami");
  QTest::mouseClick(partnerBar->sendButton(), Qt::LeftButton);
  EXPECT_EQ(s2->sent, QStringList{"whoami\n"});
  // Sending from the partner's bar must not reach the active session, which would run the command
  // on the wrong machine.
  EXPECT_TRUE(s1->sent.isEmpty());
}

}  // namespace
}  // namespace quorindal::test

namespace quorindal::test {
namespace {

// Pictures of a touch screen's split with its compose bars in a light and a dark theme, for a
// person to look at: QUORINDAL_SCREENSHOTS=<folder> saves them there.
TEST(SessionViewComposeScreenshots, ATouchSplitWithItsComposeBars) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  // An unset variable and an empty one both skip, so an ordinary run writes no files.
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    AppTheme theme;
    // Picks the palette by its id. If no id matched, theme would stay default constructed and the
    // picture would show no real theme.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) theme = buildAppTheme(colors, VoDensity::touch, true, true, "Geist");
    }
    // A new state for each theme keeps the sessions, the mode and the compose history of one
    // picture out of the next.
    ShellState state{nullptr, realKeyBarCatalogue()};
    auto s1 = recordingSession("s1");
    auto s2 = recordingSession("s2", LinkState::reconnecting);
    // Set before any view exists, so no change signal is needed.
    s2->status.attempt = 2;
    state.manager.add(s1);
    state.manager.add(s2);
    runTask(state.container->read(deviceSettingsProvider)->setInputMode(TerminalInputMode::composition));
    state.container->read(composeHistoryProvider)->add("uptime");
    ShellWindow window(*state.container, {1100, 600});
    VoThemeScope::install(&window, theme.vo);
    SessionWorkspace* workspace = window.put(new SessionWorkspace(WidthClass::wide));
    state.nav().openSession("s1");
    state.nav().splitWith(QStringLiteral("s2"));
    QCoreApplication::processEvents();
    s1->print({"alice@web-1:~$ uptime", " 12:00:01 up 3 days,  load average: 0.01", "alice@web-1:~$ "});
    workspace->shownView()->composeBar()->field()->setText("tail -f /var/log/syslog");
    QCoreApplication::processEvents();
    // Leaves time for pending repaints before the window is grabbed.
    QTest::qWait(50);
    window.grab().save(QDir(folder).filePath(QStringLiteral("session-compose-%1.png").arg(themeId)));
  }
}

}  // namespace
}  // namespace quorindal::test
