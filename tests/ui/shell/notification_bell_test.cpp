/*
 * Drives the notification bell and the panel it opens inside a real window, with mouse clicks,
 * against the Notifications object of the same container. A test raises notices, puts a bell in
 * the window, clicks it and finds the panel in the window's current route. From there it checks
 * that a change in the notices reaches both badge and panel, and that a click in the panel changes
 * the notices. Adding is run to its end before the test goes on, while loading, clearing, opening
 * an address and closing the panel are waited for.
 */
#include "ui/shell/notification_bell.h"

#include "engine/engine_services.h"
#include "shell_window.h"
#include "ui/app/notifications.h"
#include "ui/app/providers.h"
#include "ui/screens/account/fake_account_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class NotificationBellTest : public ::testing::Test {
 protected:
  // The window is built on state's container, so state has to be declared before it. Notices load
  // asynchronously, and the wait keeps a test from adding to a list that is not yet read. EXPECT
  // is used because a fatal assertion cannot be used in a constructor.
  NotificationBellTest() : window(*state.container, {1280, 800}) {
    notes = state.container->read(notificationsProvider);
    EXPECT_TRUE(waitUntil([&] { return notes->loaded(); }));
  }
  // Fills in only what the caller left empty, apart from the id, which is always set.
  // raise("first") thus gives a host_failed notice for host "first", titled "Connection given up:
  // first" and dated by the test clock. A test that moves the clock must do so before raising.
  void raise(const QString& id, VoNotice notice = {}) {
    notice.id = id;
    if (notice.code.isEmpty()) notice.code = "host_failed";
    if (notice.args.isEmpty()) notice.args = {{"host", id}};
    if (notice.createdAt == Timestamp()) notice.createdAt = Timestamp::fromDateTime(state.vaults.clock.now());
    runTask(notes->add(notice));
  }
  // Gives null when the click opened no route or the route holds no panel, so callers assert on
  // the result before using it.
  NotificationsPanel* openPanel(NotificationBell* bell) {
    QTest::mouseClick(bell, Qt::LeftButton);
    return window.route() ? window.route()->findChild<NotificationsPanel*>() : nullptr;
  }
  FakeAccountService account;  // first: it outlives every container that reaches it
  ShellState state;
  ShellWindow window;
  // raise() adds through this pointer, so a test that swaps the container must read it again.
  std::shared_ptr<Notifications> notes;
};

TEST_F(NotificationBellTest, AnOpenPanelTakesAnotherLanguageKeepingTheExpandedRow) {
  raise("first", {.detail = QString("ssh: connect to host 10.0.0.5 port 22: timed out")});
  raise("second");
  NotificationBell* bell = window.put(new NotificationBell);
  NotificationsPanel* panel = openPanel(bell);
  ASSERT_NE(panel, nullptr);
  // Kept across the change of language to show below that the row is the same object with new
  // words, not a rebuilt one.
  NoticeRow* first = panel->rowOf("first");
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_EQ(panel->expandedId(), QString("first"));
  // Static, so that it outlives the window, which the fixture destroys after the test body has
  // ended.
  static const AppLocalizationsFr french;
  LocalizationScope::install(&window, french);
  EXPECT_EQ(panel->rowOf("first"), first) << "the same row";
  EXPECT_EQ(panel->expandedId(), QString("first"));
  // The newest notice comes first, so "second" follows the header although it was raised last.
  EXPECT_EQ(panel->lines().mid(0, 2),
            QStringList({QString::fromUtf8("# Aujourd'hui"), QString::fromUtf8("Connexion abandonnée : second")}));
  EXPECT_EQ(first->semanticLabel(), QString::fromUtf8("Connexion abandonnée : first"));
  EXPECT_EQ(first->findChild<VoButton*>("notice-copy")->label(), QString::fromUtf8("Copier le détail"));
  EXPECT_EQ(panel->findChild<VoButton*>("notifications-mark-all")->label(), "Tout marquer comme lu");
}

TEST_F(NotificationBellTest, TheBadgeCountsUnreadNotices) {
  NotificationBell* bell = window.put(new NotificationBell);
  // With nothing unread the badge is scaled down to nothing and the tooltip carries no count.
  EXPECT_EQ(bell->badgeScale(), 0.0);
  EXPECT_EQ(bell->toolTip(), "Notifications");
  // Going one notice at a time crosses the limit: nine still reads "9", the tenth turns it into
  // "9+". The tooltip goes on giving the exact number.
  for (int i = 1; i <= 10; ++i) {
    raise(QString("n%1").arg(i));
    EXPECT_EQ(bell->badgeText(), i < 10 ? QString::number(i) : QString("9+"));
  }
  EXPECT_EQ(bell->badgeScale(), 1.0);
  EXPECT_EQ(bell->toolTip(), "Notifications · 10 unread");
  EXPECT_EQ(bell->badge()->objectName(), "notifications-badge");
}

TEST_F(NotificationBellTest, ThePanelListsByDayExpandsOneRowAndMarksItRead) {
  // Set before any notice is raised, since raise() dates them by this clock. Mid-afternoon keeps
  // the two new notices on today's date, and "old", three days back, falls under another header.
  state.vaults.clock.set(QDateTime(QDate(2026, 3, 10), QTime(15, 0), Qt::LocalTime));
  const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
  raise("old", {.kind = VoNoticeKind::error, .createdAt = now.addSecs(-3 * 86400)});
  raise("first",
        {.kind = VoNoticeKind::warning, .detail = QString("ssh: connect to host 10.0.0.5 port 22: timed out")});
  raise("second");
  NotificationBell* bell = window.put(new NotificationBell);
  NotificationsPanel* panel = openPanel(bell);
  ASSERT_NE(panel, nullptr);
  const QStringList lines = panel->lines();
  // Two headers and three notices: today's header, second, first, the older day's header, old.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines.mid(0, 3), QStringList({"# Today", "Connection given up: second", "Connection given up: first"}));
  EXPECT_TRUE(lines.at(3).startsWith("# ")) << "an older day under its own header";

  NoticeRow* first = panel->rowOf("first");
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(panel->expandedId(), QString("first"));
  // Index 1 is "first", as the list runs second, first, old. Its tap takes the unread count from 3
  // to 2, which the badge shows next.
  EXPECT_FALSE(notes->list().at(1).unread()) << "read on tap";
  EXPECT_EQ(bell->badgeText(), "2");
  EXPECT_NE(first->findChild<QWidget*>("notice-detail"), nullptr);
  EXPECT_NE(first->findChild<QWidget*>("notice-copy"), nullptr);
  EXPECT_EQ(first->findChild<QWidget*>("notice-action"), nullptr) << "no action on this notice";

  // Opening a row folds the one open before it, and a second tap on the open row folds it too,
  // leaving no expanded id.
  QTest::mouseClick(panel->rowOf("second"), Qt::LeftButton);
  EXPECT_EQ(panel->expandedId(), QString("second"));
  EXPECT_FALSE(panel->rowOf("first")->expanded());
  QTest::mouseClick(panel->rowOf("second"), Qt::LeftButton);
  EXPECT_EQ(panel->expandedId(), std::nullopt);

  // "old" has not been tapped and is still unread, so there is something left to mark. The button
  // must turn itself off once nothing is.
  ASSERT_TRUE(panel->markAllButton()->isActionEnabled());
  QTest::mouseClick(panel->markAllButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return notes->unreadCount() == 0; }));
  EXPECT_FALSE(panel->markAllButton()->isActionEnabled());
  EXPECT_EQ(bell->badgeText(), "");
  QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return notes->list().isEmpty(); }));
  EXPECT_FALSE(panel->clearButton()->isActionEnabled());
  // Every row goes with its notice, and the empty list is what the next start reads.
  for (const char* id : {"old", "first", "second"}) EXPECT_EQ(panel->rowOf(id), nullptr) << id;
  // A second Notifications over the same stored preferences stands for the next start: it can find
  // the list empty only if clearing was saved and not just applied in memory.
  Notifications reread(*state.container->read(localPrefsProvider), state.vaults.clock);
  ASSERT_TRUE(waitUntil([&] { return reread.loaded(); }));
  EXPECT_TRUE(reread.list().isEmpty());
}

TEST_F(NotificationBellTest, ActionsRunAndOnlyHttpsDownloadsOpen) {
  QList<QUrl> opened;
  // A copy of the services with only the account replaced, so the engine object the fixture holds
  // stays as it was.
  auto engine = std::make_shared<EngineServices>(*state.container->read(engineProvider));
  engine->account = &account;
  // The preference store and the clock are owned by state, hence the deleters that do nothing: the
  // container shares them but must not free them.
  state.container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
      ProviderContainer::overrideWithValue(engineProvider, engine),
      ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                           std::shared_ptr<PreferenceStore>(&state.prefs, [](auto*) {})),
      ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&state.vaults.clock, [](auto*) {})),
      ProviderContainer::overrideWithValue(urlOpenerProvider,
                                           std::make_shared<UrlOpener>([&opened](QUrl url) -> QCoro::Task<bool> {
                                             // Records the address in place of opening a browser
                                             // and reports success.
                                             opened << url;
                                             co_return true;
                                           })),
  });
  ShellWindow other(*state.container, {1280, 800});
  // Taken from the new container, so that raise() feeds the list the new window's panel shows.
  notes = state.container->read(notificationsProvider);
  ASSERT_TRUE(waitUntil([&] { return notes->loaded(); }));
  raise("plain", {.code = "update_available",
                  .args = {{"version", "2.0.0"}, {"url", "http://get.example.com/q"}},
                  .action = VoNoticeAction::downloadUpdate});
  raise("safe", {.code = "update_available",
                 .args = {{"version", "2.0.1"}, {"url", "https://get.example.com/q"}},
                 .action = VoNoticeAction::downloadUpdate});
  raise("host", {.action = VoNoticeAction::openHost});
  raise("sync", {.code = "sync_error", .args = {{"code", "server_error"}}, .action = VoNoticeAction::retrySync});
  NotificationBell* bell = other.put(new NotificationBell);
  QTest::mouseClick(bell, Qt::LeftButton);
  auto* panel = other.route()->findChild<NotificationsPanel*>();
  ASSERT_NE(panel, nullptr);
  // Both rows offer the Download button; the address is judged when it is clicked. "plain" goes
  // first, so if it opened anything, its address would stand ahead of the https one in opened. The
  // button is looked up after the row's click has expanded it.
  for (const QString id : {"plain", "safe"}) {
    QTest::mouseClick(panel->rowOf(id), Qt::LeftButton);
    auto* action = panel->rowOf(id)->findChild<VoButton*>("notice-action");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->label(), "Download");
    QTest::mouseClick(action, Qt::LeftButton);
  }
  EXPECT_TRUE(waitUntil([&] { return opened.size() == 1; }));
  EXPECT_EQ(opened, QList<QUrl>({QUrl("https://get.example.com/q")})) << "the http:// address opened nothing";

  // A failed sync's notice syncs again.
  QTest::mouseClick(panel->rowOf("sync"), Qt::LeftButton);
  auto* sync = panel->rowOf("sync")->findChild<VoButton*>("notice-action");
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->label(), "Sync now");
  QTest::mouseClick(sync, Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return account.calls.contains("syncNow"); }));

  QTest::mouseClick(panel->rowOf("host"), Qt::LeftButton);
  QTest::mouseClick(panel->rowOf("host")->findChild<VoButton*>("notice-action"), Qt::LeftButton);
  // The action leads to the hosts section and also closes the panel, which takes a moment and is
  // therefore waited for.
  EXPECT_EQ(state.container->read(navProvider)->current().target, WorkspaceTarget(ParcTarget{ParcSection::hosts}));
  EXPECT_TRUE(waitUntil([&] { return other.route() == nullptr; })) << "the panel closed";
}

}  // namespace
}  // namespace quorindal::test
