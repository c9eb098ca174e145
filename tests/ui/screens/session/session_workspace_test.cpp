/*
 * Checks how the workspace arranges session views and how a view reports the state of its link.
 * Navigation decides which session is active and which is its partner, and the workspace's width
 * class decides whether the partner is shown. The tests open fake sessions, change their fields,
 * emit the matching signal and then look at the widgets, which are found by object name. A small
 * table covers taking the bare host out of an endpoint. The last test saves pictures and runs only
 * when a folder is named.
 */
#include "ui/screens/session/session_workspace.h"

#include "ssh/terminal/terminal_emulator.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_pane_controller.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class SessionWorkspaceTest : public ::testing::Test {
 protected:
  // Creates the window anew and leaves out the theme. Keep the returned pointer only as long as
  // this window lives.
  SessionWorkspace* mount(WidthClass widthClass, QSize size = {1280, 600}) {
    window = std::make_unique<ShellWindow>(*state.container, size);
    return window->put(new SessionWorkspace(widthClass));
  }
  std::shared_ptr<SessionWithTerminal> openConnected(const QString& id) {
    auto s = state.open(id);
    // The status is a plain field that tells no one when it changes, so the signal must follow the
    // assignment.
    s->status.state = LinkState::connected;
    Q_EMIT s->linkChanged();
    return s;
  }
  // Outlives the window, which is declared after it and holds references into its container.
  ShellState state;
  std::unique_ptr<ShellWindow> window;
};

// Takes a frame first, because printed output need not have reached the terminal before one is
// drawn; reading the text straight away could miss it.
QString screenOf(SessionView* view) {
  TerminalView* terminal = view->pane()->view();
  terminal->takeFrameNow();
  return terminal->controller().terminal().screenText();
}

TEST_F(SessionWorkspaceTest, AWideSplitShowsTwoLiveTerminalsAndAMediumWindowOne) {
  SessionWorkspace* workspace = mount(WidthClass::wide);
  auto s1 = openConnected("s1");
  auto s2 = openConnected("s2");
  state.nav().openSession("s1");
  state.nav().splitWith(QStringLiteral("s2"));
  QCoreApplication::processEvents();
  ASSERT_NE(workspace->shownView(), nullptr);
  ASSERT_NE(workspace->partnerView(), nullptr);
  EXPECT_EQ(workspace->shownView()->session().id(), "s1");
  EXPECT_EQ(workspace->partnerView()->session().id(), "s2");
  EXPECT_TRUE(workspace->partnerView()->isVisible());
  // The active session is on the left. The edges are compared strictly, so the two views may not
  // overlap even by a pixel.
  EXPECT_LT(workspace->shownView()->geometry().right(), workspace->partnerView()->geometry().left());
  // Two pixels of slack allow for rounding when the row does not divide evenly.
  EXPECT_NEAR(workspace->shownView()->width(), workspace->partnerView()->width(), 2) << "equal shares";

  // Different text in each session shows that each view is bound to its own terminal and not to a
  // shared one.
  s1->print({"from one"});
  s2->print({"from two"});
  EXPECT_TRUE(screenOf(workspace->shownView()).startsWith("from one"));
  EXPECT_TRUE(screenOf(workspace->partnerView()).startsWith("from two"));
  EXPECT_NE(workspace->partnerView()->findChild<QWidget*>("session-close-split"), nullptr);
  EXPECT_TRUE(workspace->partnerView()->findChild<QWidget*>("session-close-split")->isVisible());

  // Kept to show that a medium window only hides the partner's view. The same pointer must come
  // back on widening, so the view was not rebuilt.
  SessionView* partner = workspace->partnerView();
  workspace->setWidthClass(WidthClass::medium);
  EXPECT_EQ(workspace->partnerView(), nullptr);
  EXPECT_FALSE(partner->isVisible());
  workspace->setWidthClass(WidthClass::wide);
  EXPECT_EQ(workspace->partnerView(), partner) << "widening shows the same partner view again";

  // Focusing the partner's terminal makes it the active session, alone in the row.
  QTest::mouseClick(partner->pane()->view(), Qt::LeftButton);
  QCoreApplication::processEvents();
  // The click changes the navigation, and the workspace follows. The view that was the partner
  // becomes the shown one without being replaced, and the split ends.
  EXPECT_EQ(state.shown(), QString("s2"));
  EXPECT_EQ(workspace->shownView(), partner);
  EXPECT_EQ(workspace->partnerView(), nullptr);
}

TEST_F(SessionWorkspaceTest, NoOpenSessionNamedShowsNothingAndTheSplitNeedsAnotherSession) {
  SessionWorkspace* workspace = mount(WidthClass::wide);
  EXPECT_EQ(workspace->shownView(), nullptr);
  // The placeholder stands in whenever navigation names no open session, and it must go again once
  // one is shown.
  EXPECT_TRUE(workspace->findChild<QWidget*>("no-session")->isVisible());
  openConnected("s1");
  state.nav().openSession("s1");
  // Navigation accepts the request; it is the workspace that must not show one session twice.
  state.nav().splitWith(QStringLiteral("s1"));
  QCoreApplication::processEvents();
  ASSERT_NE(workspace->shownView(), nullptr);
  EXPECT_EQ(workspace->partnerView(), nullptr) << "a session is never its own partner";
  EXPECT_FALSE(workspace->findChild<QWidget*>("no-session")->isVisible());
}

TEST_F(SessionWorkspaceTest, TheTerminalAreaFollowsTheLinkState) {
  SessionWorkspace* workspace = mount(WidthClass::wide);
  // Opened without being connected, so the view starts on its first attempt.
  auto s = state.open("s1");
  state.nav().openSession("s1");
  QCoreApplication::processEvents();
  SessionView* view = workspace->shownView();
  ASSERT_NE(view, nullptr);
  auto* banner = view->findChild<QWidget*>("connecting-banner");
  EXPECT_TRUE(banner->isVisible()) << "a first attempt shows where it connects";

  // State and reason are both set before the one signal, so the view never sees a failure with an
  // outdated reason.
  s->status.state = LinkState::failed;
  s->status.reason = QStringLiteral("host_key_changed");
  Q_EMIT s->linkChanged();
  // No events are processed between the signal and the checks, so the view has to update directly
  // in its handler.
  EXPECT_FALSE(banner->isVisible());
  EXPECT_TRUE(view->findChild<QWidget*>("session-failed")->isVisible());
  // Trying again would meet the same changed key, whereas the failed sign-in below may succeed on
  // a second attempt and does offer the button.
  EXPECT_FALSE(view->findChild<QWidget*>("session-retry")->isVisible()) << "a changed key offers no retry";
  // The whole sentence, though the endpoint is full of dots.
  auto* key = view->findChild<QLabel*>("session-failed-key");
  EXPECT_TRUE(key->isVisible());
  EXPECT_EQ(key->text(), "The key of root@10.0.0.5:22 does not match the one recorded on ?.");

  // Only the reason changes while the state stays failed, so the view must refresh its details
  // even without a change of state.
  s->status.reason = QStringLiteral("auth_failed");
  Q_EMIT s->linkChanged();
  EXPECT_FALSE(key->isVisible());
  EXPECT_TRUE(view->findChild<QWidget*>("session-retry")->isVisible());

  s->status.state = LinkState::closed;
  Q_EMIT s->linkChanged();
  auto* closed = view->findChild<QLabel*>("session-closed");
  EXPECT_TRUE(closed->isVisible());
  EXPECT_EQ(closed->text(), "Session closed");
}

TEST_F(SessionWorkspaceTest, ASessionAlsoOpenElsewhereSaysWhereInItsHeader) {
  SessionWorkspace* workspace = mount(WidthClass::wide);
  auto s = openConnected("s1");
  state.nav().openSession("s1");
  QCoreApplication::processEvents();
  // The badge exists from the start and is merely hidden, so the same pointer serves for both
  // checks.
  auto* badge = workspace->shownView()->findChild<QLabel*>("session-also-open");
  EXPECT_FALSE(badge->isVisible());
  s->otherDevices = {"laptop", "phone"};
  Q_EMIT s->alsoOpenOnChanged();
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->text(), "also open on laptop, phone");
  // Samples a pixel close to the top left corner, where the header shows its plain background and
  // no text.
  const QColor painted = workspace->shownView()->grab(QRect(0, 0, 10, 10)).toImage().pixelColor(2, 2);
  const VoColors colors = Vo::of(workspace).colors;
  // The look of a mirrored entry (a blend, so within a unit of rounding).
  EXPECT_NEAR(painted.red(), colors.remote().red(), 1);
  EXPECT_NEAR(painted.green(), colors.remote().green(), 1);
  EXPECT_NEAR(painted.blue(), colors.remote().blue(), 1);
  // Rules out a pass in a theme whose remote colour is almost the same as the normal surface.
  EXPECT_NE(painted, colors.surface);
}

// The part up to "@" and the port are dropped. Brackets around an IPv6 address stay, and the
// colons inside them are not taken for a port separator: "me@[fd00::1]:2222" gives "[fd00::1]".
// With the closing bracket missing, no port is cut off, so "[fd00::1" stays whole.
TEST(SessionAddressTest, TheBareHostOfAnEndpoint) {
  const struct {
    const char* endpoint;
    const char* address;
  } cases[] = {
      {"root@db.example.net:22", "db.example.net"},
      {"me@[fd00::1]:2222", "[fd00::1]"},
      {"db.example.net", "db.example.net"},
      {"me@[fd00::1", "[fd00::1"},
      {"10.0.0.5:2222", "10.0.0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionAddressOf(c.endpoint), c.address) << c.endpoint;
}

}  // namespace
}  // namespace quorindal::test

namespace quorindal::test {
namespace {

// Pictures of the session screens in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
TEST(SessionScreenshots, TerminalsInALightAndADarkTheme) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    // Built again for each theme, so the failed and reconnecting states set at the end of one
    // round do not leak into the next.
    ShellState state;
    auto s1 = state.open("s1", std::nullopt, "web-01");
    auto s2 = state.open("s2", std::nullopt, "db-01");
    for (const auto& s : {s1, s2}) {
      s->status.state = LinkState::connected;
      Q_EMIT s->linkChanged();
    }
    // Covers bold, faint, underlined, struck out, reversed and coloured text, along with
    // double-width characters and an accent. It ends without a line break, so the cursor rests
    // after the prompt.
    s1->emulator.addText(QStringLiteral(
        "\x1b[1;32madmin@web-01\x1b[0m:\x1b[1;34m~\x1b[0m$ ls -l --color\r\n"
        "total 12\r\ndrwxr-xr-x 2 admin admin 4096 Dec 15 07:00 \x1b[1;34mlogs\x1b[0m\r\n"
        "-rwxr-xr-x 1 admin admin  220 Dec 15 07:00 \x1b[1;32mdeploy.sh\x1b[0m\r\n"
        "\x1b[33mwarning:\x1b[0m certificate expires in 12 days  \x1b[31merror:\x1b[0m none\r\n"
        "\x1b[7m reverse \x1b[0m \x1b[4munderline\x1b[0m \x1b[9mstrike\x1b[0m \x1b[2mfaint\x1b[0m 日本語 café\r\n"
        "\x1b[1;32madmin@web-01\x1b[0m:\x1b[1;34m~\x1b[0m$ "));
    QString pattern;
    // The first sixteen palette colours carry their numbers, padded to two digits. Each cell is 4
    // columns wide, so the row takes 64.
    for (int i = 0; i < 16; ++i) pattern += QStringLiteral("\x1b[48;5;%1m %2 ").arg(i).arg(i, 2);
    pattern += QStringLiteral("\x1b[0m\r\n");
    for (int i = 16; i < 256; ++i) {
      pattern += QStringLiteral("\x1b[48;5;%1m  ").arg(i);
      // Breaks the line after 36 colours, first at 51 and last at 231, which gives six rows of 72
      // columns. The reset before each break keeps the background from running on. The 24 greys
      // from 232 to 255 form a shorter row that the text added below closes.
      if ((i - 16) % 36 == 35) pattern += QStringLiteral("\x1b[0m\r\n");
    }
    s2->emulator.addText(pattern + QStringLiteral("\x1b[0m\r\n$ "));
    ShellWindow window(*state.container, {1280, 520});
    Vo vo = buildAppTheme(colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::dark), VoDensity::desktop, true,
                          true, QStringLiteral("Inter"))
                .vo;
    VoThemeScope::install(&window, vo);
    SessionWorkspace* workspace = window.put(new SessionWorkspace(WidthClass::wide));
    state.nav().openSession("s1");
    state.nav().splitWith(QStringLiteral("s2"));
    QCoreApplication::processEvents();
    s1->emulator.flush();
    s2->emulator.flush();
    QCoreApplication::processEvents();
    workspace->shownView()->pane()->view()->setFocus();
    // Two rounds, because a flush may release output after the frame was taken. The second round
    // draws whatever the first one let through.
    for (int round = 0; round < 2; ++round) {
      for (SessionView* view : {workspace->shownView(), workspace->partnerView()}) {
        view->pane()->view()->takeFrameNow();
        view->session().terminal().flush();
      }
    }
    const QString name = folder + QString("/session-%1").arg(themeId);
    window.grab().save(name + "-split.png");

    // Reuses the same window for a second picture, with the failed session on the left and the
    // reconnecting one on the right.
    s2->status.state = LinkState::reconnecting;
    Q_EMIT s2->linkChanged();
    s1->status.state = LinkState::failed;
    s1->status.reason = QStringLiteral("auth_failed");
    Q_EMIT s1->linkChanged();
    QCoreApplication::processEvents();
    window.grab().save(name + "-failed-reconnecting.png");
  }
}

}  // namespace
}  // namespace quorindal::test
