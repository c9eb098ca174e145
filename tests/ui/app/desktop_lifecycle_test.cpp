#include "core/after_first_frame.h"
#include "desktop_harness.h"
#include "ui/app/nav_controller.h"
#include "ui/app/settings_controller.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

int countKind(const QList<DesktopMenuEntry>& entries, DesktopMenuKind kind) {
  return int(
      std::count_if(entries.begin(), entries.end(), [kind](const DesktopMenuEntry& e) { return e.kind == kind; }));
}

TEST(DesktopLifecycle, ABurstOfChangesRebuildsTheMenusOnce120msAfterTheLast) {
  DesktopHarness h;
  h.install();
  EXPECT_EQ(h.desktop.calls.first(), "install");
  EXPECT_EQ(h.lifecycle().rebuilds(), 1);
  EXPECT_EQ(h.desktop.toolTip, "Quorindal");
  EXPECT_TRUE(h.desktop.preventClose) << "closing hides the window by default";
  for (int i = 0; i < 5; ++i) {
    h.open(QString("s%1").arg(i), ActivePersistence::tmux);
    h.vaults.clock.advance(50ms);
  }
  h.vaults.clock.advance(69ms);
  EXPECT_EQ(h.lifecycle().rebuilds(), 1);
  h.vaults.clock.advance(1ms);
  EXPECT_EQ(h.lifecycle().rebuilds(), 2);
  EXPECT_EQ(countKind(h.desktop.tray, DesktopMenuKind::terminal), 5);
  EXPECT_EQ(countKind(h.desktop.dock, DesktopMenuKind::terminal), 5);
  h.vaults.clock.advance(1s);
  EXPECT_EQ(h.lifecycle().rebuilds(), 2);
}

// At the program's start the tray's and the dock's menus wait for the first frame; closing the
// window is handled from the install on.
TEST(DesktopLifecycle, InstalledBeforeTheFirstFrameTheMenusComeOnceItIsPaintedAndFollowFromThen) {
  holdUntilFirstFrame();
  DesktopHarness h;
  h.install();
  EXPECT_TRUE(h.desktop.preventClose);
  EXPECT_EQ(h.lifecycle().rebuilds(), 0);
  EXPECT_TRUE(h.desktop.tray.isEmpty());
  firstFrameShown();
  EXPECT_EQ(h.lifecycle().rebuilds(), 1);
  EXPECT_EQ(h.desktop.tray.last().kind, DesktopMenuKind::quit);
  h.open("s1", ActivePersistence::tmux);
  h.vaults.clock.advance(120ms);
  EXPECT_EQ(h.lifecycle().rebuilds(), 2);
  EXPECT_EQ(countKind(h.desktop.tray, DesktopMenuKind::terminal), 1);
}

TEST(DesktopLifecycle, LockingTheVaultEmptiesTheRecentHostsOfBothMenus) {
  DesktopHarness h;
  runTask(h.vaults.vault->upsert(std::make_shared<const HostItem>(
      "h1", Timestamp::epoch(), HostItem::Fields{.label = "db", .address = "db.example"})));
  runTask(h.vaults.vault->touchHost("h1", QDateTime::currentDateTimeUtc(), std::nullopt));
  h.install();
  EXPECT_EQ(countKind(h.desktop.tray, DesktopMenuKind::recentHost), 1);
  EXPECT_EQ(countKind(h.desktop.dock, DesktopMenuKind::recentHost), 1);
  h.vaults.lock();
  h.vaults.clock.advance(120ms);
  EXPECT_EQ(countKind(h.desktop.tray, DesktopMenuKind::recentHost), 0);
  EXPECT_EQ(countKind(h.desktop.dock, DesktopMenuKind::recentHost), 0);
}

TEST(DesktopLifecycle, TheLanguageRebuildsTheMenusTheThemeDoesNot) {
  DesktopHarness h;
  h.install();
  const std::shared_ptr<SettingsController> settings = h.container->read(settingsProvider);
  runTask(settings->setLocale("fr"));
  h.vaults.clock.advance(120ms);
  const int afterLanguage = h.lifecycle().rebuilds();
  EXPECT_EQ(afterLanguage, 2);
  EXPECT_EQ(h.desktop.tray.first().title, "Afficher Quorindal");
  EXPECT_EQ(h.desktop.tray.last().title, "Quitter Quorindal");
  runTask(settings->setTheme("fjord"));
  h.vaults.clock.advance(120ms);
  EXPECT_EQ(h.lifecycle().rebuilds(), afterLanguage);
}

TEST(DesktopLifecycle, WithoutTheTrayIconTheDockMenuIsStillSent) {
  DesktopHarness h;
  h.prefs.values.insert("vo.desktop.showTrayIcon", "0");
  h.install();
  EXPECT_FALSE(h.desktop.trayVisible);
  EXPECT_EQ(h.desktop.dockSends, 1);
  EXPECT_EQ(countKind(h.desktop.dock, DesktopMenuKind::newConnection), 1);
}

TEST(DesktopLifecycle, QuitAsksOnlyWhenASessionWouldBeCut) {
  struct Case {
    const char* name;
    QList<ActivePersistence> sessions;
    bool closedPlain;
    bool fromSystem;
    QStringList calls;  // after install
    std::optional<QuitRequest> request;
  };
  const QList<Case> cases{
      {"nothing open, tray", {}, false, false, {"quit"}, std::nullopt},
      {"tmux and screen, system",
       {ActivePersistence::tmux, ActivePersistence::screen},
       false,
       true,
       {"replyQuit true"},
       std::nullopt},
      {"a closed plain shell", {}, true, false, {"quit"}, std::nullopt},
      {"two plain shells, tray",
       {ActivePersistence::none, ActivePersistence::unknown},
       false,
       false,
       {"show"},
       QuitRequest{0, 2, false}},
      {"a plain shell, system",
       {ActivePersistence::none, ActivePersistence::tmux},
       false,
       true,
       {"show"},
       QuitRequest{0, 1, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopHarness h;
    h.install();
    int n = 0;
    for (ActivePersistence p : c.sessions) h.open(QString("s%1").arg(++n), p);
    if (c.closedPlain) h.open("closed", ActivePersistence::none)->setState(LinkState::closed);
    h.desktop.calls.clear();
    runTask(h.lifecycle().requestQuit(c.fromSystem));
    EXPECT_EQ(h.desktop.calls, c.calls);
    EXPECT_EQ(h.pending(), c.request);
    EXPECT_EQ(h.lifecycle().quitting(), !c.request.has_value());
  }
}

TEST(DesktopLifecycle, CancelAnswersOnlyASystemQuitAndTheNextQuitAsksAgain) {
  DesktopHarness h;
  h.install();
  h.open("plain", ActivePersistence::none);
  h.desktop.calls.clear();
  runTask(h.lifecycle().requestQuit(false));
  h.lifecycle().cancelQuit(false);
  runTask(h.lifecycle().requestQuit(true));
  ASSERT_EQ(h.pending(), (QuitRequest{0, 1, true}));
  h.lifecycle().cancelQuit(true);
  EXPECT_TRUE(waitUntil([&] { return h.desktop.calls.contains("replyQuit false"); }));
  EXPECT_EQ(h.desktop.calls, (QStringList{"show", "show", "replyQuit false"}));
  EXPECT_FALSE(h.pending());
  EXPECT_FALSE(h.lifecycle().quitting());

  runTask(h.lifecycle().confirmQuit(false));
  EXPECT_EQ(h.desktop.calls.last(), "quit");
  // Once confirmed, every later quit is ignored.
  h.desktop.calls.clear();
  runTask(h.lifecycle().requestQuit(true));
  runTask(h.lifecycle().confirmQuit(true));
  EXPECT_TRUE(h.desktop.calls.isEmpty());
}

TEST(DesktopLifecycle, ASystemQuitDuringTheTraysQuestionGetsItsAnswer) {
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    DesktopHarness h;
    h.install();
    h.open("plain", ActivePersistence::none);
    runTask(h.lifecycle().requestQuit(false));
    runTask(h.lifecycle().requestQuit(true));
    EXPECT_EQ(h.pending(), (QuitRequest{0, 1, false})) << "the open question stays the tray's";
    h.desktop.calls.clear();
    if (confirm) {
      runTask(h.lifecycle().confirmQuit(false));
      EXPECT_EQ(h.desktop.calls, (QStringList{"replyQuit true", "quit"}));
    } else {
      h.lifecycle().cancelQuit(false);
      EXPECT_TRUE(waitUntil([&] { return !h.desktop.calls.isEmpty(); }));
      EXPECT_EQ(h.desktop.calls, (QStringList{"replyQuit false"}));
    }
  }
}

// A peer that never answers the offline announcement must not keep the program from ending.
TEST(DesktopLifecycle, GoingOfflineIsBoundedByTwoSeconds) {
  for (const bool hang : {false, true}) {
    SCOPED_TRACE(hang ? "never answers" : "answers");
    DesktopHarness h;
    FakeLocalShare share;
    share.hang = hang;
    h.engine->localShare = &share;
    h.install();
    h.desktop.calls.clear();
    QCoro::Task<void> quitting = h.lifecycle().requestQuit(false);
    EXPECT_EQ(share.offlineCalls, 1);
    if (hang) {
      h.vaults.clock.advance(1999ms);
      EXPECT_TRUE(h.desktop.calls.isEmpty());
      h.vaults.clock.advance(1ms);
    }
    EXPECT_TRUE(waitUntil([&] { return h.desktop.calls == QStringList{"quit"}; }))
        << h.desktop.calls.join(",").toStdString();
    // Later quits change nothing: the first one is under way or done.
    runTask(h.lifecycle().requestQuit(true));
    EXPECT_EQ(h.desktop.calls, QStringList{"quit"});
  }
}

TEST(DesktopLifecycle, MenuKeysNavigateThenShowTheWindow) {
  DesktopHarness h;
  h.install();
  NavController& nav = *h.container->read(navProvider);
  const auto run = [&](const QString& key) {
    h.desktop.calls.clear();
    h.desktop.events->onMenuKey(key);
    waitUntil([&] { return !h.desktop.calls.isEmpty(); }, 2s);
  };
  run("session:s9");
  EXPECT_EQ(nav.current().target, WorkspaceTarget(SessionTarget{"s9"}));
  EXPECT_EQ(h.desktop.calls, QStringList{"show"});

  run("newConnection");
  EXPECT_EQ(nav.current().target, WorkspaceTarget(ParcTarget{ParcSection::hosts}));

  h.manager.failWith = "unreachable";
  run("host:h1");
  EXPECT_EQ(h.desktop.calls, QStringList{"show"}) << "a failed open still shows the window";
  EXPECT_EQ(nav.current().target, WorkspaceTarget(ParcTarget{ParcSection::hosts}));

  run("host:h1");
  EXPECT_EQ(h.manager.calls.last(), "openHost h1");
  EXPECT_TRUE(std::holds_alternative<SessionTarget>(nav.current().target));

  run("newLocalTerminal");
  EXPECT_TRUE(waitUntil([&] { return h.manager.calls.last().startsWith("openLocalTerminal"); }));

  run("other:thing");
  EXPECT_EQ(h.desktop.calls, QStringList{"show"});
  run("nonsense");
  EXPECT_TRUE(h.desktop.calls.isEmpty());
}

// Hiding needs a tray icon to bring the window back; without one, closing quits.
TEST(DesktopLifecycle, CloseHidesTheWindowOnlyBesideATrayIconElseStartsTheQuitFlow) {
  struct Case {
    const char* name;
    const char* closeHides;  // the stored setting, none when unset
    const char* showTray;
    bool desktopHasTray;
    bool hides;
  };
  const Case cases[] = {
      {"defaults on a desktop with a tray", nullptr, nullptr, true, true},
      {"closing set to quit", "0", nullptr, true, false},
      {"a desktop without a tray", nullptr, nullptr, false, false},
      {"the tray icon turned off", nullptr, "0", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopHarness h;
    if (c.closeHides) h.prefs.values.insert("vo.desktop.closeHidesWindow", c.closeHides);
    if (c.showTray) h.prefs.values.insert("vo.desktop.showTrayIcon", c.showTray);
    h.desktop.desktopHasTray = c.desktopHasTray;
    h.install();
    EXPECT_EQ(h.desktop.preventClose, c.closeHides == nullptr);
    h.open("plain", ActivePersistence::none);
    h.desktop.calls.clear();
    h.desktop.events->onCloseRequested();
    if (c.hides) {
      EXPECT_EQ(h.desktop.calls, QStringList{"hide"});
      EXPECT_FALSE(h.pending());
    } else {
      // The unprotected session makes the quit flow ask first.
      EXPECT_TRUE(waitUntil([&] { return h.pending().has_value(); }));
      EXPECT_EQ(h.pending(), (QuitRequest{0, 1, false}));
      EXPECT_FALSE(h.desktop.calls.contains("hide"));
    }
  }
}

}  // namespace
