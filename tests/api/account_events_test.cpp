// The account's security events: the first poll skips the history, later polls notify.

#include "account_fixture.h"

#include "ui/app/account_events_poller.h"
#include "ui/app/local_prefs.h"
#include "ui/app/notifications.h"
#include "ui/app/preference_store.h"

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class AccountEventsTest : public AccountTest {
 protected:
  AccountEventsTest() : store(prefsDir.filePath("prefs.ini")), prefs(store), notifications(prefs, clock) {}

  QString stored() { return runTask(prefs.read()).value(AccountEventsPoller::kPref); }

  QTemporaryDir prefsDir;
  SettingsPreferenceStore store;
  LocalPrefs prefs;
  Notifications notifications;
};

TEST_F(AccountEventsTest, TheHistoryGivesNoNoticeAndANewCountryGivesAWarning) {
  auto a = makeDevice();
  registerAndVerify(*a);
  for (int i = 0; i < 250; ++i) server.addEvent(kAccountEmail, Json{{"event", "new_device"}});
  AccountEventsPoller poller(a->account(), prefs, notifications, clock);
  server.clearRequests();
  runTask(poller.poll());
  EXPECT_TRUE(notifications.list().isEmpty());
  const auto asked = server.requestsTo("GET", "/account/events");
  ASSERT_GE(asked.size(), 4);
  EXPECT_EQ(asked[0].query.value("after"), "0");
  EXPECT_EQ(asked[0].query.value("limit"), "1");
  EXPECT_EQ(stored(), QStringLiteral("%1|250").arg(kAccountEmail));

  server.addEvent(kAccountEmail, Json{{"event", "renamed_thing"}});
  server.addEvent(kAccountEmail, Json{{"event", "new_country"}, {"country", "FR"}, {"flag", "🇫🇷"}});
  runTask(poller.poll());
  ASSERT_EQ(notifications.list().size(), 1);
  const VoNotice& notice = notifications.list().first();
  EXPECT_EQ(notice.id, "account_event:252");
  EXPECT_EQ(notice.kind, VoNoticeKind::warning);
  EXPECT_EQ(notice.arg("place"), QStringLiteral("FR 🇫🇷"));
  EXPECT_FALSE(notice.arg("device"));
  EXPECT_EQ(notice.action, VoNoticeAction::openAccount);
  EXPECT_EQ(stored(), QStringLiteral("%1|252").arg(kAccountEmail));
}

TEST_F(AccountEventsTest, ResumesPollOnlyAfterTwoMinutesAndAnotherAddressStartsAfresh) {
  auto a = makeDevice();
  registerAndVerify(*a);
  runTask(prefs.write({{AccountEventsPoller::kPref, "grace@example.com|7"}}));
  AccountEventsPoller poller(a->account(), prefs, notifications, clock);
  poller.onAccount(AccountStatus::signedIn, kAccountEmail);
  ASSERT_TRUE(waitUntil([&] { return !poller.busy(); }));
  EXPECT_EQ(stored(), QStringLiteral("%1|0").arg(kAccountEmail)) << "another address's position is not ours";
  server.clearRequests();
  clock.advance(120s);
  poller.onResumed();
  EXPECT_EQ(server.count("GET", "/account/events"), 0);
  clock.advance(1s);
  poller.onResumed();
  ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/account/events") == 1; }));
}

TEST(AccountEventNoticeTest, ArgumentsAreThoseThatHaveAValue) {
  AccountEvent event;
  event.id = 9;
  event.event = QStringLiteral("totp_disabled");
  event.flag = QStringLiteral("🇫🇷");  // a flag without a country gives no place
  event.count = 3;
  event.thisDevice = true;
  const std::optional<VoNotice> notice = AccountEventsPoller::noticeOf(event);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->kind, VoNoticeKind::warning);
  EXPECT_EQ(notice->args, NoticeArgs({{"event", "totp_disabled"}, {"count", "3"}, {"this_device", "true"}}));
  EXPECT_FALSE(notice->action);
  event.event = QStringLiteral("something_else");
  EXPECT_FALSE(AccountEventsPoller::noticeOf(event));
}

}  // namespace
}  // namespace quorindal::test
