/*
 * Checks the More menu of a session view: which entries it offers, and what choosing them does. A
 * table test compares the entries for several sets of facts. The run tests click the real buttons
 * and menu rows, answer the confirmation if one opens, and then read the calls recorded by the
 * session or the changed navigation and settings. Menus and questions both appear as the window's
 * modal route, so the helpers wait for a route to come or go between clicks. The last test saves
 * pictures and runs only when a folder is named.
 */
#include "ui/screens/session/session_view_menu.h"

#include "ui/app/device_settings.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// "id label [hint] (danger)" per entry, "—" for a divider.
QStringList rows(const VoMenuEntries<QString>& items) {
  QStringList out;
  for (const auto& item : items) {
    if (!item) {
      out << "—";
      continue;
    }
    QString row = item->value + " " + item->label;
    if (item->shortcut) row += " [" + *item->shortcut + "]";
    if (item->danger) row += " (danger)";
    out << row;
  }
  return out;
}

TEST(SessionViewMenuTest, EntriesFollowTheKindOfSessionAndTheInputMode) {
  // The zoom entries are the same for all kinds of session, so the expected lists share them.
  const QStringList zoom{"zoom_in Larger text [Ctrl +]", "zoom_out Smaller text [Ctrl -]",
                         "zoom_reset Default size [Ctrl 0]"};
  // The danger mark moves with persistence. When a persistent shell can outlive its tab, Close is
  // harmless and Terminate carries the mark; otherwise closing ends the shell, so Close itself is
  // marked and Terminate is absent. The input mode entry appears for touch only and names the mode
  // it would switch to, not the current one.
  const struct {
    SessionViewMenuFacts facts;
    QStringList rows;
  } cases[] = {
      {{.hasHostId = true, .severalPaths = true, .persistent = true},
       QStringList{"rename Rename session…", "new_session New session on this host", "reconnect Reconnect now",
                   "via Connect via…", "split Split", "—"} +
           zoom + QStringList{"—", "close Close [Ctrl W]", "terminate Terminate session (danger)"}},
      // A direct connection with one path: no further session on a host, no path to choose.
      {{.hasHostId = false},
       QStringList{"rename Rename session…", "reconnect Reconnect now", "split Split", "—"} + zoom +
           QStringList{"—", "close Close [Ctrl W] (danger)"}},
      // A local terminal, even one with a host id, never reconnects or opens on a host.
      {{.local = true, .hasHostId = true, .touch = true},
       QStringList{"rename Rename session…", "split Split", "—"} + zoom +
           QStringList{"input_mode Composition mode", "—", "close Close [Ctrl W] (danger)"}},
      {{.local = true, .touch = true, .composition = true, .persistent = true},
       QStringList{"rename Rename session…", "split Split", "—"} + zoom +
           QStringList{"input_mode Direct mode", "—", "close Close [Ctrl W]", "terminate Terminate session (danger)"}},
  };
  // The modifier's name is passed in and ends up in the hints: "Ctrl" gives "Ctrl W" for Close.
  for (const auto& c : cases) EXPECT_EQ(rows(sessionViewMenuEntries(ShellWindow::english(), c.facts, "Ctrl")), c.rows);
}

// Runs a single session view without a workspace around it. The session records the calls made on
// it, which is how the tests tell a dropped or cancelled choice from one that went through.
class SessionViewMenuRunTest : public ::testing::Test {
 protected:
  SessionViewMenuRunTest() {
    // Connected before the view is built, so the view starts in that state and no signal is
    // needed.
    s->status.state = LinkState::connected;
    view = window.put(new SessionView(s, true));
  }

  VoModalRoute* waitForRoute() {
    // Gives up after two seconds and then returns null, so callers have to check the result.
    waitUntil([&] { return window.route() != nullptr; }, 2s);
    return window.route();
  }
  // Opens the More menu and picks the entry with that id.
  void choose(const QString& id) {
    // The gtest macros below return from this function only. After a fatal failure here the
    // calling test still goes on to its next line.
    QTest::mouseClick(view->findChild<VoIconButton*>("session-more"), Qt::LeftButton);
    VoModalRoute* route = waitForRoute();
    ASSERT_NE(route, nullptr);
    auto* panel = route->findChild<VoMenuPanel*>("menu-panel");
    // Rebuilds the list the view is expected to show in order to turn an id into a row number. The
    // facts must match the fixture's session, which has no host; with other facts the index would
    // point at a different row.
    const VoMenuEntries<QString> items =
        sessionViewMenuEntries(ShellWindow::english(), {.hasHostId = false, .persistent = s->isPersistent()}, "Ctrl");
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i] && items[i]->value == id) {
        // Dividers count as rows, so the list index is used as it is. In the table's second case
        // zoom_in has index 4, after three entries and a divider.
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(int(i)).center());
        return;
      }
    }
    FAIL() << "no entry " << id.toStdString();
  }
  // The open question's body, and its answer.
  QString question() {
    VoModalRoute* route = waitForRoute();
    // An open menu is a route too. Only a confirmation has this button, so anything else yields an
    // empty string, as does no route at all.
    if (!route || !route->findChild<VoButton*>("confirm-ok")) return QString();
    QStringList texts;
    for (VoText* text : route->findChildren<VoText*>()) texts << text->text();
    // Joins the title and the body, as in "Close | Close the tab and terminate the remote
    // session?".
    return texts.join(" | ");
  }
  void answer(bool confirm) {
    // Needs an open question: the route is used without a null check, so call question() first.
    QTest::mouseClick(window.route()->findChild<VoButton*>(confirm ? "confirm-ok" : "confirm-cancel"), Qt::LeftButton);
    waitUntil([&] { return window.route() == nullptr; }, 2s);
    // The code waiting for the answer may resume only after the route is gone. This lets it run
    // before the test reads the calls.
    QCoreApplication::processEvents();
  }
  void setCloseKeepsSession(bool keeps) {
    runTask(state.container->read(settingsProvider)->setCloseKeepsSession(keeps));
  }

  // The order matters: the window is built from the container in state, and the constructor body
  // needs both the window and the session.
  ShellState state;
  ShellWindow window{*state.container, {1000, 600}};
  std::shared_ptr<SessionWithTerminal> s = state.open("s1");
  SessionView* view = nullptr;
};

TEST_F(SessionViewMenuRunTest, CloseAsksUnlessItKeepsThePersistentShell) {
  setCloseKeepsSession(true);
  QTest::mouseClick(view->findChild<VoIconButton*>("session-close"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return s->calls == QStringList({"close"}); })) << "kept for later: no question";

  // Undoes the first close so the second half starts from a connected session with no recorded
  // calls. The status is a plain field, so the signal has to be emitted by hand for the view to
  // notice.
  s->calls.clear();
  s->status.state = LinkState::connected;
  Q_EMIT s->linkChanged();
  setCloseKeepsSession(false);
  QTest::mouseClick(view->findChild<VoIconButton*>("session-close"), Qt::LeftButton);
  EXPECT_EQ(question(), "Close | Close the tab and terminate the remote session?");
  answer(false);
  EXPECT_EQ(s->calls, QStringList()) << "cancelled";

  // With no persistence the shell ends with its tab, so the setting to keep sessions cannot apply
  // and the question comes even though it is on.
  s->persistenceValue = ActivePersistence::none;
  setCloseKeepsSession(true);
  choose("close");
  EXPECT_EQ(question(), "Close | Close the tab and terminate the remote session?")
      << "a shell that nothing keeps is always asked about";
  answer(true);
  EXPECT_EQ(s->calls, QStringList({"close"}));
}

TEST_F(SessionViewMenuRunTest, TerminateNamesTheOtherDevicesAndEndsThisSession) {
  // Set before the menu opens, so the question built afterwards names both devices.
  s->otherDevices = {"laptop", "phone"};
  choose("terminate");
  EXPECT_EQ(question(), "Terminate session | Also open on laptop, phone: it will not be killed, this tab only closes.");
  answer(true);
  EXPECT_EQ(s->calls, QStringList({"terminate"}));
}

TEST_F(SessionViewMenuRunTest, EntriesActOnTheSessionAndNothingRunsOnceTheViewIsGone) {
  choose("split");
  // The choice runs after the menu has closed, hence the polling. Only navigation is checked here,
  // as no workspace is mounted to show a partner.
  EXPECT_TRUE(waitUntil([&] { return state.nav().current().secondarySessionId == QString("s1"); }));
  DeviceSettingsController& device = *state.container->read(deviceSettingsProvider);
  // Compares with the size read beforehand, so the test depends on the step of 0.5 and not on the
  // default size.
  const double before = device.effectiveFontSize();
  choose("zoom_in");
  EXPECT_TRUE(waitUntil([&] { return device.effectiveFontSize() == before + 0.5; }));
  choose("reconnect");
  // The list holds exactly one call, which also shows that the split and zoom choices made none on
  // the session.
  EXPECT_TRUE(waitUntil([&] { return s->calls == QStringList({"reconnectNow"}); }));

  // The menu is open when the view goes: the choice is dropped.
  s->calls.clear();
  // Opened by hand instead of through choose(), because the view has to go between opening the
  // menu and clicking in it.
  QTest::mouseClick(view->findChild<VoIconButton*>("session-more"), Qt::LeftButton);
  VoModalRoute* route = waitForRoute();
  ASSERT_NE(route, nullptr);
  auto* panel = route->findChild<VoMenuPanel*>("menu-panel");
  // The panel is clicked after this, so the menu must not be a child of the view. The fixture's
  // view pointer dangles from here on and must not be used again.
  delete view;
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(2).center());  // Reconnect now
  QCoreApplication::processEvents();
  EXPECT_EQ(s->calls, QStringList());
}

// Pictures of a session view with its kept-sessions banner, its More menu and its close question
// in a light and a dark theme: QUORINDAL_SCREENSHOTS=<folder> saves them there.
TEST(SessionViewScreenshots, KeptBannerMenuAndCloseQuestion) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    ShellState state;
    state.addHost("h", {.label = "web-01", .address = "10.0.0.5"});
    // Taken from the state's own clock, so the ages of the kept sessions are measured against the
    // same time.
    const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
    // Two kept sessions on the host of the opened session, last seen 3600 seconds ago and detached
    // now, give the banner something to show.
    for (const QString id : {"a", "b"}) {
      runTask(state.vault().upsert(
          std::make_shared<const LiveSessionItem>(id, now,
                                                  LiveSessionItem::Fields{.hostId = "h",
                                                                          .sessionId = "keptsession" + id,
                                                                          .title = id,
                                                                          .lastSeenAt = now.addSecs(-3600),
                                                                          .detachedAt = now})));
    }
    auto s = state.open("s1", QString("h"), "web-01");
    s->hostPaths = {HostPath("office", "10.0.0.5", 22), HostPath("vpn", "100.64.0.9", 22)};
    s->status.state = LinkState::connected;
    s->emulator.addText("admin@web-01:~$ ");
    ShellWindow window(*state.container, {900, 480});
    VoThemeScope::install(&window, buildAppTheme(colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::dark),
                                                 VoDensity::desktop, true, true, QStringLiteral("Inter"))
                                       .vo);
    auto* view = window.put(new SessionView(s, true, &window));  // built under the theme, as the workspace does
    s->persistenceValue = ActivePersistence::tmux;
    // Persistence changes after the view was built, so it has to be told. The link state above was
    // set earlier and needs no signal.
    Q_EMIT s->persistenceChanged();
    QCoreApplication::processEvents();
    // Draws the pending terminal text at once, so the prompt is in the first picture.
    view->pane()->view()->takeFrameNow();
    const QString name = folder + QString("/session-view-%1").arg(themeId);
    window.grab().save(name + "-kept.png");
    QTest::mouseClick(view->findChild<VoIconButton*>("session-more"), Qt::LeftButton);
    QTest::qWait(100);
    window.grab().save(name + "-menu.png");
    // The menu has to go before the close button is clicked, since it would otherwise cover the
    // view.
    window.route()->dismiss();
    QTest::qWait(50);
    // With the setting on, closing this tmux session would ask nothing and there would be no
    // question to photograph.
    runTask(state.container->read(settingsProvider)->setCloseKeepsSession(false));
    QTest::mouseClick(view->findChild<VoIconButton*>("session-close"), Qt::LeftButton);
    QTest::qWait(250);
    window.grab().save(name + "-close.png");
    window.route()->dismiss();
    QTest::qWait(50);
  }
}

}  // namespace
}  // namespace quorindal::test
