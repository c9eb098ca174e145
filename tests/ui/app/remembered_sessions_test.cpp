/*
 * Drives RememberedSessions directly, without a provider container. The fixture owns the list of
 * open sessions and the closing-all flag; the controller reads both through callbacks, and a test
 * calls sync() after changing the list. Records are kept as JSON text under one preference key, so
 * a restart is played by building a second controller over the same store. The tests cover which
 * records survive closing, quitting and signing out, which of them are offered again, and how
 * stored text that is unreadable or malformed is treated.
 */
#include "ui/app/remembered_sessions.h"
#include "app_state_fixture.h"
#include "fake_terminal_session.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The whole key as it lies in the store, written out so that tests can plant and inspect the text
// without going through the controller.
const QString kPref = QStringLiteral("vo.rememberedSessions");

class RememberedSessionsTest : public ::testing::Test {
 protected:
  // The order matters: index 0 of hostIds is web and index 1 is db, which openSsh() relies on for
  // its titles.
  RememberedSessionsTest() {
    for (const char* label : {"web", "db"}) {
      const QString id = vaults.vault->newId();
      runTask(vaults.vault->upsert(
          std::make_shared<HostItem>(id, Timestamp(), HostItem::Fields{.label = label, .address = "10.0.0.5"})));
      hostIds << id;
    }
  }

  // As at a start of the application: a new controller over the same preferences.
  std::unique_ptr<RememberedSessions> start() {
    // The callbacks read the fixture's members at each call, so later changes to open or
    // closingAll are seen without building a new controller.
    auto controller = std::make_unique<RememberedSessions>(
        prefs, vaults.clock, [this] { return open; }, [this] { return closingAll; });
    // The stored list is loaded after construction, and a test that synced earlier would work on a
    // list not yet read. EXPECT is used because a fatal ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(waitUntil([&] { return controller->loaded(); }));
    return controller;
  }

  // Takes an index into hostIds, not a host id. The session is added to the open list, but the
  // controller hears of it at its next sync().
  std::shared_ptr<FakeTerminalSession> openSsh(const QString& id, int host) {
    auto session = std::make_shared<FakeTerminalSession>(id, hostIds.at(host), host == 0 ? "web" : "db");
    session->setState(LinkState::connected);
    open << session;
    return session;
  }
  std::shared_ptr<FakeLocalTerminal> openLocal(const QString& sessionId, bool shareable) {
    auto session = std::make_shared<FakeLocalTerminal>(sessionId, shareable);
    open << session;
    return session;
  }
  // Closes one session while closingAll is false: the state changes, the session leaves the list,
  // and the sync then drops its record.
  template <class Session>
  void closeByHand(const std::shared_ptr<Session>& session, RememberedSessions& controller) {
    session->setState(LinkState::closed);
    open.removeAll(session);
    controller.sync();
  }

  QStringList offeredTitles(const RememberedSessions& controller, bool localSupported = true) const {
    QStringList titles;
    for (const RememberedSession& r : controller.previousSessions(localSupported, *vaults.vault)) titles << r.title;
    return titles;
  }
  QString stored() const { return store.values.value(kPref).toString(); }

  VaultHarness vaults;  // created and unlocked
  FakePreferenceStore store;
  // Works on store, so it must be declared after it.
  LocalPrefs prefs{store};
  QStringList hostIds;
  OpenSessionList open;
  bool closingAll = false;
};

TEST_F(RememberedSessionsTest, SessionsOpenAtQuitAreOfferedAtTheNextStart) {
  {
    auto running = start();
    auto web = openSsh("abcdefghijk2", 0);
    auto db = openSsh("bcdefghijk23", 1);
    auto shell = openLocal("cdefghijk234", /*shareable=*/true);
    // One sync records all three sessions in list order, which numbers their ids 1, 2 and 3.
    // Closing db below therefore leaves 1 and 3, and the numbers are not closed up.
    running->sync();
    EXPECT_TRUE(offeredTitles(*running).isEmpty()) << "records of open sessions are not offered";
    closeByHand(db, *running);
    EXPECT_EQ(stored(), QString("[{\"id\":\"rs-1767268800000-1\",\"host\":\"%1\",\"title\":\"web\","
                                "\"session\":\"abcdefghijk2\"},"
                                "{\"id\":\"rs-1767268800000-3\",\"local\":true,\"title\":\"This device\","
                                "\"session\":\"cdefghijk234\"}]")
                            .arg(hostIds[0]));
  }  // quit: the sessions are not closed one by one
  // The first controller is already gone, so nobody sees these sessions disappear and their
  // records stay in the store.
  open.clear();

  auto next = start();
  EXPECT_EQ(offeredTitles(*next), QStringList({"web", "This device"}));
  EXPECT_EQ(offeredTitles(*next, /*localSupported=*/false), QStringList({"web"}));
  vaults.lock();
  EXPECT_EQ(offeredTitles(*next), QStringList({"This device"})) << "SSH records wait for the unlock";
  vaults.unlock();
  // The record itself is not touched: the host is looked up in the vault when the offers are
  // listed, so one without a host is left out.
  runTask(vaults.vault->remove(hostIds[0]));
  EXPECT_EQ(offeredTitles(*next), QStringList({"This device"})) << "a removed host is not offered";
}

TEST_F(RememberedSessionsTest, ClosingEverySessionAtOnceKeepsTheirRecords) {
  auto controller = start();
  auto web = openSsh("abcdefghijk2", 0);
  auto db = openSsh("bcdefghijk23", 1);
  controller->sync();

  // Must be raised before the sessions close and stay up through the sync; otherwise this would
  // look like closing them by hand and the records would be dropped.
  closingAll = true;  // sign-out
  for (const auto& session : {web, db}) session->setState(LinkState::closed);
  open.clear();
  controller->sync();
  closingAll = false;
  EXPECT_EQ(offeredTitles(*controller), QStringList({"web", "db"})) << "offered again at once";

  // Later changes of the session list keep them too.
  openSsh("cdefghijk234", 0);
  controller->sync();
  EXPECT_EQ(offeredTitles(*controller), QStringList({"web", "db"}));

  vaults.clock.advance(std::chrono::seconds(5));  // a restart takes a moment: new ids differ
  // The third session is still in the open list, so the new controller joins it to its stored
  // record by session id. Without that match a second "web" would be offered here.
  auto next = start();
  EXPECT_EQ(offeredTitles(*next), QStringList({"web", "db"}));
}

TEST_F(RememberedSessionsTest, ASessionWithTheStoredPersistentIdTakesOverItsRecord) {
  {
    auto running = start();
    openSsh("abcdefghijk2", 0)->rename("prod web");
    running->sync();
  }
  open.clear();
  auto next = start();
  // Noted before the session comes back, to show below that the record is reused and not replaced
  // by a new one with the same content.
  const QString id = next->list().at(0).id;

  openSsh("abcdefghijk2", 0);  // the kept shell is attached again
  next->sync();
  ASSERT_EQ(next->list().size(), 1);
  EXPECT_EQ(next->list().at(0).id, id);
  EXPECT_EQ(next->list().at(0).liveSessionId, QString("abcdefghijk2"));
  EXPECT_TRUE(offeredTitles(*next).isEmpty());
}

TEST_F(RememberedSessionsTest, RenamingRewritesTheRecordAndClearingDropsTheName) {
  auto controller = start();
  auto web = openSsh("abcdefghijk2", 0);
  controller->sync();

  // No sync() follows: the controller listens to the session itself and saves at once. The blanks
  // around the name are trimmed.
  web->rename(" prod ");
  EXPECT_EQ(controller->list().at(0).name, QString("prod"));
  EXPECT_EQ(controller->list().at(0).title, "prod");
  EXPECT_TRUE(stored().contains("\"name\":\"prod\""));

  // Without a name the title falls back to the host's label, and the key is left out of the stored
  // text instead of being kept empty.
  web->rename(std::nullopt);
  EXPECT_EQ(controller->list().at(0).name, std::nullopt);
  EXPECT_EQ(controller->list().at(0).title, "web");
  EXPECT_FALSE(stored().contains("\"name\""));
}

TEST_F(RememberedSessionsTest, TheThirtyFirstSessionPushesTheOldestRecordOut) {
  auto controller = start();
  // The number is padded to five digits, so the ids run from session00000 to session00030. With
  // room for 30 records, the first one falls out and the list begins at session00001. The hosts
  // alternate between web and db.
  for (int i = 0; i < 31; ++i) openSsh(QStringLiteral("session%1").arg(i, 5, 10, QLatin1Char('0')), i % 2);
  controller->sync();
  ASSERT_EQ(controller->list().size(), RememberedSessions::kMaxRecords);
  EXPECT_EQ(controller->list().first().session, QString("session00001"));
  EXPECT_EQ(controller->list().last().session, QString("session00030"));
}

TEST_F(RememberedSessionsTest, NothingIsSavedBeforeTheStoredListWasRead) {
  store.values.insert(kPref, QString("[{\"id\":\"rs-1-1\",\"host\":\"%1\",\"title\":\"old web\"}]").arg(hostIds[0]));
  openSsh("abcdefghijk2", 1);
  // Built by hand because start() would wait for the load, and this test needs the moment before
  // it.
  RememberedSessions controller(
      prefs, vaults.clock, [this] { return open; }, [] { return false; });
  controller.sync();  // before the queued load
  EXPECT_EQ(store.writes, 0);

  ASSERT_TRUE(waitUntil([&] { return controller.loaded(); }));
  // The load joins both sides: the stored record comes first, and the session that was already
  // open is added behind it.
  ASSERT_EQ(controller.list().size(), 2);
  EXPECT_EQ(controller.list().at(0).title, "old web");
  EXPECT_EQ(controller.list().at(1).title, "db");
  EXPECT_TRUE(stored().contains("old web"));
}

// One preference of the wrong type makes the whole map unreadable for most readers; the
// stored list is still read and kept, not replaced by the sessions open now.
TEST_F(RememberedSessionsTest, AnotherPreferenceOfTheWrongTypeLeavesTheStoredListInPlace) {
  store.values.insert(kPref, QString("[{\"id\":\"rs-1-1\",\"host\":\"%1\",\"title\":\"old web\"}]").arg(hostIds[0]));
  store.values.insert(LocalPrefs::keyOf("appThemeId"), 5);
  auto controller = start();
  ASSERT_EQ(controller->list().size(), 1);
  EXPECT_EQ(controller->list().first().title, "old web");
  EXPECT_TRUE(stored().contains("old web"));
  EXPECT_EQ(store.values.value(LocalPrefs::keyOf("appThemeId")), QVariant(5));
}

TEST_F(RememberedSessionsTest, AStoreThatCannotBeReadIsNeverWrittenOver) {
  store.values.insert(kPref, QString("[{\"id\":\"rs-1-1\",\"host\":\"%1\",\"title\":\"old web\"}]").arg(hostIds[0]));
  store.unreadable = true;
  openSsh("abcdefghijk2", 1);
  RememberedSessions controller(
      prefs, vaults.clock, [this] { return open; }, [] { return false; });
  // The condition is never true, so this simply lets events run for 50 ms, time for the queued
  // load to be tried. The result is of no interest.
  waitUntil([] { return false; }, std::chrono::milliseconds(50));
  // An open session is waiting to be recorded, yet the controller stays unloaded and must not
  // save; a write now would replace the old list with this one session.
  controller.sync();
  EXPECT_FALSE(controller.loaded());
  EXPECT_EQ(store.writes, 0);
  EXPECT_TRUE(stored().contains("old web"));
}

// One stored text and the record ids expected from it. The name becomes part of the test's name,
// so it may hold letters, digits and underscores but no spaces.
struct StoredCase {
  const char* name;
  const char* text;
  QStringList loadedIds;
};

class StoredListTest : public RememberedSessionsTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredListTest, ReadsWhatIsOursAndIgnoresAListThatIsNot) {
  store.values.insert(kPref, QString::fromUtf8(GetParam().text));
  auto controller = start();
  QStringList ids;
  for (const RememberedSession& record : controller->list()) ids << record.id;
  EXPECT_EQ(ids, GetParam().loadedIds);
}

// Damage is handled at two levels. In the first case four of the five entries lack a usable id and
// are skipped one by one, while rs-1-1 stays despite its odd title and local values. In the second
// a number as host discards the whole list, the sound rs-1-1 included. Text that is no list, or is
// cut off, loads as empty.
INSTANTIATE_TEST_SUITE_P(
    Lists, StoredListTest,
    ::testing::Values(
        StoredCase{"BadIdsAreSkipped",
                   R"([{"id":""},{"id":5,"title":"x"},{"title":"no id"},7,{"id":"rs-1-1","title":3,"local":"yes"}])",
                   {"rs-1-1"}},
        StoredCase{"ANumberAsHostIgnoresTheList", R"([{"id":"rs-1-1","title":"a"},{"id":"rs-1-2","host":4}])", {}},
        StoredCase{"NotAList", R"({"id":"rs-1-1"})", {}}, StoredCase{"NotJson", "[{\"id\":", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A number as title is turned into text, so 3 becomes "3", and a missing title becomes an empty
// one. For local, only a JSON true counts: "yes" gives false.
TEST_F(RememberedSessionsTest, AStoredRecordKeepsItsTitleTextAndLocalOnlyWhenTrue) {
  store.values.insert(kPref, QString(R"([{"id":"rs-1-1","title":3,"local":"yes"},{"id":"rs-1-2","local":true}])"));
  auto controller = start();
  ASSERT_EQ(controller->list().size(), 2);
  EXPECT_EQ(controller->list().at(0).title, "3");
  EXPECT_FALSE(controller->list().at(0).local);
  EXPECT_EQ(controller->list().at(1).title, "");
  EXPECT_TRUE(controller->list().at(1).local);
}

TEST_F(RememberedSessionsTest, ForgetAndReopenedChangeTheListAndSaveIt) {
  store.values.insert(
      kPref, QString(R"([{"id":"rs-1-1","local":true,"title":"a"},{"id":"rs-1-2","local":true,"title":"b"}])"));
  auto controller = start();

  runTask(controller->forget("rs-1-1"));
  EXPECT_FALSE(stored().contains("rs-1-1"));

  auto shell = openLocal("newlocal1234", /*shareable=*/false);
  controller->sync();  // the new terminal gets a record of its own
  ASSERT_EQ(controller->list().size(), 2);
  EXPECT_EQ(controller->list().at(1).session, std::nullopt) << "no multiplexer keeps it: nothing to attach to";
  // The first argument names the stored record, the second the live session. The list shrinks from
  // two records to one, and rs-1-2 now carries the live id, which takes it off the offers.
  controller->reopened("rs-1-2", shell->id());  // ...which gives way to the record it reopened
  ASSERT_EQ(controller->list().size(), 1);
  EXPECT_EQ(controller->list().at(0).id, "rs-1-2");
  EXPECT_EQ(controller->list().at(0).liveSessionId, shell->id());
  EXPECT_TRUE(offeredTitles(*controller).isEmpty());
}

}  // namespace
}  // namespace quorindal::test
