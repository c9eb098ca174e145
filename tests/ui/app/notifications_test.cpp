/*
 * Checks how notices are merged, ordered, limited in number and age, marked read and kept as JSON
 * under one preference key. The first two tests convert single notices to and from JSON; the
 * others drive a Notifications object over a fake preference store and a clock the tests advance
 * by hand. Each change goes through runTask, after which a test looks at the list in memory, the
 * stored text or the store's count of writes. A restart builds a new Notifications over the same
 * store, so what it then lists comes from the stored text.
 */
#include "app_state_fixture.h"

#include "ui/app/notifications.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// The stored list is read and damaged directly under this key, so it must be the one Notifications
// uses.
const QString kKey = QStringLiteral("vo.notifications");

class NotificationsTest : public ::testing::Test {
 protected:
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // The code is the id up to its first colon: "host_failed:a" gives "host_failed", and an id
  // without a colon, such as "old", is its own code. The time is the clock's at the call, so
  // advance the clock first when a notice has to be newer than another.
  VoNotice notice(const QString& id, NoticeArgs args = {}, std::optional<QString> detail = std::nullopt) const {
    return VoNotice{.id = id,
                    .kind = VoNoticeKind::error,
                    .code = id.section(':', 0, 0),
                    .args = std::move(args),
                    .detail = std::move(detail),
                    .createdAt = now(),
                    .action = VoNoticeAction::openHost};
  }

  QStringList ids() const {
    QStringList result;
    for (const VoNotice& n : notes->list()) result << n.id;
    return result;
  }

  // Needs a stored list: after a clear the key is gone and there is no text to parse.
  Json stored() const { return Json::parse(store.values.value(kKey).toString().toStdString()); }

  // A new process over the same preferences.
  void restart() {
    // The old object goes first; assigning the new one directly would build it while the old one
    // still lives on the same preferences.
    notes.reset();
    notes = std::make_unique<Notifications>(prefs, clock);
  }

  // Declaration order matters: the preferences are built over the store, and the notifications
  // over preferences and clock, so each must come after what it uses and is destroyed before it.
  ManualClock clock;
  FakePreferenceStore store;
  LocalPrefs prefs{store};
  std::unique_ptr<Notifications> notes = std::make_unique<Notifications>(prefs, clock);
};

}  // namespace

TEST(VoNoticeTest, StoredFormKeepsKeyOrderAndLeavesOutDefaults) {
  // The 89 ms and the 5 added microseconds print as .089005. The read time counts from the value
  // without those 5, so it prints as .089, one minute later.
  const Timestamp at = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC));
  const VoNotice full{.id = "host_failed:h1",
                      .kind = VoNoticeKind::warning,
                      .code = "host_failed",
                      .args = {{"host", "db"}, {"reason", "timeout"}},
                      .detail = QString("root@db:22"),
                      .createdAt = at.addMicros(5),
                      .readAt = at.addSecs(60),
                      .count = 3,
                      .action = VoNoticeAction::openHost};
  EXPECT_EQ(full.toJson().dump(),
            R"({"id":"host_failed:h1","kind":"warning","code":"host_failed","args":{"host":"db","reason":"timeout"},)"
            R"("detail":"root@db:22","at":"2026-03-04T05:06:07.089005Z","read":"2026-03-04T05:07:07.089Z","count":3,)"
            R"("action":"openHost"})");
  EXPECT_EQ(VoNotice::fromJson(full.toJson()), full);

  // The kind is written even when it is the default, while empty args and the unset detail, read
  // time, count and action leave no key. Reading must fill in the same defaults, or the round trip
  // below would not be equal.
  const VoNotice bare{.id = "session_expired", .code = "session_expired", .createdAt = at};
  EXPECT_EQ(bare.toJson().dump(),
            R"({"id":"session_expired","kind":"info","code":"session_expired","at":"2026-03-04T05:06:07.089Z"})");
  EXPECT_EQ(VoNotice::fromJson(bare.toJson()), bare);
}

// Id, code and time are required and their lack drops the notice; a bad value elsewhere costs only
// that field, which falls back to its default.
TEST(VoNoticeTest, ReadsLenientlyAndDropsOnlyWhatCannotBeANotice) {
  const auto read = [](const char* text) { return VoNotice::fromJson(Json::parse(text)); };
  // The closing brace is left off on purpose: the helper below appends extra fields, which bring
  // their own leading comma, and then closes the object.
  const char* base = R"({"id":"x","code":"c","at":"2026-01-01T00:00:00Z")";
  const auto with = [&](const std::string& extra) { return read((std::string(base) + extra + "}").c_str()); };

  EXPECT_EQ(with(R"(,"kind":"fatal")")->kind, VoNoticeKind::info);
  EXPECT_EQ(with("")->kind, VoNoticeKind::info);
  EXPECT_EQ(with(R"(,"kind":"error")")->kind, VoNoticeKind::error);
  EXPECT_EQ(with(R"(,"action":"explode")")->action, std::nullopt);
  EXPECT_EQ(with(R"(,"action":"retrySync")")->action, VoNoticeAction::retrySync);
  // Zero, text, a fraction, a negative and a number too large for 32 bits all read as 1, so a
  // count is never below one.
  for (const char* count :
       {R"(,"count":0)", R"(,"count":"3")", R"(,"count":2.5)", R"(,"count":-4)", R"(,"count":99999999999)"}) {
    EXPECT_EQ(with(count)->count, 1) << count;
  }
  EXPECT_EQ(with(R"(,"count":7)")->count, 7);
  // Plain values that are not text are turned into it, 22 into "22" and true into "true"; args
  // that are not an object give none.
  EXPECT_EQ(with(R"(,"args":{"port":22,"on":true,"name":"db"})")->args,
            (NoticeArgs{{"port", "22"}, {"on", "true"}, {"name", "db"}}));
  EXPECT_TRUE(with(R"(,"args":["a"])")->args.isEmpty());
  EXPECT_EQ(with(R"(,"detail":42)")->detail, std::nullopt);
  EXPECT_EQ(with(R"(,"read":"not a time")")->readAt, std::nullopt);
  EXPECT_EQ(with(R"(,"read":12345)")->readAt, std::nullopt);

  EXPECT_EQ(read(R"({"id":"x","code":"c"})"), std::nullopt) << "no time";
  EXPECT_EQ(read(R"({"id":"x","code":"c","at":"yesterday"})"), std::nullopt) << "bad time";
  EXPECT_EQ(read(R"({"id":7,"code":"c","at":"2026-01-01T00:00:00Z"})"), std::nullopt) << "id not a text";
  EXPECT_EQ(read(R"({"id":"x","at":"2026-01-01T00:00:00Z"})"), std::nullopt) << "no code";
}

TEST_F(NotificationsTest, AddingAnExistingIdMovesItUpUnreadAndCounted) {
  runTask(notes->add(notice("host_failed:a", {{"host", "alpha"}}, QString("first detail"))));
  clock.advance(1s);
  runTask(notes->add(notice("host_failed:b")));
  // With both read beforehand, the single unread notice at the end can only be the repeated one.
  runTask(notes->markAllRead());
  ASSERT_EQ(notes->unreadCount(), 0);

  clock.advance(1s);
  // The repeat differs in args, kind and action and has no detail, so the checks show which fields
  // it replaces and which stay.
  VoNotice again = notice("host_failed:a", {{"host", "alpha-2"}, {"reason", "timeout"}});
  again.kind = VoNoticeKind::info;
  again.action = std::nullopt;
  runTask(notes->add(again));

  EXPECT_EQ(ids(), (QStringList{"host_failed:a", "host_failed:b"}));
  const VoNotice& merged = notes->list().first();
  EXPECT_EQ(merged.count, 2);
  EXPECT_TRUE(merged.unread());
  EXPECT_EQ(merged.createdAt, now());
  EXPECT_EQ(merged.args, again.args);
  EXPECT_EQ(merged.detail, "first detail") << "a repeat without detail keeps the old one";
  EXPECT_EQ(merged.kind, VoNoticeKind::error) << "kind, code and action stay the first notice's";
  EXPECT_EQ(merged.action, VoNoticeAction::openHost);
  EXPECT_EQ(notes->unreadCount(), 1);

  runTask(notes->add(notice("host_failed:a", {}, QString("second detail"))));
  EXPECT_EQ(notes->list().first().detail, "second detail");
  EXPECT_EQ(notes->list().first().count, 3);
}

// The notice under test is the older one and already read, so moving it up, counting it again or
// making it unread would each change the compared list.
TEST_F(NotificationsTest, EnsureLeavesAnExistingNoticeAloneAndWritesNothing) {
  runTask(notes->add(notice("update_available:2.0")));
  clock.advance(1s);
  runTask(notes->add(notice("host_failed:a")));
  runTask(notes->markRead("update_available:2.0"));
  const NoticeList before = notes->list();
  const int writes = store.writes;

  clock.advance(1s);
  runTask(notes->ensure(notice("update_available:2.0", {{"version", "2.0"}})));
  EXPECT_EQ(notes->list(), before);
  EXPECT_EQ(store.writes, writes);

  // An id not yet listed is added at the top like any new notice, with a count of 1.
  runTask(notes->ensure(notice("session_expired")));
  EXPECT_EQ(ids(), (QStringList{"session_expired", "host_failed:a", "update_available:2.0"}));
  EXPECT_EQ(notes->list().first().count, 1);
}

TEST_F(NotificationsTest, ForgetsNoticesOlderThanThirtyDaysAtTheNextAdd) {
  // The limit itself counts as too old: one second less is kept, exactly 30 days is dropped.
  const std::chrono::seconds days30(Notifications::kKeepSeconds);
  const struct {
    const char* what;
    std::chrono::milliseconds age;
    bool kept;
  } cases[] = {
      {"a second short of 30 days", days30 - 1s, true},
      {"exactly 30 days", days30, false},
      {"30 days and a second", days30 + 1s, false},
  };
  for (const auto& c : cases) {
    // The clock runs on from case to case, so each starts with an empty list and a fresh "old"
    // whose age is just this case's advance.
    runTask(notes->clear());
    runTask(notes->add(notice("old")));
    clock.advance(c.age);
    EXPECT_EQ(ids(), QStringList{"old"}) << c.what << ": nothing goes before the next add";
    runTask(notes->add(notice("new")));
    EXPECT_EQ(ids().contains("old"), c.kept) << c.what;
    EXPECT_EQ(stored().size(), c.kept ? 2u : 1u) << c.what;
  }
}

TEST_F(NotificationsTest, KeepsTheHundredNewest) {
  // One add more than the limit, each 1 ms later so that no two share a time: n1 to n101 go in and
  // n1 falls out.
  for (int i = 1; i <= Notifications::kMaxNotices + 1; ++i) {
    clock.advance(1ms);
    runTask(notes->add(notice(QString("n%1").arg(i))));
  }
  ASSERT_EQ(notes->list().size(), Notifications::kMaxNotices);
  EXPECT_EQ(ids().first(), "n101");
  EXPECT_EQ(ids().last(), "n2") << "the 101st newest is dropped";
  EXPECT_EQ(stored().size(), size_t(Notifications::kMaxNotices));

  // The limit holds for ensure too: "extra" comes in at the top and pushes out n2.
  runTask(notes->ensure(notice("extra")));
  EXPECT_EQ(notes->list().size(), Notifications::kMaxNotices);
  EXPECT_EQ(ids().last(), "n3");
}

TEST_F(NotificationsTest, SurvivesARestartWithCountsAndReadState) {
  for (int i = 0; i < 3; ++i) {
    clock.advance(10s);
    runTask(notes->add(notice("host_failed:h1", {{"host", "db"}})));
  }
  // The clock has not moved since the third h1, so both notices carry the same time; the restart
  // must still bring them back in this order.
  runTask(notes->add(notice("host_failed:h2")));
  runTask(notes->markRead("host_failed:h2"));
  const NoticeList before = notes->list();

  restart();
  ASSERT_TRUE(notes->loaded());
  EXPECT_EQ(notes->list(), before);
  EXPECT_EQ(notes->list().last().count, 3);
  EXPECT_EQ(notes->unreadCount(), 1);
}

TEST_F(NotificationsTest, ReadsWhatItCanOfADamagedStoredList) {
  const struct {
    const char* what;
    const char* text;
    QStringList expected;
  } cases[] = {
      {"entries without a time are dropped, the rest stay",
       R"([{"id":"a","code":"c","at":"2026-01-01T11:00:00Z"},{"id":"b","code":"c"},{"id":"c","code":"c","at":"2026-01-01T10:00:00Z"}])",
       {"a", "c"}},
      {"a non-object ends the reading",
       R"([{"id":"a","code":"c","at":"2026-01-01T11:00:00Z"},3,{"id":"c","code":"c","at":"2026-01-01T10:00:00Z"}])",
       {"a"}},
      {"not a list", R"({"id":"a"})", {}},
      {"not JSON", "[{\"id\":", {}},
      {"stored out of order comes back newest first",
       R"([{"id":"old","code":"c","at":"2025-12-31T00:00:00Z"},{"id":"new","code":"c","at":"2026-01-01T00:00:00Z"}])",
       {"new", "old"}},
  };
  for (const auto& c : cases) {
    // Written past Notifications, as it would be found at a start; the restart then reads it.
    store.values.insert(kKey, QString::fromUtf8(c.text));
    restart();
    // Text that cannot be read still ends in a loaded, empty list, not in a load that never
    // finishes.
    EXPECT_TRUE(notes->loaded()) << c.what;
    EXPECT_EQ(ids(), c.expected) << c.what;
  }
  // The last case's text is still in its old order, though the list made from it was sorted.
  EXPECT_EQ(store.values.value(kKey).toString(),
            "[{\"id\":\"old\",\"code\":\"c\",\"at\":\"2025-12-31T00:00:00Z\"},"
            "{\"id\":\"new\",\"code\":\"c\",\"at\":\"2026-01-01T00:00:00Z\"}]")
      << "loading never writes back";
}

TEST_F(NotificationsTest, MarkReadRemoveAndClearAreSaved) {
  runTask(notes->add(notice("a")));
  clock.advance(1s);
  runTask(notes->add(notice("b")));
  // Made after both adds, so it counts only the change from two unread to one.
  QSignalSpy unread(&notes->unread(), &NotifierSignals::changed);

  clock.advance(5s);
  runTask(notes->markRead("a"));
  EXPECT_EQ(notes->list().last().readAt, now());
  EXPECT_EQ(notes->unreadCount(), 1);
  EXPECT_EQ(unread.count(), 1);
  const Timestamp firstRead = now();
  // Time passes before the second call, so a rewritten read time would show.
  clock.advance(5s);
  runTask(notes->markRead("a"));
  EXPECT_EQ(notes->list().last().readAt, firstRead) << "a read notice keeps its first read time";

  runTask(notes->markAllRead());
  EXPECT_EQ(notes->unreadCount(), 0);
  const int writes = store.writes;
  runTask(notes->markAllRead());
  EXPECT_EQ(store.writes, writes) << "nothing unread: nothing written";

  runTask(notes->remove("a"));
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0]["id"], "b");

  runTask(notes->clear());
  EXPECT_TRUE(notes->list().isEmpty());
  EXPECT_FALSE(store.values.contains(kKey)) << "an empty list removes the preference";
  restart();
  EXPECT_TRUE(notes->list().isEmpty());
}
