// The account state in the keychain: its stored form, the takeover of earlier entries and the
// fallback to memory when the keychain fails.

#include "api/secure_account_state_store.h"
#include "support/fake_keychain.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {
namespace {

// Pins how account state gets from stored JSON into an AccountState and back, and how the store
// over the keychain copes with earlier entries, a failing keychain and its own destruction. The
// first test works on the value type alone, with a table of documents and one object built by
// hand. The others drive SecureAccountStateStore through runTask over a FakeKeychain, then compare
// what the store answers with what the keychain holds.
TEST(AccountStateTest, TheStoredFormReadsLeniently) {
  struct Case {
    const char* name;
    const char* json;
    bool readable;
    // Unreadable rows leave these three out, since the loop stops before comparing them.
    bool verified = false;
    bool synced = false;
    bool lost = false;
  };
  const Case cases[] = {
      {"complete",
       R"({"device_id":"d","email":"a@b","email_verified":true,"access_token":"x","refresh_token":"y",)"
       R"("last_synced_at":"2026-01-01T12:00:00.000Z","session_lost":true})",
       true, true, true, true},
      {"no device id", R"({"email":"a@b"})", false},
      {"device id a number", R"({"device_id":5})", false},
      {"verified as text", R"({"device_id":"d","email_verified":"true"})", true, false},
      {"sync time a number", R"({"device_id":"d","last_synced_at":12})", true, false, false},
      {"sync time not a date", R"({"device_id":"d","last_synced_at":"yesterday"})", true, false, false},
      {"not an object", R"(["d"])", false},
  };
  for (const Case& c : cases) {
    const std::optional<AccountState> state = AccountState::fromJson(Json::parse(c.json));
    ASSERT_EQ(state.has_value(), c.readable) << c.name;
    // An unreadable document gives an empty optional, which must not be dereferenced below.
    if (!state) continue;
    EXPECT_EQ(state->emailVerified, c.verified) << c.name;
    EXPECT_EQ(state->lastSyncedAt.has_value(), c.synced) << c.name;
    EXPECT_EQ(state->sessionLost, c.lost) << c.name;
  }

  // With only the device id set, session_lost is left out altogether, while unset text and time
  // fields are written as null.
  AccountState plain;
  plain.deviceId = "d";
  const Json written = plain.toJson();
  EXPECT_FALSE(written.contains("session_lost"));
  EXPECT_TRUE(written["email"].is_null());
  EXPECT_TRUE(written["access_token"].is_null());
  EXPECT_TRUE(written["last_synced_at"].is_null());
  plain.accessToken = "secret-a";
  plain.refreshToken = "secret-r";
  // The text form tells only that tokens are present, so it can be printed without revealing them;
  // the null is the unset email.
  EXPECT_EQ(plain.toString(), "AccountState(null, verified=false, tokens=true)");
}

TEST(SecureAccountStateStoreTest, TheFirstEarlierEntryIsTakenOverOnce) {
  FakeKeychain keychain;
  keychain.put("mirabelt.account", R"({"device_id":"from-mirabelt"})");
  keychain.put("pellacor.account", R"({"device_id":"from-pellacor"})");
  SecureAccountStateStore store(keychain);
  EXPECT_EQ(runTask(store.read())->deviceId, "from-mirabelt");
  // The value moves under the current key unchanged, and only the entry that was taken loses its
  // old key.
  EXPECT_EQ(keychain.entries().value("quorindal.account"), R"({"device_id":"from-mirabelt"})");
  EXPECT_FALSE(keychain.entries().contains("mirabelt.account"));
  EXPECT_TRUE(keychain.entries().contains("pellacor.account"));
}

TEST(SecureAccountStateStoreTest, AFailingKeychainLeavesTheStateInMemoryForTheRun) {
  FakeKeychain keychain;
  keychain.failAll();
  SecureAccountStateStore store(keychain);
  // Capturing starts before the first read, because that read can already be the one that reports
  // the failure.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(runTask(store.read()));
  AccountState state;
  state.deviceId = "d";
  state.accessToken = "token-that-must-not-be-printed";
  runTask(store.write(state));
  runTask(store.write(state));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(runTask(store.read()), state);
  EXPECT_EQ(runTask(store.read()), state) << "every read gives the state, not only the first";
  EXPECT_TRUE(store.degraded());
  EXPECT_NE(printed.find("Quorindal: secure storage unavailable, account state kept in memory ("), std::string::npos);
  // Equal first and last positions mean one occurrence; the check above rules out that both are
  // npos.
  EXPECT_EQ(printed.find("secure storage"), printed.rfind("secure storage")) << "said once";
  EXPECT_EQ(printed.find("token-that"), std::string::npos);
  EXPECT_TRUE(keychain.entries().isEmpty());
}

// The first read is not awaited by the start: the engine may close while the keychain still has
// to answer. The answer that comes after the store went is dropped, and nothing more is asked.
TEST(SecureAccountStateStoreTest, AnAnswerAfterTheStoreWentIsDropped) {
  FakeKeychain keychain;
  keychain.holdReads(true);
  auto store = std::make_unique<SecureAccountStateStore>(keychain);
  // A QCoro task starts at once, so the read is already waiting on the held keychain when the
  // store is destroyed.
  QCoro::Task<std::optional<AccountState>> reading = store->read();
  store.reset();
  keychain.holdReads(false);
  EXPECT_FALSE(runTask(std::move(reading)));
  EXPECT_EQ(keychain.calls(FakeKeychain::Op::read), 1) << "the earlier products' entries were looked for";
}

}  // namespace
}  // namespace quorindal::test
