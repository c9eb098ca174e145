// The program's side of the desktop channel and its quit decisions, with the library's real
// integration and lifecycle on the other side.

#include "runner/desktop_channel.h"
#include "core/ignoring_failure.h"
#include "runner/app_delegate.h"
#include "ui/app/desktop_harness.h"
#include "ui/app/desktop_integration.h"
#include "ui/app/nav_controller.h"
#include "ui/widgets/widget_test_support.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// The program's side alone, with a library side that records the calls it gets.
class ChannelTest : public ::testing::Test {
 protected:
  // Each call is recorded as its method, a space and the value of "key". A call without a key
  // therefore leaves a trailing space, which is why the tests expect "quitRequested " and "reopen
  // ".
  ChannelTest() {
    channel.app().setMethodCallHandler([this](const MethodCall& call) {
      received << call.method + " " + call.arguments.toMap().value("key").toString();
      return MethodAnswer::success();
    });
  }
  // registerWith hands back a reference to an object that the fixture has to delete. This body
  // runs before the members are destroyed, so the channel and the delegate still exist while the
  // program's side goes.
  ~ChannelTest() override { delete &program; }
  // Goes straight to the handler, so the answer is there on return. What the program sends the
  // other way is awaited with waitUntil.
  MethodAnswer call(const QString& method, const QVariant& arguments = {}) {
    return program.handle(MethodCall{method, arguments});
  }

  MethodChannel channel;
  TestWindow window;
  int terminated = 0;
  // Members are built in the order they are declared: the delegate needs the window and the
  // counter, and the registration below needs the channel and the delegate. Moving one of them up
  // would hand out something not yet built.
  AppDelegate delegate{&window, [this] { ++terminated; }};
  DesktopChannel& program = DesktopChannel::registerWith(channel.runner(), delegate);
  QStringList received;
};

TEST_F(ChannelTest, TheLibrarysCallsAndWhatTheyChange) {
  EXPECT_EQ(shouldTerminate(nullptr), TerminateReply::now);
  EXPECT_EQ(shouldTerminate(&program), TerminateReply::now) << "before the first menu the program just ends";
  EXPECT_FALSE(call("hide").implemented);
  // An argument of the wrong type is still a call the program knows: it is taken as a menu without
  // items, and the quit is from then on put to the library.
  EXPECT_TRUE(call("setDockMenu", "not a map").implemented);
  EXPECT_TRUE(program.isReady()) << "a menu without items still makes the channel ready";
  EXPECT_TRUE(program.items().isEmpty());
  EXPECT_EQ(shouldTerminate(&program), TerminateReply::later);

  // An answer nobody waits for changes nothing.
  call("replyQuit", QVariantMap{{"quit", true}});
  EXPECT_FALSE(program.quitConfirmed());
  EXPECT_EQ(terminated, 0);

  delegate.applicationShouldTerminate();
  EXPECT_TRUE(delegate.terminationPending());
  // The question reaches the library through the channel, so it is awaited; the pending state
  // checked above is set at once.
  EXPECT_TRUE(waitUntil([&] { return received == QStringList{"quitRequested "}; }));
  // No argument: the quit is cancelled.
  call("replyQuit");
  EXPECT_FALSE(delegate.terminationPending());
  EXPECT_EQ(terminated, 0);
  // The next system quit asks again; a text "true" is no answer of yes.
  delegate.applicationShouldTerminate();
  EXPECT_TRUE(waitUntil([&] { return received.size() == 2; }));
  // QVariant::toBool would turn the text "true" into true, so the type of the value has to count
  // as well. Otherwise a malformed answer would end the program.
  call("replyQuit", QVariantMap{{"quit", "true"}});
  EXPECT_EQ(terminated, 0);
  delegate.applicationShouldTerminate();
  // The answer is valid without waiting for the question to arrive, because the termination is
  // already pending when applicationShouldTerminate returns.
  call("replyQuit", QVariantMap{{"quit", true}});
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(program.quitConfirmed());
}

TEST_F(ChannelTest, QuitEndsTheProgramAfterTheCallIsAnswered) {
  call("setDockMenu", QVariantMap{{"items", QVariantList{}}});
  EXPECT_TRUE(call("quit").implemented);
  // The confirmation is set within the call, but the end comes later from the event loop. Ending
  // inside the call would leave the caller without its answer. A quit asked for after that ends at
  // once, as nothing is left to ask.
  EXPECT_TRUE(program.quitConfirmed());
  EXPECT_EQ(terminated, 0) << "not from inside the call";
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
  EXPECT_EQ(shouldTerminate(&program), TerminateReply::now);
}

TEST_F(ChannelTest, TheDockEntriesAsTheMenuShowsThem) {
  const QVariantList items{
      QVariantMap{{"key", "show"}, {"title", "Plain"}, {"enabled", "false"}},
      QVariantMap{{"kind", "separator"}, {"title", "ignored"}},
      QVariantMap{{"kind", "header"}, {"key", "header"}, {"title", "No open session"}, {"subtitle", "tip"}},
      QVariantMap{{"kind", "editor"}, {"key", "editor:e1"}, {"title", "Editor · site"}, {"subtitle", "web-1"}},
      QVariantMap{{"kind", "terminal"},
                  {"key", "session:s1"},
                  {"title", "web-1"},
                  {"subtitle", "root@web"},
                  {"enabled", false}},
      QVariantMap{{"kind", "recentHost"}, {"title", "No key"}, {"symbol", "server.rack"}},
      "not a map",
  };
  call("setDockMenu", QVariantMap{{"items", items}});
  // Seven entries went in and six remain: the text that is not a map is dropped, and the order of
  // the others is kept, so the indexes below match the list above.
  ASSERT_EQ(program.items().size(), 6);
  // The caller owns the menu, and the menu owns its actions, so the pointers taken from it are
  // good only while it lives.
  const std::unique_ptr<QMenu> menu = program.dockMenu();
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 6);
  EXPECT_TRUE(actions[0]->isEnabled()) << "only the boolean false disables";
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_EQ(actions[2]->toolTip(), "tip");
  // QAction falls back to its text when no tool tip is set, so equal texts show that the subtitle
  // "web-1" was not used.
  EXPECT_EQ(actions[3]->toolTip(), actions[3]->text()) << "an editor has no tool tip of its own";
  EXPECT_FALSE(actions[4]->isEnabled());
  EXPECT_EQ(actions[4]->toolTip(), "root@web");

  window.hide();
  actions[2]->trigger();  // a header does nothing
  // This entry came without a key, yet choosing it is still sent, with an empty key. The single
  // recorded call also proves that the header before it sent nothing.
  actions[5]->trigger();
  EXPECT_TRUE(waitUntil([&] { return received == QStringList{"activate "}; }));
  EXPECT_TRUE(window.isVisible()) << "the window comes to the front first";
}

TEST_F(ChannelTest, ASecondLaunchShowsAHiddenWindowAndSaysReopen) {
  // This first call sends nothing, so the two "reopen " entries at the end belong to the hidden
  // and the minimized window.
  EXPECT_FALSE(delegate.applicationShouldHandleReopen()) << "a visible window is only raised";
  window.hide();
  EXPECT_TRUE(delegate.applicationShouldHandleReopen());
  EXPECT_TRUE(window.isVisible());
  window.showMinimized();
  EXPECT_TRUE(delegate.applicationShouldHandleReopen());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(waitUntil([&] { return received == QStringList{"reopen ", "reopen "}; }));
}

// The whole handshake: the program's channel and delegate, the library's integration and
// lifecycle over a vault and sessions.
class QuitFlowTest : public ::testing::Test {
 protected:
  // Both steps stand in the body because they use the library, the last member built. Installing
  // sends the first menu, which makes the program's channel ready; without it a quit would end at
  // once and no question would be asked.
  QuitFlowTest() {
    delegate.setConfirmWithoutAsking([this] { ignoringFailure(library.lifecycle().confirmQuit(true)); });
    library.install();
  }
  ~QuitFlowTest() override { delete &program; }

  MethodChannel channel;
  TestWindow window;
  int terminated = 0;
  int exitedAlone = 0;
  AppDelegate delegate{&window, [this] { ++terminated; }};
  DesktopChannel& program = DesktopChannel::registerWith(channel.runner(), delegate);
  FakePreferenceStore platformPrefs;
  // Two counters tell the two ways out apart: terminated grows when the program ends through its
  // delegate, exitedAlone when the library ends by itself. The integration is declared before the
  // library, which keeps a pointer to it.
  RealDesktopIntegration integration{&window, platformPrefs, channel.app(), [this] { ++exitedAlone; }};
  DesktopHarness library{&integration};
};

TEST_F(QuitFlowTest, ASystemQuitWithNothingAtRiskEndsAfterTheLibrarysYes) {
  ASSERT_TRUE(program.isReady()) << "the library sent its menu at install";
  // A session kept by tmux outlives the program, so it is not at risk and the library says yes
  // without a question.
  library.open("kept", ActivePersistence::tmux);
  delegate.applicationShouldTerminate();
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
  EXPECT_FALSE(library.pending());
  EXPECT_EQ(exitedAlone, 0);
}

TEST_F(QuitFlowTest, ASystemQuitWithWorkAtRiskWaitsForTheUsersAnswer) {
  library.open("plain", ActivePersistence::none);
  delegate.applicationShouldTerminate();
  ASSERT_TRUE(waitUntil([&] { return library.pending().has_value(); }));
  EXPECT_TRUE(library.pending()->fromSystem);
  EXPECT_TRUE(window.isVisible());
  // The refusal has to travel back to the delegate and clear its pending termination; if it stayed
  // pending, the system would be left waiting and the next quit could not be asked afresh.
  library.lifecycle().cancelQuit(true);
  ASSERT_TRUE(waitUntil([&] { return !delegate.terminationPending(); }));
  EXPECT_EQ(terminated, 0);
  EXPECT_FALSE(program.quitConfirmed());

  delegate.applicationShouldTerminate();
  ASSERT_TRUE(waitUntil([&] { return library.pending().has_value(); })) << "the next quit asks again";
  runTask(library.lifecycle().confirmQuit(true));
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
}

TEST_F(QuitFlowTest, AQuitChosenInTheLibraryEndsThroughTheProgram) {
  library.desktop.calls.clear();
  integration.showWindow();
  library.lifecycle().onMenuKey("quit");
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
  EXPECT_TRUE(program.quitConfirmed());
  EXPECT_EQ(exitedAlone, 0);
  EXPECT_FALSE(integration.trayShown());
}

TEST_F(QuitFlowTest, WithoutTheProgramTheLibraryEndsByItself) {
  // An empty handler takes the program's side off the channel, so the library's quit finds nobody
  // to end it and uses its own exit.
  channel.runner().setMethodCallHandler({});
  runTask(library.lifecycle().requestQuit(false));
  EXPECT_EQ(exitedAlone, 1);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(QuitFlowTest, ASignalEndsWithoutAskingEvenWhenGoingOfflineNeverAnswers) {
  FakeLocalShare share;
  // Going offline never finishes, so only a time limit can let the quit go on.
  share.hang = true;
  library.engine->localShare = &share;
  library.open("plain", ActivePersistence::none);
  delegate.terminateWithoutAsking();
  EXPECT_FALSE(library.pending()) << "no question";
  EXPECT_EQ(share.offlineCalls, 1);
  // The limit is measured on the test's clock, which moves only when advanced. The wait below
  // allows one second of real time, less than the two advanced here, so sitting out the limit in
  // real time would fail.
  library.vaults.clock.advance(2s);
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }, 1s));
}

TEST_F(QuitFlowTest, TheTrayMenuFollowsTheSessions) {
  library.open("web-1", ActivePersistence::none);
  // A change of the sessions rebuilds the menu only after this delay, so the clock must pass it
  // before the new entry can appear. The eight actions are five entries and three separators.
  library.vaults.clock.advance(DesktopLifecycle::kRebuildDelay);
  ASSERT_TRUE(waitUntil([&] { return integration.trayMenu() && integration.trayMenu()->actions().size() == 8; }));
  QStringList labels;
  for (QAction* action : integration.trayMenu()->actions()) labels << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(labels, (QStringList{"Show Quorindal", "-", "web-1  root@10.0.0.5:22", "-", "Local terminal",
                                 "New connection…", "-", "Quit Quorindal"}));
  if (const QString shots = qEnvironmentVariable("QUORINDAL_SHOTS"); !shots.isEmpty()) {
    QMenu* menu = integration.trayMenu();
    menu->adjustSize();
    menu->grab().save(shots + "/tray-menu.png");
  }
  // Choosing an entry carries it out.
  integration.hideWindow();
  // Index 2 is the session's entry, after "Show Quorindal" and the first separator. The window was
  // hidden just before, so the choice has to show it as well as go to the session.
  integration.trayMenu()->actions()[2]->trigger();
  EXPECT_TRUE(waitUntil([&] { return window.isVisible(); }));
  EXPECT_EQ(library.container->read(navProvider)->current().target, WorkspaceTarget(SessionTarget{"web-1"}));
}

// This platform has no system tray: a hidden window could not come back, so closing it quits
// (hiding beside a tray icon is the lifecycle's, tested there).
TEST_F(QuitFlowTest, WithoutATrayClosingTheWindowEndsTheProgram) {
  ASSERT_TRUE(window.isVisible());
  ASSERT_FALSE(integration.trayAvailable());
  window.close();
  // Either side may end the program here, so the counters are added; a sum of 1 also rules out
  // both doing it.
  EXPECT_TRUE(waitUntil([&] { return terminated + exitedAlone == 1; }));
}

}  // namespace
