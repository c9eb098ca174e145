// Other devices' sessions and presences as the views list them, from records written into a real
// vault as sync delivers them, at the time of a manual clock.
#include "ui/shell/other_device_sessions.h"

#include "handoff_state.h"
#include "ui/shell/kept_session_list.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// A star marks a stale session, so one list comparison covers which sessions are listed, their
// order and their staleness.
QStringList idsOf(const QList<OtherDeviceSession>& sessions) {
  QStringList ids;
  for (const OtherDeviceSession& s : sessions) ids << s.record->id() + (s.stale ? "*" : "");
  return ids;
}

class OtherDeviceSessionsTest : public ::testing::Test {
 protected:
  // The two hosts the records point to. The address of "h" comes back below as the endpoint of its
  // sessions.
  OtherDeviceSessionsTest() {
    handoff.state.addHost("h", {.label = "web", .address = "10.0.0.5"});
    handoff.state.addHost("nas", {.label = "nas", .address = "10.0.0.9"});
  }
  // Asks again on each call, so a test can change the clock, the account or a record and compare
  // the list before and after.
  QList<OtherDeviceSession> listed() { return otherDeviceSessions(*handoff.state.container); }

  HandoffState handoff;
};

TEST_F(OtherDeviceSessionsTest, ListsOtherOnlineDevicesSessionsFreshFirstAndLeavesOutWhatIsNotToTakeOver) {
  // The first four differ by age: 5 s and 120 s are fresh, 181 s is stale and 31 minutes is too
  // old to list. The next five are each left out for one reason of their own: this device,
  // detached, already open here, and two devices that count as offline.
  handoff.live("fresh-old", {.session = "aaaaaaaaaaab", .seenSecondsAgo = 120});
  handoff.live("fresh-new", {.session = "aaaaaaaaaaac", .seenSecondsAgo = 5});
  handoff.live("stale", {.session = "aaaaaaaaaaad", .seenSecondsAgo = 181});
  handoff.live("gone", {.session = "aaaaaaaaaaae", .seenSecondsAgo = 31 * 60});
  handoff.live("mine", {.session = "aaaaaaaaaaaf", .device = "this-device"});
  handoff.live("detached", {.session = "aaaaaaaaaaag", .detachedSecondsAgo = 30});
  handoff.live("open-here", {.session = "aaaaaaaaaaah"});
  handoff.live("quiet-device", {.session = "aaaaaaaaaaai", .device = "dev-quiet"});
  handoff.live("off-device", {.session = "aaaaaaaaaaaj", .device = "dev-off"});
  // A session whose host is no longer in the vault is still listed, in its place by age (60 s,
  // between 5 and 120). It has a null host and an empty endpoint, and cannot be resumed.
  handoff.live("host-gone", {.host = "deleted", .session = "aaaaaaaaaaak", .seenSecondsAgo = 60});
  // Online but last heard of 151 s ago counts as offline; so does a device that said so.
  handoff.presence("p-quiet", "nas", "dev-quiet", true, 151);
  handoff.presence("p-off", "nas", "dev-off", false, 1);
  // Opened under the same session id as the "open-here" record; that match is what hides the
  // record.
  const auto here = handoff.state.open("aaaaaaaaaaah", QString("h"));

  const QList<OtherDeviceSession> sessions = listed();
  EXPECT_EQ(idsOf(sessions), QStringList({"fresh-new", "host-gone", "fresh-old", "stale*"}));
  EXPECT_EQ(sessions.first().endpoint, "10.0.0.5");
  EXPECT_TRUE(sessions.first().resumable());
  EXPECT_EQ(sessions.at(1).host, nullptr);
  EXPECT_EQ(sessions.at(1).endpoint, "");
  EXPECT_FALSE(sessions.at(1).resumable());
  EXPECT_EQ(offlineDeviceIds(*handoff.state.container), QSet<QString>({"dev-quiet", "dev-off"}));

  const auto byDevice = otherDeviceSessionsByDevice(sessions);
  // The sessions left all come from one device, so there is a single group, in the same order as
  // the list.
  ASSERT_EQ(byDevice.size(), 1);
  EXPECT_EQ(idsOf(byDevice.first().second), QStringList({"fresh-new", "host-gone", "fresh-old"}))
      << "a stale session is not offered per device";

  // Once its link closes, the session open here is another device's again.
  here->setState(LinkState::closed);
  EXPECT_TRUE(idsOf(listed()).contains("open-here"));
}

TEST_F(OtherDeviceSessionsTest, TheClockMakesASessionStaleAfterThreeMinutesAndDropsItAfterHalfAnHour) {
  handoff.live("l", {.seenSecondsAgo = 0});
  handoff.live("other", {.session = "bbbbbbbbbbbb", .seenSecondsAgo = 0});
  EXPECT_EQ(idsOf(listed()), QStringList({"l", "other"}));
  handoff.advance(180s);
  EXPECT_EQ(idsOf(listed()), QStringList({"l", "other"})) << "180 s is not yet stale";
  handoff.advance(1s);
  // Writing the record again under the same id replaces it, so "other" is 0 s old while "l" is at
  // 181 s, one past the limit.
  handoff.live("other", {.session = "bbbbbbbbbbbb", .seenSecondsAgo = 0});  // a new heartbeat
  EXPECT_EQ(idsOf(listed()), QStringList({"other", "l*"}));
  // 1620 s more brings "l" to 1801 s, just over half an hour, and it is dropped. "other" is at
  // 1620 s: stale, but still listed.
  handoff.advance(std::chrono::seconds(30 * 60 - 180));
  EXPECT_EQ(idsOf(listed()), QStringList({"other*"}));
}

TEST_F(OtherDeviceSessionsTest, SignedOutListsNoOtherDeviceButKeptSessionsStillShow) {
  handoff.live("l", {});
  // Last seen an hour ago, far past the half hour above, yet it counts as a kept session because
  // it is detached. "l" is not detached, so the count below is 1.
  handoff.live("k", {.session = "kkkkkkkkkkkk", .seenSecondsAgo = 3600, .detachedSecondsAgo = 60});
  handoff.account.setStatus(AccountStatus::signedOut);
  EXPECT_TRUE(listed().isEmpty());
  VaultRepository& vault = handoff.state.vault();
  EXPECT_EQ(keptSessionsOf(vault.allOf<LiveSessionItem>(), {}, handoff.now(),
                           [&](const QString& id) { return vault.byId<HostItem>(id); })
                .size(),
            1);

  // Signing in again brings "l" back with no new record written: the account's status filters the
  // list and does not remove anything. Locking the vault then empties both sessions and presences.
  handoff.account.setStatus(AccountStatus::signedIn);
  EXPECT_EQ(idsOf(listed()), QStringList({"l"}));
  runTask(vault.lock());
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(presencesByHost(*handoff.state.container).isEmpty());
}

TEST_F(OtherDeviceSessionsTest, APresencePerHostIsTheNewestOfAnotherDeviceWhateverItSays) {
  // Three presences on one host: "mine" is the newest but belongs to this device and is passed
  // over, then 20 s wins over 100 s even though it says offline. "alone" is 500 s old, well past
  // the age at which a device counts as offline, and is still given.
  handoff.presence("older", "nas", "dev-a", true, 100);
  handoff.presence("newer-offline", "nas", "dev-b", false, 20);
  handoff.presence("mine", "nas", "this-device", true, 1);
  handoff.presence("alone", "h", "dev-c", true, 500);
  const auto presences = presencesByHost(*handoff.state.container);
  EXPECT_EQ(presences.value("nas")->id(), "newer-offline");
  EXPECT_EQ(presences.value("h")->id(), "alone") << "neither staleness nor online filters it";
  EXPECT_EQ(presenceOfHost(*handoff.state.container, "nas")->id(), "newer-offline");
  EXPECT_EQ(presenceOfHost(*handoff.state.container, "nowhere"), nullptr);
}

}  // namespace
}  // namespace quorindal::test
