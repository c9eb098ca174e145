// The demo's fakes on the manual clock: the canned inventory, the vault, the account, the
// scripted terminals and the file server, as the screens would drive them.

#include "api/account_exception.h"
#include "core/crypto/recovery_key.h"
#include "demo_ticking.h"
#include "ssh/files/files_service.h"
#include "ssh/keys/key_installer.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/app/remembered_sessions.h"
#include "ui/dev/demo_data.h"
#include "ui/dev/demo_file_server.h"
#include "ui/dev/demo_mode.h"
#include "ui/dev/demo_terminal_texts.h"
#include "ui/dev/fake_account_capabilities.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_connection_log.h"
#include "ui/dev/fake_engine.h"
#include "ui/dev/fake_session_manager.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/vault_exception.h"
#include "vault/vault_items.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quorindal::demo {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// Removes terminal control sequences made of ESC, "[", digits or semicolons and one letter, so
// that text can be compared: a coloured "ESC[1;32mops" becomes "ops". Sequences with other
// parameter characters, such as "?", stay in.
QString plain(QString text) { return text.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"))); }

// The canned lists refer to each other by id. Ids are gathered per type first and then each
// optional reference is looked up, so a renamed or removed entry shows up here and not as a blank
// in some screen.
TEST(DemoData, HoldsTwentyFiveHostsWhoseReferencesAllExistAndRealKeyLines) {
  const Timestamp now = Timestamp::now();
  const QList<HostItemPtr> hosts = fakeHosts(now);
  ASSERT_EQ(hosts.size(), 25);
  QSet<QString> ids;
  for (const HostItemPtr& host : hosts) {
    ids.insert(host->id());
    // Other tests open hosts by ids built this way, for example "h-edge-par-01".
    EXPECT_EQ(host->id(), "h-" + host->label());
  }
  // The set drops duplicates, so 25 entries from 25 hosts means that no id occurs twice.
  EXPECT_EQ(ids.size(), 25);
  QSet<QString> groups, identities, keys, snippets;
  for (const auto& g : fakeGroups(now)) groups.insert(g->id());
  for (const auto& i : fakeIdentities(now)) identities.insert(i->id());
  for (const auto& k : fakeKeys(now)) keys.insert(k->id());
  for (const auto& s : fakeSnippets(now)) snippets.insert(s->id());
  for (const HostItemPtr& host : hosts) {
    if (host->groupId()) {
      EXPECT_TRUE(groups.contains(*host->groupId())) << host->label().toStdString();
    }
    if (host->identityId()) {
      EXPECT_TRUE(identities.contains(*host->identityId())) << host->label().toStdString();
    }
    if (host->sshKeyId()) {
      EXPECT_TRUE(keys.contains(*host->sshKeyId())) << host->label().toStdString();
    }
    if (host->startupSnippetId()) {
      EXPECT_TRUE(snippets.contains(*host->startupSnippetId()));
    }
    // The two sides are equal only if backup-ams-01 has paths and each other host has none.
    EXPECT_EQ(host->paths().isEmpty(), host->label() != "backup-ams-01");
  }
  for (const auto& i : fakeIdentities(now)) {
    if (i->sshKeyId()) {
      EXPECT_TRUE(keys.contains(*i->sshKeyId()));
    }
  }
  for (const auto& f : fakeForwards(now)) EXPECT_TRUE(ids.contains(f->hostId()));
  // Each key line starts with its algorithm's real type, every fingerprint with SHA256:.
  const QMap<SshKeyAlgorithm, QString> types{{SshKeyAlgorithm::ed25519, "ssh-ed25519 "},
                                             {SshKeyAlgorithm::rsa, "ssh-rsa "},
                                             {SshKeyAlgorithm::ecdsa, "ecdsa-sha2-nistp256 "}};
  for (const SshKeyItemPtr& key : fakeKeys(now)) {
    EXPECT_TRUE(key->publicKey().startsWith(types[key->algorithm()])) << key->publicKey().toStdString();
    EXPECT_TRUE(key->fingerprintSha256().startsWith("SHA256:"));
    // Size and line count together pin the shape of the canned private keys: six line breaks
    // within 289 characters, the same for each algorithm.
    EXPECT_EQ(key->privateKey().size(), 289);
    EXPECT_EQ(key->privateKey().count('\n'), 6);
  }
  // The persistent shells carry the real engine's prefix.
  for (const LogEntry& entry : fakeLogEntries(now)) {
    // An entry without a detail passes as empty text. The message may dereference the detail
    // because it is evaluated only on a failure, which needs a detail that contains the prefix.
    EXPECT_FALSE(entry.detail.value_or("").contains("ub-")) << entry.detail->toStdString();
  }
}

// Spaces around the address and its case are ignored, but the password is taken literally: one
// trailing space or one capital is enough to refuse it.
TEST(DemoMode, MatchesTheDemoAddressInAnyCaseButThePasswordExactly) {
  struct Case {
    QString email;
    QString password;
    bool matches;
  };
  const QString address = DemoMode::email();
  for (const Case& c :
       {Case{address, "vesk", true}, Case{"  " + address.toUpper() + " ", "vesk", true}, Case{address, "vesk ", false},
        Case{address, "Vesk", false}, Case{"other@example.com", "vesk", false}}) {
    EXPECT_EQ(DemoMode::matches(c.email, c.password), c.matches)
        << c.email.toStdString() << " / " << c.password.toStdString();
  }
  // example.com is reserved for documentation, so the demo address cannot be somebody's mailbox.
  EXPECT_TRUE(address.endsWith("example.com"));
}

TEST(DemoMode, TheShippedEngineDropsTheTestOnlyHostsAndKeepsOnlyConnectionsInItsLog) {
  ManualClock clock;
  const std::unique_ptr<FakeEngine> engine = DemoMode::engine(clock);
  const QList<HostItemPtr> hosts = engine->vault().allOf<HostItem>();
  EXPECT_EQ(hosts.size(), 25);
  QStringList labels;
  for (const HostItemPtr& host : hosts) labels << host->label();
  EXPECT_FALSE(labels.contains("legacy-fra-02"));
  EXPECT_TRUE(labels.contains("macbook"));
  EXPECT_TRUE(engine->account().isSignedIn());
  const QList<LogEntry> log = engine->log().recent();
  ASSERT_FALSE(log.isEmpty());
  // Needs the non-empty check above, as first() on an empty list is not allowed.
  EXPECT_EQ(log.first().detail, QString("tmux vo-d3q3v5t1f5m7"));
  for (int i = 0; i < log.size(); ++i) {
    EXPECT_TRUE(QStringList({"connected", "reconnected", "host_key_added"}).contains(log[i].event));
    if (i > 0) {
      // Equal times are accepted; only an entry older than the one after it breaks the order.
      EXPECT_GE(log[i - 1].at, log[i].at) << "newest first";
    }
  }
}

TEST(FakeConnectionLog, RecentGivesTheNewestFiveHundred) {
  ManualClock clock;
  FakeConnectionLog log(clock);
  // The filter refuses everything, which empties the canned entries. It applies to what is there
  // at that moment: the entries added next are kept.
  log.keepOnly([](const LogEntry&) { return false; });
  for (int i = 0; i < 600; ++i) log.add({.endpoint = QString::number(i), .event = "connected"});
  const QList<LogEntry> recent = log.recent();
  // Of the entries 0 to 599 the newest 500 are 599 down to 100, since 600 - 500 = 100 are left out
  // at the old end.
  ASSERT_EQ(recent.size(), 500);
  EXPECT_EQ(recent.first().endpoint, "599");
  EXPECT_EQ(recent.last().endpoint, "100");
}

TEST(FakeVaultRepository, FailsAsTheRealVaultDoesAndAcceptsOnlyTheIssuedRecoveryKey) {
  ManualClock clock;
  FakeVaultRepository vault(clock);
  // A new fake starts locked, and a wrong password leaves it so.
  EXPECT_THROW(ticking(clock, vault.unlock("nope")), VaultException);
  EXPECT_EQ(vault.status().value(), VaultStatus::locked);
  // Reads on a locked vault answer with nothing, an empty list or null, while a write throws.
  // Screens may therefore read without asking for the status first.
  EXPECT_TRUE(vault.all().isEmpty());
  EXPECT_EQ(vault.settings(), nullptr);
  EXPECT_THROW(ticking(clock, vault.remove("h-nas")), VaultException);
  ticking(clock, vault.unlock(FakeVaultRepository::kMasterPassword));
  EXPECT_EQ(vault.status().value(), VaultStatus::unlocked);

  // Any well-formed key opens while none was issued; afterwards only the issued one, however typed.
  const QString other = formatRecoveryKey(newRecoveryKey());
  ticking(clock, vault.lock());
  // This key was made on the spot and is unknown to the vault. It is accepted here only because
  // rotateRecoveryKey has not been called yet; the same key is refused after the rotation below.
  ticking(clock, vault.unlockWithRecoveryKey(other));
  const QString issued = ticking(clock, vault.rotateRecoveryKey());
  ticking(clock, vault.lock());
  EXPECT_THROW(ticking(clock, vault.unlockWithRecoveryKey(other)), VaultException);
  // The key is typed in lower case, with spaces for hyphens and the letter l for the digit 1. All
  // three have to be undone before the comparison.
  ticking(clock, vault.unlockWithRecoveryKey(issued.toLower().replace('-', ' ').replace('1', 'l')));
  EXPECT_EQ(vault.status().value(), VaultStatus::unlocked);

  // Its own export is refused with a wrong passphrase and counted, not merged, otherwise.
  const QByteArray exported = ticking(clock, vault.exportEncrypted("pw"));
  const int before = vault.all().size();
  // The import reports 12 items but adds none, so the vault's size stays as it was before.
  EXPECT_EQ(ticking(clock, vault.importEncrypted(exported, "pw")), 12);
  EXPECT_EQ(vault.all().size(), before);
  EXPECT_THROW(ticking(clock, vault.importEncrypted(exported, "flunk")), VaultException);
  // Bytes that are no export at all raise the same exception type as a wrong passphrase.
  EXPECT_THROW(ticking(clock, vault.importEncrypted("not json", "pw")), VaultException);
}

// The cases run in order on one vault. A wildcard block is no host, so it counts 0 and leaves the
// revision alone, while the last case counts web-1 again although the second already brought it
// in.
TEST(FakeVaultRepository, ImportsSshConfigBlocksByAliasAndExportsWithTheIdentitysUser) {
  ManualClock clock;
  FakeVaultRepository vault(clock);
  struct Case {
    QString text;
    int count;
    bool revisionMoves;
  };
  for (const Case& c : {Case{"Host *\n  HostName 10.0.0.1\n", 0, false},
                        Case{"# web\nHost web-1\n  HostName 10.0.0.2\n  Port abc\n  User me\n", 1, true},
                        Case{"Host web-1\nHost db.2\n", 2, true}}) {
    // Taken anew for each case, so that only this import's effect on the revision is measured.
    const qint64 revision = vault.revision().value();
    EXPECT_EQ(ticking(clock, vault.importSshConfig(c.text)), c.count) << c.text.toStdString();
    EXPECT_EQ(vault.revision().value() != revision, c.revisionMoves);
  }
  // Qualifying the name makes the lookup of byId start in the base class, where the typed template
  // is found.
  const auto web = vault.VaultRepository::byId<HostItem>("h-import-web-1");
  ASSERT_NE(web, nullptr);
  // "Port abc" is no number and the later block names no port, so the default 22 must stand.
  EXPECT_EQ(web->port(), 22);
  // The id comes from the alias with its dot turned into a hyphen: db.2 becomes h-import-db-2.
  EXPECT_NE(vault.VaultRepository::byId<HostItem>("h-import-db-2"), nullptr);
  const QString config = vault.exportSshConfig().text;
  // A port other than 22 gets its own line, as 2222 does here; the second host's block goes
  // straight from the address to the user.
  EXPECT_TRUE(config.contains("Host edge-par-01\n    HostName 192.0.2.10\n    Port 2222\n    User ops\n\n"));
  EXPECT_TRUE(config.contains("Host edge-ams-01\n    HostName 198.51.100.7\n    User ops\n\n"));
}

// The order of the checks shows in the codes: a wrong password is reported even with the right
// code, a right password without a code asks for one, and only then can the code itself be wrong.
TEST(FakeAccountService, SignsInWithTheMasterPasswordAndTheFixedCodeAndLeavesTheVaultWhenWiped) {
  ManualClock clock;
  FakeVaultRepository vault(clock);
  FakeAccountService account(vault, DemoMode::email());
  struct Case {
    QString password;
    std::optional<QString> totp;
    QString code;
  };
  for (const Case& c :
       {Case{"wrong", "804917", "invalid_credentials"}, Case{"quorindal-tst", std::nullopt, "totp_required"},
        Case{"quorindal-tst", "123456", "totp_invalid"}}) {
    try {
      ticking(clock, account.signIn("x@example.com", c.password, c.totp));
      // Reached only if the sign-in did not throw. It records a failure without ending the test,
      // so the remaining cases still run.
      ADD_FAILURE() << "signed in with " << c.password.toStdString();
    } catch (const AccountException& error) {
      EXPECT_EQ(error.code(), c.code);
    }
    EXPECT_EQ(account.status().value(), AccountStatus::signedOut);
  }
  // The wipe leaves no vault at all, not a locked one. Signing in afterwards brings the canned
  // vault back, unlocked and with its 25 hosts.
  ticking(clock, account.wipeDeviceData());
  EXPECT_EQ(vault.status().value(), VaultStatus::uninitialized);
  ticking(clock, account.signIn("x@example.com", "quorindal-tst", QString("804917")));
  EXPECT_EQ(account.status().value(), AccountStatus::signedIn);
  EXPECT_EQ(vault.status().value(), VaultStatus::unlocked);
  EXPECT_EQ(vault.allOf<HostItem>().size(), 25);
  EXPECT_EQ(ticking(clock, account.devices()).size(), 4);
  EXPECT_THROW(ticking(clock, account.deleteAccount("wrong")), AccountException);
  // A refused deletion must not end the session.
  EXPECT_TRUE(account.isSignedIn());
}

// The members depend on each other in the order they are declared: the engine runs on the clock,
// and manager refers to an object the engine owns.
struct SessionsFixture : ::testing::Test {
  ManualClock clock;
  std::unique_ptr<FakeEngine> engine = DemoMode::engine(clock);
  FakeSessionManager& manager = engine->sessions();

  // Returns while the session is still connecting; a test that needs a shell advances the clock by
  // 900 ms itself. The result is null if the manager hands out another session type.
  std::shared_ptr<FakeTerminalSession> open(const QString& hostId) {
    TerminalSessionPtr session = ticking(clock, manager.openHost(hostId));
    return std::dynamic_pointer_cast<FakeTerminalSession>(session);
  }
  // Running the event loop after sending lets queued output reach the transcript before the test
  // reads it.
  void type(TerminalSession& session, const QString& text) {
    session.sendText(text);
    QCoreApplication::processEvents();
  }
  // Adds the comparison as 0 or 1. It counts within recent(), which gives at most the newest 500
  // entries.
  int logCount(const QString& event) const {
    int n = 0;
    for (const LogEntry& entry : engine->log().recent()) n += entry.event == event;
    return n;
  }
};

// The connect time is checked at its edge: after 899 ms the session is still connecting, one more
// millisecond makes 900 and connects it.
TEST_F(SessionsFixture, AHostConnectsAfterNineHundredMillisecondsAndAnswersUntilExit) {
  const auto session = open("h-edge-par-01");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->id(), "fs-1");
  type(*session, "ls\r");
  EXPECT_TRUE(plain(session->transcript()).isEmpty()) << "nothing answers while connecting";
  clock.advance(899ms);
  EXPECT_EQ(session->state(), LinkState::connecting);
  clock.advance(1ms);
  EXPECT_EQ(session->state(), LinkState::connected);
  // The transcript has to end at the prompt, which also shows that the "ls" typed while connecting
  // was dropped and not answered later.
  EXPECT_TRUE(
      plain(session->transcript())
          .endsWith("quorindal: tmux -L quorindal new-session -A -D -s vo-d3q3v5t1f5m7\r\nops@edge-par-01:~$ "));
  type(*session, "ls\r");
  EXPECT_TRUE(plain(session->transcript())
                  .contains("ls\r\nbackups   compose.yaml  logs   releases   current -> releases/2026-09-19-1\r\n"));
  // The backspace takes the x away, so the command that runs is "vim", and the reply names it that
  // way.
  type(*session, "vimx\b\r");
  EXPECT_TRUE(plain(session->transcript()).contains("-bash: vim: command not found\r\n"));
  const int disconnected = logCount("disconnected");
  type(*session, "exit\r");
  EXPECT_EQ(session->state(), LinkState::closed);
  EXPECT_TRUE(manager.sessions().value().isEmpty());
  // The count from before the exit is compared, not zero: leaving the shell by "exit" adds no
  // "disconnected" entry.
  EXPECT_EQ(logCount("disconnected"), disconnected);
}

// The decider stands in for the user's answer. Accepting stores the key as a known host, which is
// why the second open of the same host does not ask again.
TEST_F(SessionsFixture, ANewHostKeyIsAskedOnceAndAcceptingPinsItAndLogsIt) {
  QList<HostKeyPrompt> asked;
  manager.setHostKeyDecider([&](HostKeyPrompt prompt) -> QCoro::Task<bool> {
    asked << prompt;
    co_return true;
  });
  // Counted before the open, because the canned vault already holds known hosts.
  const int pins = engine->vault().allOf<KnownHostItem>().size();
  open("h-lab-gpu-01");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].fingerprint.startsWith("SHA256:NeWh0sT"));
  EXPECT_TRUE(asked[0].isNewKey());
  EXPECT_EQ(engine->vault().allOf<KnownHostItem>().size(), pins + 1);
  EXPECT_EQ(logCount("host_key_added"), 1 + 1) << "the canned entry and the new one";
  open("h-lab-gpu-01");
  EXPECT_EQ(asked.size(), 1) << "a pinned key is not asked again";

  // Replaces the accepting decider before a host with an unknown key is opened. A refusal makes
  // openHost throw instead of returning a session.
  manager.setHostKeyDecider([](HostKeyPrompt) -> QCoro::Task<bool> { co_return false; });
  EXPECT_THROW(ticking(clock, manager.openHost("h-lab-build")), AccountException);
}

TEST_F(SessionsFixture, ClosingATmuxSessionKeepsItAsThisComputersDetachedRecord) {
  const auto session = open("h-edge-par-02");
  // Completes the 900 ms connect, so that closing meets a running tmux shell that can be kept.
  clock.advance(900ms);
  ticking(clock, session->close());
  EXPECT_TRUE(manager.sessions().value().isEmpty());
  LiveSessionItemPtr kept;
  // The vault may hold records of other hosts, so the one for this host is searched for; kept
  // stays null if there is none.
  for (const LiveSessionItemPtr& record : engine->vault().allOf<LiveSessionItem>()) {
    if (record->hostId() == "h-edge-par-02") kept = record;
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->deviceName(), "MacBook Pro");
  EXPECT_TRUE(kept->detachedAt().has_value());
  EXPECT_EQ(engine->log().recent().first().detail, QString("kept"));

  // Taking it over again names the record's shell: the hand-off lists leave it out while open.
  const TerminalSessionPtr again = ticking(clock, manager.openLiveSession(kept->id()));
  // The reopened session carries the same shell id as the record, which links the two.
  EXPECT_EQ(again->persistentSessionId(), kept->sessionId());
  // Ending the shell also removes its record from the vault, as the next check shows.
  EXPECT_EQ(ticking(clock, manager.terminateKeptSession(kept->id())), KeptTerminateOutcome::killed);
  EXPECT_EQ(engine->vault().VaultRepository::byId<LiveSessionItem>(kept->id()), nullptr);
}

TEST_F(SessionsFixture, ANetworkChangeReconnectsAnOfflineSessionInFourAndAHalfSeconds) {
  const auto session = open("h-db-par-01");
  clock.advance(900ms);
  session->simulateReconnect();
  QList<int> attempts;
  // The listener is attached after simulateReconnect, so whatever that call announced itself is
  // not in the list. It notes changes only while reconnecting, which leaves out the final one to
  // connected.
  QObject::connect(session.get(), &TerminalSession::linkChanged, [&] {
    if (session->state() == LinkState::reconnecting) attempts << session->link().attempt;
  });
  // The edge of the reconnect: 4499 ms is still too early, and one more millisecond makes the 4.5
  // seconds.
  clock.advance(4499ms);
  EXPECT_EQ(session->state(), LinkState::reconnecting);
  clock.advance(1ms);
  EXPECT_EQ(session->state(), LinkState::connected);
  EXPECT_EQ(attempts, (QList<int>{2, 3}));
  EXPECT_EQ(engine->log().recent().first().event, "reconnected");
  EXPECT_EQ(engine->log().recent().first().detail, QString("tentative 4"));
}

// Two file services and the server behind them are fetched for one session. All three must show
// the same files, since the application may open several for one shell.
TEST_F(SessionsFixture, TheFileServerOfADeploySessionHoldsTheShopAndTakesAnUpload) {
  const auto session = open("h-app-par-01");
  clock.advance(900ms);
  const std::shared_ptr<FilesService> files = engine->services()->sftpFactory(*session);
  const std::shared_ptr<FilesService> second = engine->services()->sftpFactory(*session);
  EXPECT_EQ(ticking(clock, files->resolveInitialPath()), "/home/deploy");
  const std::shared_ptr<MemorySftpBrowser> server = fakeSftpServer(*session, clock);
  const std::optional<SftpEntry> current = ticking(clock, server->stat("/home/deploy/current", false));
  ASSERT_TRUE(current.has_value());
  // The link's target is given as stored, relative to the link's folder, and not resolved to a
  // full path.
  EXPECT_EQ(ticking(clock, server->readLink("/home/deploy/current")), "releases/2026-09-19-1");
  const QByteArray log = ticking(clock, server->download("/home/deploy/logs/access.log", {}, std::nullopt));
  // 199 line breaks with none at the end make 200 lines.
  EXPECT_EQ(log.count('\n'), 199);
  EXPECT_FALSE(log.endsWith('\n'));
  EXPECT_EQ(ticking(clock, server->download("/home/deploy/notes.txt", {}, std::nullopt)).size(), 58);

  // A folder made through one service shows through the other.
  ticking(clock, files->mkdir("/home/deploy/made"));
  bool listed = false;
  // The flag gathers over the whole listing, so the position of the new folder does not matter.
  for (const FileItem& item : ticking(clock, second->list("/home/deploy"))) listed |= item.name == "made";
  EXPECT_TRUE(listed);

  FakeLocalFiles local;
  const QList<LocalPickedFile> picked = ticking(clock, local.pick());
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0].name, "dump-local.sql.gz");
  QFile file(picked[0].path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_EQ(bytes.size(), 2048);
  // The bytes count upwards and start over after 253 values: index 252 holds 252 and index 253
  // holds 0. The cast is needed because a QByteArray element is a char, which may be signed.
  EXPECT_EQ(bytes[253], 0);
  EXPECT_EQ(bytes[252], char(252));
}

TEST_F(SessionsFixture, InstallingAKeyTwiceOnAHostFindsItThereTheSecondTime) {
  const auto session = open("h-db-par-01");
  KeyInstaller& installer = *engine->services()->keyInstaller;
  const SshKeyItemPtr key = engine->vault().VaultRepository::byId<SshKeyItem>("key-main");
  ASSERT_NE(key, nullptr);
  // Without a connection the installer reports a failed outcome rather than throwing, and a later
  // try on the same session can still succeed.
  EXPECT_EQ(ticking(clock, installer.install(*key, *session)).outcome, KeyInstallOutcome::failed) << "still connecting";
  clock.advance(900ms);
  EXPECT_EQ(ticking(clock, installer.install(*key, *session)).outcome, KeyInstallOutcome::installed);
  // A second session to the same host: the key has to be found by host, not by the session that
  // installed it.
  const auto other = open("h-db-par-01");
  clock.advance(900ms);
  EXPECT_EQ(ticking(clock, installer.install(*key, *other)).outcome, KeyInstallOutcome::alreadyPresent);
  // Exactly one line in the first transcript shows that the failed try typed nothing; the second
  // session's transcript has none, because the key was already there.
  EXPECT_EQ(plain(session->transcript()).count("quorindal: ssh-ed25519 SULEU7IslE5o... >> ~/.ssh/authorized_keys"), 1);
  EXPECT_FALSE(plain(other->transcript()).contains("authorized_keys"));
}

TEST(FakeAccountCapabilities, TheSecondFactorConfirmsWithTheDemoCodeAndTheConnectorShowsClaude) {
  ManualClock clock;
  const std::unique_ptr<FakeEngine> engine = DemoMode::engine(clock);
  TotpActions& totp = *engine->services()->totp;
  try {
    // Confirming before enable has been called is refused even with the right code, as there is no
    // enrolment to confirm.
    ticking(clock, totp.confirm("804917"));
    ADD_FAILURE() << "confirmed without an enrolment";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "validation_failed");
  }
  // A wrong master password comes back as a VaultException, while a wrong code below is an
  // AccountException; callers have to expect both.
  EXPECT_THROW(ticking(clock, totp.enable("wrong")), VaultException);
  const TotpEnrolment enrolment = ticking(clock, totp.enable("quorindal-tst"));
  EXPECT_TRUE(enrolment.otpauthUrl.startsWith("otpauth://totp/Quorindal:"));
  // A wrong code leaves the enrolment open, so the right one is still accepted on the next line.
  EXPECT_THROW(ticking(clock, totp.confirm("000000")), AccountException);
  EXPECT_EQ(ticking(clock, totp.confirm("804917")).size(), 10);
  EXPECT_TRUE(ticking(clock, totp.isEnabled()));

  McpRelayActions& relay = *engine->services()->mcpRelay;
  const QList<McpGrantInfo> grants = ticking(clock, relay.grants());
  ASSERT_EQ(grants.size(), 1);
  EXPECT_EQ(grants[0].clientName, "Claude");
  // Spaces around the code, its hyphen and lower case are ignored. The next line has the same code
  // with a different last letter, which is refused.
  EXPECT_EQ(ticking(clock, relay.lookupAuthorization(" t3hw-9rbn ")).id, "auth-1");
  EXPECT_THROW(ticking(clock, relay.lookupAuthorization("T3HW9RBX")), AccountException);
  // All grants are removed first, so the grant found afterwards must come from the approval.
  ticking(clock, relay.revokeAllGrants());
  ticking(clock, relay.approveAuthorization("auth-1"));
  EXPECT_EQ(ticking(clock, relay.grants()).first().id, "grant-1");
}

// Only the first word chooses the answer, and it must match whole: "/bin/ls" is unknown, and
// whatever follows "sudo" gets the same package output. A blank line gives nothing, whereas "echo"
// alone still gives a line break.
TEST(DemoTerminalTexts, AnswersByTheFirstWordOnly) {
  struct Case {
    QString line;
    QString output;
  };
  for (const Case& c :
       {Case{"   ", ""}, Case{"  whoami  ", "ops\r\n"}, Case{"echo \"hi there\"", "hi there\r\n"}, Case{"echo", "\r\n"},
        Case{"clear", "\x1b[2J\x1b[H"}, Case{"/bin/ls", "-bash: /bin/ls: command not found\r\n"},
        Case{"sudo rm -rf /",
             "Hit:1 http://archive.ubuntu.com/ubuntu noble InRelease\r\nReading package lists... Done\r\n"
             "Building dependency tree... Done\r\n3 packages can be upgraded. Run 'apt list --upgradable' to see "
             "them.\r\n"}}) {
    // User and host are passed in because some answers contain them: "whoami" gives back the user.
    EXPECT_EQ(fakeCommandOutput(c.line, "ops", "edge-par-01"), c.output) << c.line.toStdString();
  }
  EXPECT_EQ(fakeLoginBanner("ops", "h", std::nullopt).size(), 13);
  EXPECT_EQ(fakeLoginBanner("ops", "h", QString("screen")).size(), 14);
  // Naming a multiplexer adds one entry, 14 instead of 13. Index 12, the last but one, holds the
  // command that attaches to the shell.
  EXPECT_TRUE(plain(fakeLoginBanner("ops", "h", QString("screen"))[12]).contains("screen -xRR vo-d3q3v5t1f5m7"));
  EXPECT_EQ(fakeHandoffScrollback("deploy", "app-par-01").size(), 16);
}

}  // namespace
}  // namespace quorindal::demo
