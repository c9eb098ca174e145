// Quick unlock of the local vault through the real keychain store, over the fake keychain and
// local authentication, and once over a real Secret Service.

#include "core/crypto/bytes.h"
#include "core/qt_keychain_store.h"
#include "support/fake_keychain.h"
#include "support/fake_local_auth.h"
#include "support/manual_clock.h"
#include "support/private_session_bus.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/secure_quick_unlock_store.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorindal;
using namespace quorindal::test;

namespace {

constexpr const char* kQuickUnlockPassword = "correct horse battery staple";
constexpr const char* kPrompt = "Unlock your Quorindal vault";
using Entries = QMap<QString, QString>;

// "code|message" of the VaultException the task threw.
template <class T>
std::string errorOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const VaultException& error) {
    return (error.code() + "|" + error.message()).toStdString();
  }
  return "(no VaultException)";
}

QList<VaultStatus>& recordStatuses(const LocalVault& vault, QList<VaultStatus>& seen) {
  QObject::connect(&vault.status(), &NotifierSignals::changed,
                   [&vault, &seen] { seen.append(vault.status().value()); });
  return seen;
}

class QuickUnlockVaultTest : public ::testing::Test {
 protected:
  QuickUnlockVaultTest() {
    localAuth.setKind(QuickUnlockKind::touchId);
    restart();
  }

  // A new vault and store over the same folder and keychain, as after a restart.
  void restart() {
    vault.reset();
    quickUnlock = std::make_unique<SecureQuickUnlockStore>(keychain, localAuth);
    files = std::make_unique<FileVaultStore>(dir.path());
    vault = std::make_unique<LocalVault>("test-mac", *quickUnlock, kPrompt, *files, clock);
    runTask(vault->init());
  }

  // A vault with one host, quick unlock set to `mode`, then locked.
  void createWithMode(QuickUnlockMode mode) {
    runTask(vault->create(kQuickUnlockPassword));
    webId = vault->newId();
    runTask(vault->upsert(std::make_shared<const HostItem>(webId, Timestamp::epoch(),
                                                           HostItem::Fields{.label = "web", .address = "10.0.0.5"})));
    ASSERT_TRUE(runTask(vault->setQuickUnlockMode(mode)));
    runTask(vault->lock());
  }

  SettingsItem::Fields settingsFields() const {
    const SettingsItemPtr settings = vault->settings();
    return settings ? settings->fields() : SettingsItem::Fields{};
  }

  TempSupportDir dir;
  ManualClock clock;
  FakeKeychain keychain;
  FakeLocalAuth localAuth;
  std::unique_ptr<SecureQuickUnlockStore> quickUnlock;
  std::unique_ptr<FileVaultStore> files;
  std::unique_ptr<LocalVault> vault;
  QString webId;
};

}  // namespace

TEST_F(QuickUnlockVaultTest, AutomaticModeUnlocksWithoutAPrompt) {
  createWithMode(QuickUnlockMode::automatic);
  EXPECT_EQ(keychain.entries().value(SecureQuickUnlockStore::kModeEntry), "automatic");
  EXPECT_EQ(localAuth.promptCount(), 0);

  restart();
  const QuickUnlockInfo info = runTask(vault->quickUnlockInfo());
  EXPECT_EQ(info, QuickUnlockInfo(true, QuickUnlockKind::touchId, true, QuickUnlockMode::automatic));

  QList<VaultStatus> seen;
  recordStatuses(*vault, seen);
  const int prompts = localAuth.promptCount();
  EXPECT_TRUE(runTask(vault->unlockAutomatically()));
  EXPECT_EQ(localAuth.promptCount(), prompts);
  EXPECT_EQ(seen, QList<VaultStatus>({VaultStatus::unlocking, VaultStatus::unlocked}));
  ASSERT_TRUE(vault->byId<HostItem>(webId));
  EXPECT_EQ(settingsFields().quickUnlockMode, QuickUnlockMode::automatic);
}

TEST_F(QuickUnlockVaultTest, AuthenticatorModeUnlocksAfterThePromptOnly) {
  createWithMode(QuickUnlockMode::authenticator);
  ASSERT_EQ(localAuth.promptCount(), 1) << "enabling asks the user once, to prove the key comes back";
  EXPECT_EQ(localAuth.reasons().at(0), kPrompt);

  restart();
  EXPECT_FALSE(runTask(vault->unlockAutomatically()));
  EXPECT_EQ(localAuth.promptCount(), 1);
  EXPECT_EQ(vault->status().value(), VaultStatus::locked);

  QList<VaultStatus> seen;
  recordStatuses(*vault, seen);
  localAuth.setOutcome(FakeLocalAuth::Outcome::refuse);
  EXPECT_FALSE(runTask(vault->unlockWithBiometrics()));
  EXPECT_EQ(seen, QList<VaultStatus>({VaultStatus::unlocking, VaultStatus::locked}));
  EXPECT_TRUE(keychain.entries().contains(SecureQuickUnlockStore::kKeyEntry)) << "a cancelled prompt keeps the key";

  localAuth.setOutcome(FakeLocalAuth::Outcome::accept);
  EXPECT_TRUE(runTask(vault->unlockWithBiometrics()));
  EXPECT_EQ(localAuth.promptCount(), 3);
  EXPECT_TRUE(vault->byId<HostItem>(webId));
  EXPECT_TRUE(runTask(vault->unlockWithBiometrics())) << "already unlocked";
  EXPECT_EQ(localAuth.promptCount(), 3);
}

TEST_F(QuickUnlockVaultTest, OffModeNeverPromptsAndNeedsAVault) {
  EXPECT_EQ(errorOf(vault->unlockWithBiometrics()), "locked|vault not created");
  EXPECT_EQ(errorOf(vault->unlockAutomatically()), "locked|vault not created");
  EXPECT_EQ(errorOf(vault->setQuickUnlockMode(QuickUnlockMode::automatic)), "locked|");

  runTask(vault->create(kQuickUnlockPassword));
  EXPECT_TRUE(runTask(vault->setQuickUnlockMode(QuickUnlockMode::off)));
  EXPECT_EQ(settingsFields().quickUnlockMode, QuickUnlockMode::off);
  runTask(vault->lock());
  QList<VaultStatus> seen;
  recordStatuses(*vault, seen);
  EXPECT_FALSE(runTask(vault->unlockWithBiometrics()));
  EXPECT_FALSE(runTask(vault->unlockAutomatically()));
  EXPECT_EQ(localAuth.promptCount(), 0);
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(keychain.entries(), Entries{});
}

// Without a keychain (no Secret Service, no session bus) quick unlock stays off, and a change of
// settings (the theme, say) saves without failing on the keys it cannot have kept; a keychain
// that is there but fails still reports it.
TEST_F(QuickUnlockVaultTest, ASettingsChangeWithoutAKeychainSaves) {
  runTask(vault->create(kQuickUnlockPassword));
  const auto saveSettings = [this] {
    SettingsItem::Fields fields = settingsFields();
    fields.quickUnlockMode = QuickUnlockMode::off;
    runTask(vault->upsert(std::make_shared<const SettingsItem>(VaultIds::kSettingsId, Timestamp::epoch(), fields)));
  };
  keychain.failAll(QStringLiteral("unavailable"));
  const qint64 revision = vault->revision().value();
  EXPECT_NO_THROW(saveSettings());
  EXPECT_EQ(vault->revision().value(), revision + 1);

  keychain.clearFailures();
  keychain.failOn(FakeKeychain::Op::remove, QStringLiteral("failed"));
  EXPECT_THROW(saveSettings(), KeychainException);
  keychain.clearFailures();
}

TEST_F(QuickUnlockVaultTest, AModeWhoseKeyDoesNotComeBackIsTurnedOff) {
  runTask(vault->create(kQuickUnlockPassword));
  const struct {
    const char* name;
    QuickUnlockMode mode;
    std::function<void()> arrange;
  } cases[] = {
      {"keychain accepts but cannot read back", QuickUnlockMode::automatic,
       [this] { keychain.failOn(FakeKeychain::Op::read); }},
      {"user cancels the verification prompt", QuickUnlockMode::authenticator,
       [this] { localAuth.setOutcome(FakeLocalAuth::Outcome::refuse); }},
      {"no authenticator on this device", QuickUnlockMode::authenticator,
       [this] { localAuth.setOutcome(FakeLocalAuth::Outcome::error, "not_available"); }},
  };
  for (const auto& c : cases) {
    c.arrange();
    const qint64 revision = vault->revision().value();
    EXPECT_FALSE(runTask(vault->setQuickUnlockMode(c.mode))) << c.name;
    keychain.clearFailures();
    localAuth.setOutcome(FakeLocalAuth::Outcome::accept);
    EXPECT_EQ(settingsFields().quickUnlockMode, QuickUnlockMode::off) << c.name;
    EXPECT_EQ(keychain.entries(), Entries{}) << c.name;
    EXPECT_EQ(vault->revision().value(), revision + 2) << c.name << ": saved with the mode, then with off";
  }
  // A settings record made for the mode keeps the fixed settings id.
  EXPECT_EQ(vault->settings()->id(), VaultIds::kSettingsId);
}

// A key left in the keychain from before a key change (or from another vault) must never
// open the vault: it would show an empty vault and seal new records under a key nobody has.
TEST_F(QuickUnlockVaultTest, AStaleKeyIsRefusedRemovedAndTheVaultStaysLocked) {
  const struct {
    QuickUnlockMode mode;
    std::function<bool()> unlock;
  } cases[] = {
      {QuickUnlockMode::automatic, [this] { return runTask(vault->unlockAutomatically()); }},
      {QuickUnlockMode::authenticator, [this] { return runTask(vault->unlockWithBiometrics()); }},
  };
  bool first = true;
  QList<VaultStatus> seen;  // outlives every vault of the loop
  for (const auto& c : cases) {
    if (first) {
      createWithMode(c.mode);
      first = false;
    } else {
      runTask(vault->unlock(kQuickUnlockPassword));
      ASSERT_TRUE(runTask(vault->setQuickUnlockMode(c.mode)));
      runTask(vault->lock());
    }
    keychain.put(SecureQuickUnlockStore::kKeyEntry, QString::fromLatin1(randomBytes(32).toBase64()));
    restart();
    const qint64 revision = vault->revision().value();
    seen.clear();
    recordStatuses(*vault, seen);

    EXPECT_FALSE(c.unlock()) << valueName(c.mode).toStdString();
    EXPECT_EQ(vault->status().value(), VaultStatus::locked);
    EXPECT_TRUE(vault->all().isEmpty());
    EXPECT_EQ(vault->revision().value(), revision);
    EXPECT_TRUE(seen.isEmpty() || seen.last() == VaultStatus::locked);
    EXPECT_EQ(keychain.entries(), Entries{}) << "the stale key was removed";
    EXPECT_EQ(errorOf(vault->upsert(std::make_shared<const GroupItem>(vault->newId(), Timestamp::epoch()))), "locked|");

    // Nothing was sealed under the stale key: the password still opens every record.
    runTask(vault->unlock(kQuickUnlockPassword));
    EXPECT_TRUE(vault->byId<HostItem>(webId));
    runTask(vault->lock());
  }

  // A key of the wrong length is no key: refused without touching the entry.
  runTask(vault->unlock(kQuickUnlockPassword));
  ASSERT_TRUE(runTask(vault->setQuickUnlockMode(QuickUnlockMode::automatic)));
  runTask(vault->lock());
  keychain.put(SecureQuickUnlockStore::kKeyEntry, QString::fromLatin1(randomBytes(16).toBase64()));
  EXPECT_FALSE(runTask(vault->unlockAutomatically()));
  EXPECT_EQ(vault->status().value(), VaultStatus::locked);
  EXPECT_TRUE(keychain.entries().contains(SecureQuickUnlockStore::kKeyEntry));
}

TEST_F(QuickUnlockVaultTest, ForgetRemovesTheEntriesAndIgnoresKeychainFailures) {
  createWithMode(QuickUnlockMode::automatic);
  keychain.failOn(FakeKeychain::Op::remove);
  EXPECT_NO_THROW(runTask(vault->forgetQuickUnlock()));
  EXPECT_TRUE(keychain.entries().contains(SecureQuickUnlockStore::kKeyEntry));
  keychain.clearFailures();
  runTask(vault->forgetQuickUnlock());
  EXPECT_EQ(keychain.entries(), Entries{});
  EXPECT_FALSE(runTask(vault->unlockAutomatically()));
}

TEST(QuickUnlockSecretService, AutomaticUnlockThroughTheRealKeychain) {
  if (!inPrivateSessionChild()) {
    const QString missing = missingPrivateSessionTools(true);
    if (!missing.isEmpty()) GTEST_SKIP() << "no Secret Service to test against: missing " << missing.toStdString();
    TempSupportDir dir;
    const ChildRun run = runInPrivateSession(dir, true);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    return;
  }

  TempSupportDir dir;
  ManualClock clock;
  QtKeychainStore keychain(QStringLiteral("quorindal-test"));
  FakeLocalAuth localAuth;
  FileVaultStore files(dir.path());
  QString hostId;
  {
    SecureQuickUnlockStore quickUnlock(keychain, localAuth);
    LocalVault vault("test-mac", quickUnlock, kPrompt, files, clock);
    runTask(vault.init());
    runTask(vault.create(kQuickUnlockPassword));
    hostId = vault.newId();
    runTask(vault.upsert(std::make_shared<const HostItem>(hostId, Timestamp::epoch(),
                                                          HostItem::Fields{.label = "web", .address = "10.0.0.5"})));
    ASSERT_TRUE(runTask(vault.setQuickUnlockMode(QuickUnlockMode::automatic)));
  }
  EXPECT_EQ(runTask(keychain.read(SecureQuickUnlockStore::kModeEntry)), std::optional<QString>("automatic"));

  // After a restart the keychain alone opens the vault.
  SecureQuickUnlockStore quickUnlock(keychain, localAuth);
  LocalVault vault("test-mac", quickUnlock, kPrompt, files, clock);
  runTask(vault.init());
  EXPECT_EQ(runTask(vault.quickUnlockInfo()).automaticAvailable(), true);
  ASSERT_TRUE(runTask(vault.unlockAutomatically()));
  EXPECT_TRUE(vault.byId<HostItem>(hostId));

  // A stale key in the real keychain is refused and deleted there.
  runTask(vault.lock());
  runTask(keychain.write(SecureQuickUnlockStore::kKeyEntry, QString::fromLatin1(randomBytes(32).toBase64())));
  EXPECT_FALSE(runTask(vault.unlockAutomatically()));
  EXPECT_EQ(vault.status().value(), VaultStatus::locked);
  EXPECT_EQ(runTask(keychain.read(SecureQuickUnlockStore::kKeyEntry)), std::nullopt);
  EXPECT_EQ(runTask(keychain.read(SecureQuickUnlockStore::kModeEntry)), std::nullopt);
}
