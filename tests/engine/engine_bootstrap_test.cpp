/*
 * Starts a whole engine for each test in a temporary home, with fakes for the keychain and the
 * network monitor and a clock moved by hand, while the vault files and local shells are real.
 * Tests prepare the disk first, because start-up reads the vault file, then boot and look at the
 * engine's state, the files left behind and the text on standard error. The services report their
 * names as they are created, which lets the tests check the order of start-up and that it ran to
 * its end. Coroutines are driven to completion by runTask, or by runReset where time limits are
 * involved.
 */
#include "api/recovery_actions.h"
#include "core/connection_log_impl.h"
#include "engine/engine.h"

#include "engine/engine_services.h"
#include "ssh/links/relay_listener.h"
#include "ssh/links/session_linker.h"
#include "ssh/local/pty.h"
#include "ssh/manager/session_manager.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/fake_quick_unlock_store.h"
#include "support/file_bytes.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/settings_item.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;

constexpr const char* kPassword = "correct horse battery staple";

// Gives the permission bits alone: a regular file's 0100600 masked with 0777 is 0600. A path that
// cannot be read gives -1, which equals no real mode, so a missing file fails the comparison.
int modeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Makes the parent folders first, so a test can place a file before any engine has run.
// ASSERT_TRUE returns from the enclosing function, which is why this one returns void.
void writeAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

class EngineBootstrapTest : public ::testing::Test {
 protected:
  // Each call builds a new platform with fresh fakes, but the clock and the list of created
  // services belong to the fixture. A test that boots more than once adds to the same list unless
  // it clears it.
  std::unique_ptr<Engine> bootstrap(StoreChannel channel = StoreChannel::direct,
                                    std::optional<QString> apiUrlDefine = std::nullopt) {
    EnginePlatform platform;
    platform.apiUrlDefine = std::move(apiUrlDefine);
    // Passed by address: the fixture keeps the clock so that tests can advance it while the engine
    // runs. The engine must therefore be gone before the fixture is, which holds for engines kept
    // in a test's local variable.
    platform.clock = &clock_;
    platform.keychain = std::make_unique<test::FakeKeychain>();
    platform.networkMonitor = std::make_unique<test::FakeNetworkMonitor>();
    platform.channel = channel;
    platform.onCreated = [this](const QString& service) { created_.append(service); };
    return runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  }

  // The folder the engine itself must create.
  QString supportFolder() const { return dir_.root() + "/data/quorindal"; }
  QString vaultFile() const { return supportFolder() + "/vault.json"; }

  // A vault document made by a vault of its own, in `folder`.
  void makeVaultIn(const QString& folder) {
    // Store and vault are locals, so both are gone before an engine opens the same folder. The
    // vault is created but the file is all that remains, which is why an engine started on it
    // finds it locked.
    test::FakeQuickUnlockStore quickUnlock;
    FileVaultStore store(folder);
    LocalVault vault("old-pc", quickUnlock, "Unlock", store, clock_);
    runTask(vault.init());
    runTask(vault.create(kPassword));
  }

  // The steps' time limits run on the manual clock while their work (a shell ending, a file
  // removed on the log's worker) takes real time: the clock moves slowly.
  QStringList runReset(QCoro::Task<QStringList> reset) {
    // Every tick sleeps 5 ms and moves the clock 50 ms, so a limit of 1 s takes 20 ticks, at least
    // 100 ms of real time for the work to finish in.
    return test::runTaskTicking(
        std::move(reset),
        [this] {
          QThread::msleep(5);
          clock_.advance(50ms);
        },
        2000);
  }

  // Declared first and so destroyed last, after the other members.
  test::TempSupportDir dir_;  // HOME and the data folder point into it
  test::ManualClock clock_;
  QStringList created_;
};

TEST_F(EngineBootstrapTest, AFreshHomeGetsAnOwnerOnlySupportFolderAndEveryServiceInOrder) {
  // The engine has to make the folder itself here. removeRecursively() also succeeds when the
  // folder does not exist, so this fails only if something could not be deleted.
  ASSERT_TRUE(QDir(supportFolder()).removeRecursively());

  const std::unique_ptr<Engine> engine = bootstrap();

  // The full list is compared, so a service that is added, dropped, repeated or moved fails the
  // test. The order matters: legacy_data comes before vault_store so that copied data is there to
  // be loaded, and vault_store before local_vault, which is built on it.
  EXPECT_EQ(created_,
            QStringList({"support_folder",  "legacy_data",         "network_monitor",      "connection_log",
                         "device_info",     "vault_store",         "quick_unlock_store",   "local_vault",
                         "api_base_url",    "account_state_store", "api_client",           "account",
                         "pty_spawner",     "device_key_keeper",   "local_host_publisher", "presence_confirmer",
                         "relay_client",    "relay_listener",      "relay_dialer",         "ssh_connector",
                         "session_manager", "mcp_relay",           "device_reset"}));
  EXPECT_EQ(engine->supportFolder(), supportFolder());
  EXPECT_EQ(modeOf(supportFolder()), 0700);
  EXPECT_EQ(engine->connectionLog().file(), supportFolder() + "/connection_log.json");
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::uninitialized);
  EXPECT_FALSE(engine->vaultLoadFailure().value());
  EXPECT_EQ(engine->device().platform, "linux");
  EXPECT_FALSE(engine->device().name.isEmpty());
  EXPECT_TRUE(engine->ptySpawner().supported());
  EXPECT_FALSE(engine->signedIn().value());
  EXPECT_FALSE(engine->deviceId());
  EXPECT_TRUE(engine->sessions().localTerminalSupported());
  EXPECT_NE(engine->links(), nullptr);
  EXPECT_NE(engine->sessionLinker(), nullptr);
  EXPECT_NE(engine->presenceConfirmer(), nullptr);
  ASSERT_NE(engine->relayListener(), nullptr);
  // Nobody is signed in, yet the listener exists; it is just not listening.
  EXPECT_EQ(engine->relayListener()->state(), RelayListenState::off);
  EXPECT_NE(engine->localHostPublisher(), nullptr);
  EXPECT_NE(engine->localShareActions(), nullptr);
  EXPECT_NE(engine->remoteAccess(), nullptr);

  // The vault the engine built writes where the engine said.
  runTask(engine->localVault().create(kPassword));
  EXPECT_TRUE(QFileInfo::exists(vaultFile()));
  EXPECT_EQ(modeOf(vaultFile()), 0600);
}

// The address reaches the engine's clients; a refused one is said on standard error while start-up
// goes on.
TEST_F(EngineBootstrapTest, TheAccountAddressFollowsTheDefineOrFallsBackWithAWarning) {
  // Plain http is refused for the public host but accepted for localhost, a query makes an address
  // unusable, and spaces around a good address are trimmed. A refused define leads to the local
  // fallback address, not to the default used when there is no define.
  const struct {
    const char* define;
    const char* url;
    bool warned;
  } cases[] = {
      {"http://api.quorindal.app", "http://127.0.0.1:8000", true},
      {"https://api.quorindal.app?x=1", "http://127.0.0.1:8000", true},
      {" https://api.quorindal.app ", "https://api.quorindal.app", false},
      {"http://localhost:8000", "http://localhost:8000", false},
  };
  for (const auto& c : cases) {
    // The list is shared between boots; without this, last() could be satisfied by the previous
    // case's entries.
    created_.clear();
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<Engine> engine = bootstrap(StoreChannel::direct, QString::fromLatin1(c.define));
    // Ends the capture, so it has to come after the boot and before the checks, whose own output
    // should not be swallowed.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine->apiBaseUrl(), c.url) << c.define;
    // Comparing the search result with warned checks both directions: the warning must appear for
    // a refused address and must be absent for an accepted one. It quotes the define as it was
    // given.
    EXPECT_EQ(err.find("Quorindal: VO_API_URL is not a plain http(s) URL (\"" + std::string(c.define) + "\")") !=
                  std::string::npos,
              c.warned)
        << c.define << ": " << err;
    EXPECT_EQ(created_.last(), "device_reset") << c.define;
  }
  EXPECT_EQ(bootstrap()->apiBaseUrl(), Engine::defaultApiBaseUrl());
}

TEST_F(EngineBootstrapTest, AWiderSupportFolderIsRestrictedToItsOwner) {
  ASSERT_TRUE(QFile::setPermissions(supportFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
  // Proves the folder really was wider beforehand, so that 0700 afterwards is the engine's doing.
  ASSERT_EQ(modeOf(supportFolder()), 0755);
  bootstrap();
  EXPECT_EQ(modeOf(supportFolder()), 0700);
}

TEST_F(EngineBootstrapTest, AnExistingVaultStartsLockedAndOpensWithItsPassword) {
  makeVaultIn(supportFolder());
  const std::unique_ptr<Engine> engine = bootstrap();
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::locked);
  runTask(engine->vault().unlock(kPassword));
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::unlocked);

  // The bundle's recovery works on this vault.
  const EngineServices services = EngineServices::of(std::shared_ptr<Engine>(engine.get(), [](Engine*) {}));
  // The bundle only borrows the engine: its shared_ptr has a deleter that does nothing, and the
  // unique_ptr above stays the owner. The bundle is declared later, so it is destroyed first.
  ASSERT_NE(services.recovery, nullptr);
  EXPECT_TRUE(services.recovery->hasLocalRecovery());
  // A recovery key is shown as 13 groups joined by 12 hyphens.
  EXPECT_EQ(runTask(services.recovery->rotateRecoveryKey(kPassword)).split('-').size(), 13);
}

TEST_F(EngineBootstrapTest, DataOfAnEarlierBuildIsCopiedBeforeTheVaultLoads) {
  makeVaultIn(dir_.root() + "/data/pellacor");
  const QByteArray earlier = test::fileBytes(dir_.root() + "/data/pellacor/vault.json");

  const std::unique_ptr<Engine> engine = bootstrap();

  EXPECT_EQ(test::fileBytes(vaultFile()), earlier);
  // Locked, not uninitialized, shows that the copy was in place before the vault looked for its
  // file.
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::locked);
}

// One unreadable vault file. The name becomes the test's suffix, so it must be unique and
// alphanumeric; the reason is expected word for word in the engine's failure value and in the
// message on standard error.
struct DamagedCase {
  const char* name;
  QByteArray content;
  const char* reason;
};

class DamagedVaultTest : public EngineBootstrapTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedVaultTest, StartsKeepsTheFileByteForByteAndSaysWhy) {
  const DamagedCase& c = GetParam();
  writeAll(vaultFile(), c.content);

  ::testing::internal::CaptureStderr();
  const std::unique_ptr<Engine> engine = bootstrap();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(engine->vaultLoadFailure().value(), QString::fromLatin1(c.reason));
  // The text searched for stops right after the reason, so whatever follows it in the message is
  // left open.
  EXPECT_NE(err.find("quorindal: the vault file " + vaultFile().toStdString() + " cannot be read (" + c.reason),
            std::string::npos)
      << err;
  // The same status as on a fresh home; the load failure is what tells a damaged vault from one
  // that was never made.
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::uninitialized);
  EXPECT_EQ(created_.last(), "device_reset") << "start-up went on after the vault";

  // Nothing may write a new vault over the damaged one.
  try {
    runTask(engine->vault().create(kPassword));
    ADD_FAILURE() << "a vault was created over a damaged file";
  } catch (const VaultException& error) {
    // The refusal must come as this code, and the byte comparison after it shows that the attempt
    // left the file alone.
    EXPECT_EQ(error.code(), "corrupted");
  }
  EXPECT_EQ(test::fileBytes(vaultFile()), c.content);

  // The bundle shows the same failure to the screens.
  const EngineServices services = EngineServices::of(std::shared_ptr<Engine>(engine.get(), [](Engine*) {}));
  ASSERT_NE(services.vaultLoadFailure, nullptr);
  EXPECT_EQ(services.vaultLoadFailure->value(), QString::fromLatin1(c.reason));

  // The way forward: the file moves aside, kept whole, and a new vault can be made.
  const QString movedTo = runTask(services.setVaultFileAside());
  EXPECT_EQ(test::fileBytes(movedTo), c.content);
  // The failure clears on the running engine, so the create that was refused above now succeeds
  // without a restart.
  EXPECT_EQ(services.vaultLoadFailure->value(), std::nullopt);
  runTask(engine->vault().create(kPassword));
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::unlocked);
}

// The three contents fail at successive checks: text cut off in mid-string is not JSON, valid JSON
// with another format is not ours, and the right format with version 9 is not supported.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedVaultTest,
    ::testing::Values(DamagedCase{"Truncated", "{\"format\": \"quorindal-local-va", "not valid JSON"},
                      DamagedCase{"Foreign", "{\"format\": \"other\", \"version\": 1}", "not a quorindal vault"},
                      DamagedCase{"Future", "{\"format\": \"quorindal-local-vault\", \"version\": 9}",
                                  "unsupported vault version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineBootstrapTest, LocalTerminalsExistOnEveryChannelButApple) {
  // Only the first pair spells out its type; the braces after it take the same one.
  for (const auto& [channel, supported] :
       {std::pair{StoreChannel::direct, true}, {StoreChannel::google, true}, {StoreChannel::apple, false}}) {
    created_.clear();
    EXPECT_EQ(bootstrap(channel)->ptySpawner().supported(), supported) << storeChannelName(channel).toStdString();
  }
}

// A minimised or hidden window pauses the engine; the vault then locks after its minutes.
TEST_F(EngineBootstrapTest, PauseAndResumeDriveTheVaultsAutoLock) {
  makeVaultIn(supportFolder());
  const std::unique_ptr<Engine> engine = bootstrap();
  runTask(engine->vault().unlock(kPassword));
  // The limit of 5 minutes is saved in the vault as a settings item. The test then pauses for 4
  // minutes, which must not lock, and for 5, which must: reaching the limit exactly is enough, and
  // the lock comes while the engine is still paused, with no resume to trigger it.
  SettingsItem::Fields fields;
  fields.autoLockMinutes = 5;
  runTask(engine->vault().upsert(std::make_shared<SettingsItem>(VaultIds::kSettingsId, Timestamp(), fields)));

  engine->onAppPaused();
  clock_.advance(4min);
  engine->onAppResumed();
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::unlocked) << "back within the minutes";

  engine->onAppPaused();
  clock_.advance(5min);
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::locked);
}

// Signing out closes every session; only a wipe clears the connection log.
TEST_F(EngineBootstrapTest, ResettingTheDeviceClosesTheSessionsAndAWipeClearsTheLog) {
  const std::unique_ptr<Engine> engine = bootstrap();
  engine->connectionLog().add({.endpoint = "root@db:22", .event = "connected", .hostId = "h1", .detail = "tmux"});
  // Forces the entry to disk, so that the later checks on the log's file start from one that
  // exists.
  ASSERT_TRUE(runTask(engine->connectionLog().flush()));

  // The order matters, as both rounds share one engine and one log entry: the plain reset must
  // leave the entry in place, and the wipe then has something to clear. Each round opens a
  // terminal of its own because the reset closes it.
  for (const bool wipe : {false, true}) {
    const TerminalSessionPtr local = runTask(engine->sessions().openLocalTerminal());
    // Its shell has started: the reset ends it, rather than a start still under way that ends
    // it only after the test.
    ASSERT_TRUE(test::waitUntil([&] { return local->state() == LinkState::connected; }));
    ASSERT_EQ(engine->sessions().sessions().value().size(), 1);
    EXPECT_TRUE(runReset(engine->resetDevice(wipe)).isEmpty());
    EXPECT_TRUE(engine->sessions().sessions().value().isEmpty()) << "wipe " << wipe;
    EXPECT_EQ(QFileInfo::exists(engine->connectionLog().file()), !wipe);
    EXPECT_EQ(engine->connectionLog().recent().isEmpty(), wipe);
  }
}

TEST_F(EngineBootstrapTest, ALocalTerminalAskedForALinkGetsAFailedOneAtOnce) {
  const std::unique_ptr<Engine> engine = bootstrap();
  const TerminalSessionPtr local = runTask(engine->sessions().openLocalTerminal());
  ASSERT_TRUE(test::waitUntil([&] { return local->state() == LinkState::connected; }));
  const SessionLink link = runTask(engine->sessionLinker()->link(
      *local, {{"db", QString("host-1")}, {"this-device", std::nullopt}}, std::chrono::hours(8)));
  // A refused link is still returned as a value, not thrown. Its creation and expiry times are
  // equal although 8 hours were asked for, so it has no lifetime.
  EXPECT_EQ(link.id, "none");
  EXPECT_EQ(link.sessionId, local->id());
  EXPECT_EQ(link.state, SessionLinkState::failed);
  EXPECT_EQ(link.errorCode, "not_connected");
  EXPECT_EQ(link.createdAt, link.expiresAt);
  // Targets keep the order they were asked for in, and each has its own state and error. The host
  // id is carried over: "host-1" for db, none for this-device.
  ASSERT_EQ(link.targets.size(), 2);
  EXPECT_EQ(link.targets[0], (SessionLinkTarget{.alias = "db",
                                                .mechanism = LinkMechanism::ephemeralKey,
                                                .hostId = "host-1",
                                                .state = SessionLinkState::failed,
                                                .errorCode = "not_connected"}));
  EXPECT_EQ(link.targets[1].hostId, std::nullopt);
  EXPECT_TRUE(local->links().isEmpty());  // nothing published
  // Ends the shell here, while the engine that runs it is still alive.
  runTask(local->terminate());
}

TEST_F(EngineBootstrapTest, WipingTheDeviceDataRemovesTheLogAndTheVault) {
  makeVaultIn(supportFolder());
  const std::unique_ptr<Engine> engine = bootstrap();
  engine->connectionLog().add({.endpoint = "root@db:22", .event = "connected", .hostId = "h1", .detail = "tmux"});
  ASSERT_TRUE(runTask(engine->connectionLog().flush()));

  // The vault is never unlocked in this test, so wiping needs no password. It goes through
  // runReset because its steps have time limits on the manual clock too.
  EXPECT_TRUE(runReset(engine->wipeDeviceData()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(engine->connectionLog().file()));
  EXPECT_FALSE(QFileInfo::exists(vaultFile()));
  // The running engine itself goes back to having no vault, without a restart.
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::uninitialized);
}

}  // namespace
}  // namespace quorindal
