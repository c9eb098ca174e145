// When syncs run, how failures show and are retried, and what leaving the account does.

#include "account_fixture.h"

#include "core/connection_log_impl.h"
#include "vault/vault_exception.h"

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Checks when sync runs start, how failed ones are retried and what signing out leaves behind.
// Each test begins with signedInDevice, which empties the request log, then drives a hand-moved
// clock and counts what reaches the fake server. One GET of the items stands for one run and a
// POST for a push. advance moves the clock and then waits until no run is in progress, so the next
// count sees a finished run.
class AccountScheduleTest : public AccountTest {
 protected:
  void signedInDevice() {
    a = makeDevice();
    registerAndVerify(*a);
    // Registering has sent requests of its own, so the log is cleared last; otherwise the counts
    // in the tests would not start at zero.
    server.clearRequests();
  }
  int pulls() const { return server.count("GET", "/vault/items"); }
  // Moves the clock and lets whatever it started reach the server and back.
  void advance(std::chrono::milliseconds by) {
    clock.advance(by);
    // The result is ignored on purpose: when the clock started no run the status is not syncing
    // and the wait ends at once. The tests check the counts themselves.
    waitUntil([&] { return a->account().syncStatus().value() != SyncStatus::syncing; });
    QCoreApplication::processEvents();
  }

  std::unique_ptr<AccountDevice_> a;
};

TEST_F(AccountScheduleTest, ChangesWithinTwoSecondsGiveOneRunTwoSecondsAfterTheLast) {
  signedInDevice();
  for (int i = 0; i < 5; ++i) {
    addHost(*a, QStringLiteral("h%1").arg(i));
    // The last change falls at 0.8 s and the loop ends at 1.0 s, so 200 ms of the delay have
    // passed already.
    clock.advance(200ms);
  }
  EXPECT_EQ(pulls(), 0);
  advance(1700ms);  // 1.9 s after the last change
  // The first change is now 2.7 s old and still nothing ran, which shows that each change starts
  // the two seconds again.
  EXPECT_EQ(pulls(), 0);
  advance(100ms);
  ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/vault/items") == 1; }));
  EXPECT_EQ(pulls(), 1);
  EXPECT_GE(server.rowsOf(kAccountEmail).size(), 5);
}

TEST_F(AccountScheduleTest, FailuresAreRetriedWithAGrowingDelayAndSomeNotAtAll) {
  signedInDevice();
  // The refusal is set for 100 answers, far more than the nine runs below (one by hand and eight
  // retries), so no run succeeds and resets the delay.
  server.failNext("GET", "/vault/items", 409, R"({"error":{"code":"conflict"}})", std::nullopt, 100);
  testing::internal::CaptureStderr();
  runTask(a->account().syncNow());
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::error);
  EXPECT_EQ(a->account().syncErrorCode().value(), "conflict");
  // The delay doubles from 5 to 160 seconds. The next doubling would give 320 but is held at 300,
  // and the second 300 shows that it stays there.
  const int expected[] = {5, 10, 20, 40, 80, 160, 300, 300};
  for (int seconds : expected) {
    const int before = pulls();
    // Stops one second short of the retry to prove that it does not come early: for the first
    // delay, 4 s bring nothing and the fifth brings the run.
    advance(std::chrono::seconds(seconds) - 1s);
    EXPECT_EQ(pulls(), before) << seconds;
    advance(1s);
    ASSERT_TRUE(waitUntil([&] { return pulls() == before + 1; })) << seconds;
    // Moves no time. It only waits for the failed run to end, so that the next delay is measured
    // from a run that is over.
    advance(0ms);
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Quorindal sync failed [account:conflict] AccountException: AccountException(conflict)"),
            std::string::npos)
      << printed;
}

TEST_F(AccountScheduleTest, PayloadTooLargeIsNotRetried) {
  signedInDevice();
  server.failNext("GET", "/vault/items", 413, "");
  runTask(a->account().syncNow());
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::error);
  EXPECT_EQ(a->account().syncErrorCode().value(), "payload_too_large");
  EXPECT_FALSE(a->account().retryTimerActive());
  const int before = pulls();
  // Twice the longest retry delay of 300 s, so a retry on the usual schedule would have shown up.
  advance(600s);
  EXPECT_EQ(pulls(), before);
}

TEST_F(AccountScheduleTest, OfflineShowsAndReconnectionSyncsAtOnce) {
  signedInDevice();
  a->network->report(false);
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::offline);
  addHost(*a, QStringLiteral("while-away"));
  // Longer than the two seconds after which a change is normally synced, so it is being offline
  // that holds the run back.
  advance(5s);
  EXPECT_EQ(pulls(), 0);
  // The clock is not advanced after this: the run comes from the reconnection itself and not from
  // a timer.
  a->network->report(true);
  ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/vault/items") == 1; }));
  ASSERT_TRUE(waitUntil([&] { return a->account().syncStatus().value() == SyncStatus::idle; }));
}

TEST_F(AccountScheduleTest, ALostConnectionShowsOfflineAndIsRetried) {
  signedInDevice();
  // With the client's own resend one run can use up two drops; the third makes sure the run still
  // fails.
  server.dropNext("GET", "/vault/items", 3);  // the HTTP client resends once on its own
  runTask(a->account().syncNow());
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::offline);
  // A lost connection has no error code, only a detail text. That sets it apart from a refusal by
  // the server, which shows as an error with its code.
  EXPECT_FALSE(a->account().syncErrorCode().value());
  EXPECT_TRUE(a->account().syncErrorDetail().value()->startsWith("[account:network] AccountException"));
  EXPECT_TRUE(a->account().retryTimerActive());
}

TEST_F(AccountScheduleTest, ALockedVaultRemembersTheRunAndUnlockingRunsIt) {
  signedInDevice();
  runTask(a->vault().lock());
  runTask(a->account().syncNow());
  EXPECT_EQ(pulls(), 0);
  runTask(a->vault().unlock(kAccountPassword));
  ASSERT_TRUE(waitUntil([&] { return pulls() == 1; }));
}

TEST_F(AccountScheduleTest, AReusedRefreshTokenLeavesTheAccountExpired) {
  signedInDevice();
  server.failNext("POST", "/auth/refresh", 401, R"({"error":{"code":"token_reused"}})");
  // The expired token makes the sync ask for a refresh, and that refresh meets the token_reused
  // answer queued above. Both must be in place before syncNow.
  server.expireAccessTokens();
  runTask(a->account().syncNow());
  EXPECT_EQ(a->account().status().value(), AccountStatus::sessionExpired);
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::disabled);
  EXPECT_EQ(a->account().email(), kAccountEmail);
  EXPECT_FALSE(a->account().state()->accessToken);
  const QString stored = a->keychain->entries().value("quorindal.account");
  // The loss is written to the keychain too, with the token nulled, and not just held in memory.
  EXPECT_TRUE(stored.contains("\"session_lost\":true"));
  EXPECT_TRUE(stored.contains("\"access_token\":null"));
  EXPECT_FALSE(a->engine->signedIn().value());
}

TEST_F(AccountScheduleTest, SignOutWithoutWipeLocksAndKeepsTheRecordsAndTheDeviceId) {
  signedInDevice();
  addHost(*a, QStringLiteral("kept"));
  const QString deviceId = a->account().state()->deviceId;
  QList<bool> hooks;
  a->account().addDeviceResetHook([&](bool wipe) -> QCoro::Task<void> {
    hooks.append(wipe);
    co_return;
  });
  runTask(a->account().signOut());
  EXPECT_EQ(hooks, QList<bool>({false}));
  EXPECT_EQ(server.count("POST", "/auth/logout"), 1);
  // No clock time has passed since the host was added, so its two-second delay cannot have pushed
  // it; the sign-out did.
  EXPECT_EQ(recordsBesideDeviceKey(*a), 1) << "the last sync pushed the new host";
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedOut);
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::disabled);
  EXPECT_EQ(a->vault().status().value(), VaultStatus::locked);
  // The cursor returns to 0 while the records stay, as the unlock below shows.
  EXPECT_EQ(a->vault().document()->syncCursor, 0);
  EXPECT_EQ(a->account().state()->deviceId, deviceId);
  EXPECT_FALSE(a->account().email());
  runTask(a->vault().unlock(kAccountPassword));
  EXPECT_TRUE(a->host("kept"));
}

TEST_F(AccountScheduleTest, SignOutWithWipeErasesTheVaultAfterTheHooks) {
  signedInDevice();
  QList<bool> hooks;
  a->account().addDeviceResetHook([&](bool wipe) -> QCoro::Task<void> {
    hooks.append(wipe);
    co_return;
  });
  runTask(a->account().signOut(true));
  EXPECT_EQ(hooks, QList<bool>({true}));
  EXPECT_EQ(server.count("POST", "/auth/logout"), 1);
  EXPECT_EQ(a->vault().status().value(), VaultStatus::uninitialized);
  EXPECT_FALSE(QFile::exists(a->engine->supportFolder() + "/vault.json"));
}

TEST_F(AccountScheduleTest, TheLastSyncOfASignOutWaitsThreeSecondsAtMost) {
  signedInDevice();
  addHost(*a, QStringLiteral("late"));
  server.hold("GET", "/vault/items");
  QCoro::Task<void> leaving = a->account().signOut();
  // The last sync must be stuck at the server before the clock moves, or the three seconds could
  // pass before there is anything to wait for.
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  // Each tick adds 100 ms, so the three seconds are over after 30 ticks. Without ticks the
  // sign-out would stay waiting on the held request.
  runTaskTicking(
      std::move(leaving), [&] { clock.advance(100ms); }, 2000);
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedOut);
  // Released only after the sign-out has ended, so the answer arrives at a device that has already
  // left the account.
  server.releaseHeld();
  // The late run finds the vault locked and its sync state reset: it pushes nothing.
  waitUntil([] { return false; }, 300ms);
  EXPECT_EQ(server.count("POST", "/vault/items"), 0);
}

}  // namespace
}  // namespace quorindal::test
