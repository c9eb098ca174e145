/*
 * Drives the quick unlock store through a fake keychain and a fake prompt. The tests seed entries,
 * run one of the store's coroutines to its end with runTask, then compare the result and the
 * entries left behind. Two entries carry the state: a base64 key and a mode text, and the key
 * decides whether quick unlock is on at all. Entries under earlier names are moved once per store
 * instance, so the tests of that move build stores of their own over freshly filled keychains.
 * Failed reads come back as off or as no key, while failed writes and deletions throw.
 */
#include "vault/secure_quick_unlock_store.h"
#include "core/crypto/bytes.h"
#include "support/fake_keychain.h"
#include "support/fake_local_auth.h"
#include "support/run_task.h"
#include "vault/quick_unlock_info.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace quorindal;
using quorindal::test::FakeKeychain;
using quorindal::test::FakeLocalAuth;
using quorindal::test::runTask;

namespace {

using Entries = QMap<QString, QString>;
using Op = FakeKeychain::Op;

const QString kKey = SecureQuickUnlockStore::kKeyEntry;
const QString kMode = SecureQuickUnlockStore::kModeEntry;
// 32 bytes of 0x5a. The base64 text below is built from this constant, so it has to stay declared
// after it.
const QByteArray kVaultKey = QByteArray(32, '\x5a');
const QString kVaultKeyText = QString::fromLatin1(kVaultKey.toBase64());

// The store is declared last because it is built on the two fakes: members are constructed in
// order and destroyed in reverse, so both fakes exist for the store's whole life. Each test gets a
// new fixture and so starts with its own store.
class SecureQuickUnlockStoreTest : public ::testing::Test {
 protected:
  FakeKeychain keychain;
  FakeLocalAuth localAuth;
  SecureQuickUnlockStore store{keychain, localAuth};

  // Adds to what the keychain already holds and replaces the value of an entry that is there. It
  // does not clear anything, so a second call in one test keeps unrelated entries.
  void arrange(const Entries& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) keychain.put(it.key(), it.value());
  }
};

// A keychain whose every answer comes back on a later turn of the event loop, as the real
// one's do, so two readers can overlap.
class SlowKeychain : public KeychainStore {
 public:
  // Holds a reference only, so the wrapped keychain must outlive this one.
  explicit SlowKeychain(KeychainStore& inner) : inner_(inner) {}
  // The key is taken by value because the coroutine is suspended before it uses it. A reference to
  // a caller's temporary could be gone by the time the timer fires.
  QCoro::Task<std::optional<QString>> read(QString key) override {
    co_await later();
    co_return co_await inner_.read(key);
  }
  QCoro::Task<void> write(QString key, QString value) override {
    co_await later();
    co_await inner_.write(key, value);
  }
  QCoro::Task<void> remove(QString key) override {
    co_await later();
    co_await inner_.remove(key);
  }
  QCoro::Task<bool> containsKey(QString key) override {
    co_await later();
    co_return co_await inner_.containsKey(key);
  }

 private:
  // Suspends the caller until a 1 ms timer fires, which needs a running event loop. The timer
  // lives in the coroutine's frame, so it survives the suspension.
  static QCoro::Task<void> later() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await qCoro(&timer, &QTimer::timeout);
  }
  KeychainStore& inner_;
};

}  // namespace

// A key under the present name blocks any move. Otherwise the mirabelt key is preferred to the
// pellacor one, and just that one name's entries move. A mode entry without its key is not moved
// and reads as off.
TEST_F(SecureQuickUnlockStoreTest, MovesTheEntriesOfOneEarlierNameOnce) {
  // Each row gives the keychain before the first call, the mode that call reports and the whole
  // keychain afterwards. In the row with both earlier names, "bWly" and "authenticator" end up
  // under the present names, the mirabelt entries are gone and the pellacor pair is untouched.
  const struct {
    const char* name;
    Entries before;
    QuickUnlockMode mode;
    Entries after;
  } cases[] = {
      {"pellacor only",
       {{"pellacor.vault_key.quick_unlock", "cGVs"}, {"pellacor.vault_key.quick_unlock.mode", "automatic"}},
       QuickUnlockMode::automatic,
       {{kKey, "cGVs"}, {kMode, "automatic"}}},
      {"both earlier names: mirabelt wins, pellacor stays",
       {{"mirabelt.vault_key.quick_unlock", "bWly"},
        {"mirabelt.vault_key.quick_unlock.mode", "authenticator"},
        {"pellacor.vault_key.quick_unlock", "cGVs"},
        {"pellacor.vault_key.quick_unlock.mode", "automatic"}},
       QuickUnlockMode::authenticator,
       {{kKey, "bWly"},
        {kMode, "authenticator"},
        {"pellacor.vault_key.quick_unlock", "cGVs"},
        {"pellacor.vault_key.quick_unlock.mode", "automatic"}}},
      {"an earlier key without its mode",
       {{"mirabelt.vault_key.quick_unlock", "bWly"}},
       QuickUnlockMode::authenticator,
       {{kKey, "bWly"}}},
      {"our own key already there",
       {{kKey, "b3Vy"}, {kMode, "automatic"}, {"mirabelt.vault_key.quick_unlock", "bWly"}},
       QuickUnlockMode::automatic,
       {{kKey, "b3Vy"}, {kMode, "automatic"}, {"mirabelt.vault_key.quick_unlock", "bWly"}}},
      {"an earlier mode without its key",
       {{"mirabelt.vault_key.quick_unlock.mode", "automatic"}},
       QuickUnlockMode::off,
       {{"mirabelt.vault_key.quick_unlock.mode", "automatic"}}},
  };
  for (const auto& c : cases) {
    // A new keychain and store for each row, hiding the fixture's: the move happens once per
    // instance, so a shared store would move nothing after the first row.
    FakeKeychain keychain;
    for (auto it = c.before.begin(); it != c.before.end(); ++it) keychain.put(it.key(), it.value());
    SecureQuickUnlockStore store(keychain, localAuth);
    EXPECT_EQ(runTask(store.info()).mode(), c.mode) << c.name;
    // Comparing the whole map also proves that the moved entries no longer exist under their
    // earlier name.
    EXPECT_EQ(keychain.entries(), c.after) << c.name;

    // Once per instance: entries that appear later stay where they are.
    keychain.put("pellacor.vault_key.quick_unlock", "bGF0ZXI=");
    // A second call on the same store. It must not look for earlier names again, even in the last
    // row, where the first call found no key to move.
    runTask(store.storedMode());
    EXPECT_EQ(keychain.entries().value("pellacor.vault_key.quick_unlock"), "bGF0ZXI=") << c.name;
  }
}

// The copy is written before the earlier entry is deleted, so a failed write loses nothing: both
// earlier keys are still there and the mode reads as off for now.
TEST_F(SecureQuickUnlockStoreTest, AFailedMoveLeavesTheEarlierEntriesAndReadsOff) {
  arrange({{"mirabelt.vault_key.quick_unlock", "bWly"}, {"pellacor.vault_key.quick_unlock", "cGVs"}});
  keychain.failOn(Op::write);
  EXPECT_EQ(runTask(store.storedMode()), QuickUnlockMode::off);
  keychain.clearFailures();
  EXPECT_EQ(keychain.entries(),
            (Entries{{"mirabelt.vault_key.quick_unlock", "bWly"}, {"pellacor.vault_key.quick_unlock", "cGVs"}}));

  // A deletion that fails after the copy still counts as moved.
  FakeKeychain other;
  other.put("pellacor.vault_key.quick_unlock", "cGVs");
  other.failOn(Op::remove);
  SecureQuickUnlockStore second(other, localAuth);
  // The copied key has no mode entry beside it, and a key without a mode reads as authenticator,
  // the mode that asks first.
  EXPECT_EQ(runTask(second.storedMode()), QuickUnlockMode::authenticator);
  EXPECT_EQ(other.entries().value(kKey), "cGVs");
}

// Both calls are made before either is run to its end, so the second arrives while the first is
// still suspended in the keychain. If it did not wait for the move, it would find no key under the
// present name and return nothing.
TEST_F(SecureQuickUnlockStoreTest, ReadersArrivingDuringTheMoveWaitForIt) {
  FakeKeychain inner;
  inner.put("pellacor.vault_key.quick_unlock", kVaultKeyText);
  inner.put("pellacor.vault_key.quick_unlock.mode", "automatic");
  SlowKeychain slow(inner);
  SecureQuickUnlockStore slowStore(slow, localAuth);

  QCoro::Task<QuickUnlockMode> first = slowStore.storedMode();
  QCoro::Task<std::optional<QByteArray>> second = slowStore.readWithoutPrompt();
  EXPECT_EQ(runTask(std::move(first)), QuickUnlockMode::automatic);
  // Needs both moved entries: the key itself and the automatic mode, without which the key is not
  // released unprompted.
  EXPECT_EQ(runTask(std::move(second)), std::optional<QByteArray>(kVaultKey));
}

// Without a key the mode is off, whatever the mode entry says. With a key, only the exact text
// "automatic" gives the automatic mode; a missing or unknown text, such as "Automatic" with a
// capital, falls back to authenticator, so a damaged entry leads to a prompt and not to a silent
// unlock.
TEST_F(SecureQuickUnlockStoreTest, StoredModeFollowsTheEntries) {
  const struct {
    Entries entries;
    QuickUnlockMode mode;
  } cases[] = {
      {{}, QuickUnlockMode::off},
      {{{kKey, kVaultKeyText}}, QuickUnlockMode::authenticator},
      {{{kMode, "automatic"}}, QuickUnlockMode::off},
      {{{kKey, kVaultKeyText}, {kMode, "automatic"}}, QuickUnlockMode::automatic},
      {{{kKey, kVaultKeyText}, {kMode, "authenticator"}}, QuickUnlockMode::authenticator},
      {{{kKey, kVaultKeyText}, {kMode, "Automatic"}}, QuickUnlockMode::authenticator},
  };
  for (const auto& c : cases) {
    FakeKeychain keychain;
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) keychain.put(it.key(), it.value());
    SecureQuickUnlockStore store(keychain, localAuth);
    EXPECT_EQ(runTask(store.storedMode()), c.mode) << c.entries.keys().join(",").toStdString();
    EXPECT_EQ(runTask(store.isEnabled()), c.mode != QuickUnlockMode::off);
  }

  // Whichever call fails, a keychain that cannot answer reads as off.
  for (Op op : {Op::containsKey, Op::read}) {
    // Fills the entries of an enabled automatic mode, so that off and no key can come only from
    // the failing call.
    arrange({{kKey, kVaultKeyText}, {kMode, "automatic"}});
    keychain.failOn(op);
    EXPECT_EQ(runTask(store.storedMode()), QuickUnlockMode::off);
    EXPECT_EQ(runTask(store.readWithoutPrompt()), std::nullopt);
    keychain.clearFailures();
  }
}

TEST_F(SecureQuickUnlockStoreTest, EnableWritesTheKeyAndModeAndDisableRemovesThem) {
  runTask(store.enable(kVaultKey, QuickUnlockMode::automatic));
  EXPECT_EQ(keychain.entries(), (Entries{{kKey, kVaultKeyText}, {kMode, "automatic"}}));
  runTask(store.enable(kVaultKey, QuickUnlockMode::authenticator));
  EXPECT_EQ(keychain.entries(), (Entries{{kKey, kVaultKeyText}, {kMode, "authenticator"}}));
  // Enabling with the mode off deletes both entries; it does not store a mode text "off".
  runTask(store.enable(kVaultKey, QuickUnlockMode::off));
  EXPECT_EQ(keychain.entries(), Entries{});

  runTask(store.enable(kVaultKey, QuickUnlockMode::automatic));
  runTask(store.disable());
  EXPECT_EQ(keychain.entries(), Entries{});

  // Writing and deleting report their failures to the vault.
  keychain.failOn(Op::write, "access_denied");
  // Unlike the reading calls, which turn a keychain failure into off, enable and disable let it
  // through, so the caller learns that the stored state may not be what it asked for.
  EXPECT_THROW(runTask(store.enable(kVaultKey, QuickUnlockMode::automatic)), KeychainException);
  keychain.clearFailures();
  keychain.failOn(Op::remove);
  EXPECT_THROW(runTask(store.disable()), KeychainException);
}

TEST_F(SecureQuickUnlockStoreTest, ReadReleasesTheKeyOnlyAfterThePrompt) {
  // Not enabled: no prompt at all.
  EXPECT_EQ(runTask(store.read("Unlock your Quorindal vault")), std::nullopt);
  EXPECT_EQ(localAuth.promptCount(), 0);

  arrange({{kKey, kVaultKeyText}, {kMode, "authenticator"}});
  EXPECT_EQ(runTask(store.read("Unlock your Quorindal vault")), std::optional<QByteArray>(kVaultKey));
  // An assertion that stops the test, because the at(0) calls below need one recorded prompt.
  ASSERT_EQ(localAuth.promptCount(), 1);
  EXPECT_EQ(localAuth.reasons().at(0), "Unlock your Quorindal vault");
  const LocalAuthOptions options = localAuth.options().at(0);
  EXPECT_FALSE(options.biometricOnly) << "the computer's password is accepted too";
  EXPECT_TRUE(options.stickyAuth);
  EXPECT_FALSE(options.useErrorDialogs);

  // A refused prompt and one that fails with an error look the same to the caller: no key, and no
  // exception.
  for (FakeLocalAuth::Outcome outcome : {FakeLocalAuth::Outcome::refuse, FakeLocalAuth::Outcome::error}) {
    localAuth.setOutcome(outcome);
    EXPECT_EQ(runTask(store.read("r")), std::nullopt);
  }
  localAuth.setOutcome(FakeLocalAuth::Outcome::accept);

  // The automatic mode never releases the key without a prompt in the authenticator mode.
  EXPECT_EQ(runTask(store.readWithoutPrompt()), std::nullopt);
  // The count is taken before the mode changes to automatic, to show that the unprompted read
  // below adds no prompt.
  const int prompts = localAuth.promptCount();
  keychain.put(kMode, "automatic");
  EXPECT_EQ(runTask(store.readWithoutPrompt()), std::optional<QByteArray>(kVaultKey));
  EXPECT_EQ(localAuth.promptCount(), prompts);

  // A stored value that is not base64 is no key.
  keychain.put(kKey, "not*base64");
  // QByteArray's base64 decoder skips foreign characters by default, so without a strict check
  // this text would come back as some other bytes and pass for a key.
  EXPECT_EQ(runTask(store.readWithoutPrompt()), std::nullopt);
}

// The report joins two independent sources: the authenticator gives availability and kind, the
// keychain gives the mode and whether the automatic mode can be used. Each is made to fail in
// turn, and the other's half of the report must stay right.
TEST_F(SecureQuickUnlockStoreTest, InfoReportsTheAuthenticatorAndTheKeychain) {
  arrange({{kKey, kVaultKeyText}, {kMode, "automatic"}});
  // faceId is reported as touchId; the other kinds pass through unchanged. Availability follows
  // from the kind: anything but none counts as available.
  const struct {
    QuickUnlockKind device;
    QuickUnlockKind reported;
  } kinds[] = {
      {QuickUnlockKind::none, QuickUnlockKind::none},
      {QuickUnlockKind::deviceCredential, QuickUnlockKind::deviceCredential},
      {QuickUnlockKind::touchId, QuickUnlockKind::touchId},
      {QuickUnlockKind::faceId, QuickUnlockKind::touchId},
  };
  for (const auto& k : kinds) {
    localAuth.setKind(k.device);
    EXPECT_EQ(runTask(store.info()),
              QuickUnlockInfo(k.reported != QuickUnlockKind::none, k.reported, true, QuickUnlockMode::automatic))
        << toString(k.device).toStdString();
  }

  localAuth.setQueriesFail(true);
  EXPECT_EQ(runTask(store.info()), QuickUnlockInfo(false, QuickUnlockKind::none, true, QuickUnlockMode::automatic));
  localAuth.setQueriesFail(false);

  keychain.failAll();
  // The touchId here comes from the last row of the loop above, which left the fake device at
  // faceId. Reordering those rows changes this expectation.
  EXPECT_EQ(runTask(store.info()), QuickUnlockInfo(true, QuickUnlockKind::touchId, false, QuickUnlockMode::off));
}

// The third constructor argument is automaticAvailable, though the text form prints it last.
// copyWith replaces the mode alone, and equal values must have equal hashes.
TEST(QuickUnlockInfo, ValueSemanticsAndTextForm) {
  const QuickUnlockInfo info(true, QuickUnlockKind::touchId, false, QuickUnlockMode::authenticator);
  EXPECT_EQ(info.toString(),
            "QuickUnlockInfo(available: true, kind: touchId, mode: authenticator, automaticAvailable: false)");
  const QuickUnlockInfo automatic = info.copyWith(QuickUnlockMode::automatic);
  EXPECT_EQ(automatic, QuickUnlockInfo(true, QuickUnlockKind::touchId, false, QuickUnlockMode::automatic));
  EXPECT_NE(automatic, info);
  EXPECT_EQ(qHash(info), qHash(QuickUnlockInfo(true, QuickUnlockKind::touchId, false, QuickUnlockMode::authenticator)));
}
