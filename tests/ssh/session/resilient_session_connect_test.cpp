// A session logging in to the sshd fixture: credentials, host-key pinning, fatal failures and
// the vault's part in reading credentials.
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include "ssh/terminal/terminal_model.h"
#include "support/fault_proxy.h"
#include "vault/known_host_item.h"
#include "vault/vault_exception.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Reads the vault's status on each call, so a call made after an unlock succeeds where an earlier
// one threw. The credentials come in by value because the coroutine keeps its own copy of its
// parameters, while the repository is only pointed to and must outlive the session.
QCoro::Task<SshCredentials> credentialsFromVault(const VaultRepository* vault, SshCredentials credentials) {
  if (vault->status().value() != VaultStatus::unlocked) throw VaultException(QStringLiteral("locked"));
  co_return credentials;
}

// The co_return is not reached, but it makes this function a coroutine. Without it the exception
// would leave the call itself instead of being carried by the task to whoever awaits it.
QCoro::Task<SshCredentials> removedHost() {
  throw VaultException(QStringLiteral("host_removed"), QStringLiteral("host removed"));
  co_return SshCredentials{};
}

using SessionConnect = ResilientSessionTest;

// Each case narrows what sshd accepts until one login method is left to prove. With
// PasswordAuthentication off, the same password has to go through keyboard-interactive; with both
// off, only the vault key can log in.
TEST_F(SessionConnect, PasswordKeyboardInteractiveAndAVaultKeyWithPassphraseEachLogIn) {
  QTemporaryDir keys;
  const SshKeyItemPtr key = makeVaultKey(keys, "laptop", QStringLiteral("key passphrase"));
  const struct {
    const char* name;
    QStringList sshdConfig;
    bool useKey;
  } cases[] = {
      {"password", {}, false},
      {"keyboard-interactive", {"PasswordAuthentication no"}, false},
      {"key with passphrase", {"PasswordAuthentication no", "KbdInteractiveAuthentication no"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSshServer sshd(TestSshServer::Options{c.sshdConfig});
    if (c.useKey) sshd.authorizeKey(key->publicKey());
    // Only one of the two is filled in, the password or the key, so a login cannot succeed by the
    // other.
    const SshCredentials credentials =
        c.useKey ? SshCredentials{std::nullopt, {key}} : SshCredentials{sshd.password(), {}};
    ResilientSession& session = open(specFor(sshd, SessionPersistence::none), credentials);
    ASSERT_TRUE(reaches(session, LinkState::connected)) << session.link().reason.value_or("").toStdString();
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.connectProgress().stage, ConnectStage::connected);
    EXPECT_TRUE(typeAndSee(session, "echo \"who=$(id -un)\"", "who=" + sshd.user()));
    // The sessions must go before this round's sshd does, since it is destroyed at the end of the
    // loop body.
    closeAll();
  }
  // The log is not cleared between rounds, so it holds one equal entry for each of the three
  // cases.
  EXPECT_EQ(logged("connected"), QStringList(3, "connected: none"));
}

TEST_F(SessionConnect, FirstConnectionAsksTheDeciderAndPinsTheKeyThatLaterSessionsTrust) {
  TestSshServer sshd;
  ResilientSession& first = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(first, LinkState::connected));
  // Asserted rather than expected, because the lines below read the first prompt and would run
  // past an empty list.
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts[0].address, sshd.host());
  EXPECT_EQ(prompts[0].port, sshd.port());
  EXPECT_EQ(prompts[0].keyType, "ssh-ed25519");
  EXPECT_EQ(prompts[0].fingerprint, sshd.hostKeyFingerprint());
  EXPECT_TRUE(prompts[0].isNewKey());
  settle();
  const auto pins = vault->allOf<KnownHostItem>();
  ASSERT_EQ(pins.size(), 1);
  EXPECT_EQ(pins[0]->address(), sshd.host());
  EXPECT_EQ(pins[0]->port(), sshd.port());
  EXPECT_EQ(pins[0]->fingerprintSha256(), sshd.hostKeyFingerprint());
  EXPECT_EQ(logged("host_key_added"), QStringList{"host_key_added: ssh-ed25519 " + sshd.hostKeyFingerprint()});

  trustNewKeys = false;  // a second prompt would now refuse
  ResilientSession& second = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  EXPECT_TRUE(reaches(second, LinkState::connected));
  // Still one prompt, the first session's: the second found the pinned key and did not ask.
  EXPECT_EQ(prompts.size(), 1);
}

TEST_F(SessionConnect, ARefusedNewKeyFailsTheSessionUntilTheUserTriesAgain) {
  TestSshServer sshd;
  trustNewKeys = false;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::failed));
  EXPECT_EQ(session.link().reason, "host_key_rejected");
  EXPECT_EQ(logged("host_key_blocked"),
            QStringList{"host_key_blocked: ssh-ed25519 " + sshd.hostKeyFingerprint() + " (rejected)"});
  EXPECT_EQ(logged("failed"), QStringList{"failed: host_key_rejected"});

  // The decider reads this flag when a prompt arrives, so changing it is enough for the session
  // that is already open.
  trustNewKeys = true;
  runTask(session.reconnectNow());
  EXPECT_TRUE(reaches(session, LinkState::connected));
  // The refusal pinned nothing, so the same key is asked about a second time.
  EXPECT_EQ(prompts.size(), 2);
}

// The host's first path goes through a proxy to one server; once that path is gone, the
// race lands on its second path, where another server answers with another key.
TEST_F(SessionConnect, AChangedKeyBlocksTheAutomaticRetryAndTheUsersReconnectAsksAgain) {
  TestSshServer original;
  // Another server with a key of its own, letting in the same user (the accounts share a password).
  TestSshServer impostor(TestSshServer::Options{{"AllowUsers " + original.user()}});
  // Held by pointer so that the reset further down destroys the proxy and its port stops
  // answering. The port was copied into the office path and can still be compared afterwards.
  auto proxy = std::make_unique<FaultProxy>(original.host(), original.port());
  SessionSpec spec = specFor(original, SessionPersistence::none);
  const HostPath office(QStringLiteral("office"), proxy->host(), proxy->port());
  const HostPath home(QStringLiteral("home"), impostor.host(), impostor.port());
  spec.paths = {office, home};
  ResilientSession& session = open(spec, SshCredentials{original.password(), {}});
  ASSERT_TRUE(reaches(session, LinkState::connected));
  // The office path has to win first. Otherwise the pin would hold the second server's key and
  // there would be no change to detect.
  ASSERT_EQ(session.link().forcedPath, office);
  ASSERT_EQ(prompts.size(), 1);

  proxy.reset();  // the office path stops answering
  ASSERT_TRUE(reaches(session, LinkState::failed, 30s));
  EXPECT_EQ(session.link().reason, "host_key_changed");
  EXPECT_EQ(session.link().forcedPath, home);
  EXPECT_EQ(prompts.size(), 1);  // an automatic retry never asks
  EXPECT_EQ(logged("host_key_blocked"), QStringList{"host_key_blocked: ssh-ed25519 " + impostor.hostKeyFingerprint() +
                                                    " (was " + original.hostKeyFingerprint() + ")"});
  EXPECT_EQ(logged("failed"), QStringList{"failed: host_key_changed"});

  runTask(session.reconnectNow());
  // The user's reconnect starts the count again at 1 instead of going on from the automatic retry.
  EXPECT_EQ(session.link().attempt, 1);
  ASSERT_TRUE(reaches(session, LinkState::connected));
  ASSERT_EQ(prompts.size(), 2);
  EXPECT_EQ(prompts[1].fingerprint, impostor.hostKeyFingerprint());
  // This prompt carries both keys, the offered one and the pinned one it would replace, which sets
  // it apart from a first-time prompt.
  EXPECT_EQ(prompts[1].previousFingerprint, original.hostKeyFingerprint());
  settle();
  const auto pins = vault->allOf<KnownHostItem>();
  ASSERT_EQ(pins.size(), 1);  // the pin is replaced in place
  // The new key came in over the home path, yet the pin keeps the office port: the host has one
  // pin under its first path, not one for each path.
  EXPECT_EQ(pins[0]->port(), office.port());
  EXPECT_EQ(pins[0]->fingerprintSha256(), impostor.hostKeyFingerprint());
}

// Runs a table of failures through one sshd and checks the link's reason, the log and the probe.
// The reason is derived from the failure: "relay not_confirmed" becomes "relay_not_confirmed",
// "relay token_expired: sign in" becomes "relay_session_expired", and close code 4429 becomes
// "relay_too_many". A refused password reads "auth_failed" for an ordinary host but
// "device_key_refused" for the user's own computer or through the relay.
TEST_F(SessionConnect, FatalFailuresStopInFailedAndOthersRetry) {
  // Each refused password costs sshd's failure delay; one method keeps it to one per case.
  TestSshServer sshd(TestSshServer::Options{{"KbdInteractiveAuthentication no"}});
  const QString relayAddress = QStringLiteral("relay:desk-7");
  // Relay dials are led to this same sshd, so the wrong password through the relay is refused by a
  // real login.
  dialer->setTarget(sshd.host(), sshd.port());
  const struct {
    const char* name;
    bool viaRelay;
    bool deviceHost;
    bool wrongPassword;
    std::optional<SshConnectException> dialFailure;
    std::optional<int> relayCloses;
    LinkState state;
    const char* reason;
    const char* failedLog;  // the "failed" entry, none when the session retries
  } cases[] = {
      {"wrong password", false, false, true, std::nullopt, std::nullopt, LinkState::failed, "auth_failed",
       "failed: auth_failed"},
      {"wrong password on one of the user's own computers", false, true, true, std::nullopt, std::nullopt,
       LinkState::failed, "device_key_refused", "failed: device_key_refused"},
      {"wrong password through the relay", true, false, true, std::nullopt, std::nullopt, LinkState::failed,
       "device_key_refused", "failed: device_key_refused"},
      {"presence refused", true, false, false,
       SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay not_confirmed")), std::nullopt,
       LinkState::failed, "relay_not_confirmed", "failed: relay_not_confirmed · relay not_confirmed"},
      {"account session expired", true, false, false,
       SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay token_expired: sign in")),
       std::nullopt, LinkState::failed, "relay_session_expired",
       "failed: relay_session_expired · relay token_expired: sign in"},
      {"relay busy", true, false, false, std::nullopt, 4429, LinkState::connecting, "relay_too_many", nullptr},
      {"relay network", true, false, false,
       SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay network")), std::nullopt,
       LinkState::connecting, "relay_network", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the exact list comparisons below see only this case's entries.
    runTask(log->clear());
    // Both are set in every round, with or without a value, so one case's failure cannot carry
    // over into the next.
    dialer->failWith = c.dialFailure;
    dialer->closeWith = c.relayCloses;
    SessionSpec spec = c.viaRelay ? specFor(relayAddress, 0, sshd.user(), SessionPersistence::none)
                                  : specFor(sshd, SessionPersistence::none);
    spec.deviceHost = c.deviceHost;
    const QString password = c.wrongPassword ? QStringLiteral("not the password") : sshd.password();
    ResilientSession& session = open(spec, SshCredentials{password, {}});
    // Waits for the reason and not the state, because a retrying case stays in connecting, the
    // state it was in before the failure.
    ASSERT_TRUE(eventually([&] { return session.link().reason == QString::fromLatin1(c.reason); }, 30s))
        << session.link().reason.value_or("").toStdString();
    EXPECT_EQ(session.state(), c.state);
    // A null failedLog marks the cases that retry. They must have a retry time and an
    // "attempt_failed" entry and no "failed" one; the fatal cases must have no retry planned.
    if (c.failedLog) {
      EXPECT_EQ(logged("failed"), QStringList{c.failedLog});
      EXPECT_EQ(session.link().nextRetryAt, std::nullopt);
    } else {
      EXPECT_TRUE(logged("failed").isEmpty());
      EXPECT_EQ(session.link().attempt, 1);
      EXPECT_TRUE(session.link().nextRetryAt.has_value());
      ASSERT_FALSE(logged("attempt_failed").isEmpty());
      EXPECT_TRUE(
          logged("attempt_failed").first().startsWith("attempt_failed: " + QString::fromLatin1(c.reason) + " · "));
    }
    // Each spec has a single path, so there is one probe, and it carries the same reason as the
    // link.
    ASSERT_EQ(session.connectProgress().probes.size(), 1);
    EXPECT_EQ(session.connectProgress().probes[0].state, PathProbeState::failed);
    EXPECT_EQ(session.connectProgress().probes[0].reason, QString::fromLatin1(c.reason));
    EXPECT_EQ(session.connectProgress().stage, ConnectStage::idle);
    closeAll();
  }
}

// A locked vault is a wait and not a failure: the session stays in connecting with the reason
// "vault_locked", logs no failed attempt, and goes on by itself after the unlock.
TEST_F(SessionConnect, ALockedVaultHoldsTheSessionUntilItIsUnlocked) {
  TestSshServer sshd;
  lockVault();
  const SshCredentials credentials = passwordOf(sshd);
  const VaultRepository* repository = vault.get();
  // Built by hand because open() takes fixed credentials, and this test needs a provider that can
  // refuse at first and succeed later.
  sessions.push_back(std::make_unique<ResilientSession>(
      [repository, credentials] { return credentialsFromVault(repository, credentials); }, environment(),
      specFor(sshd, SessionPersistence::none)));
  ResilientSession& session = *sessions.back();
  session.start();
  // Checked without waiting: the provider throws before it suspends, so the outcome is already
  // there when start returns.
  EXPECT_EQ(session.state(), LinkState::connecting);
  EXPECT_EQ(session.link().reason, "vault_locked");
  EXPECT_TRUE(logged("failed").isEmpty());
  EXPECT_TRUE(logged("attempt_failed").isEmpty());

  unlockVault();
  EXPECT_TRUE(reaches(session, LinkState::connected));
}

// Both this provider and the locked one throw a VaultException, and its name tells them apart:
// "locked" waits for an unlock, while "host_removed" ends in failed at once. No server is started,
// as the session stops before it dials.
TEST_F(SessionConnect, AHostDeletedFromTheVaultFailsInsteadOfWaitingForAnUnlock) {
  sessions.push_back(std::make_unique<ResilientSession>([] { return removedHost(); }, environment(),
                                                        specFor("127.0.0.1", 1, "nobody", SessionPersistence::none)));
  ResilientSession& session = *sessions.back();
  session.start();
  EXPECT_EQ(session.state(), LinkState::failed);
  EXPECT_EQ(session.link().reason, "host_removed");
  EXPECT_EQ(logged("failed"), QStringList{"failed: host_removed · host removed"});
}

}  // namespace
}  // namespace quorindal::test
