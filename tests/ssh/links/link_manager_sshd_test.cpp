// Session links end to end: a session on host A links target B (two real sshd servers), and A's
// account then reaches B with `ssh <alias>` through a throwaway key or the session's own agent,
// until the link is revoked, expires or its session closes.
#include "ssh/links/link_manager_impl.h"

#include "ssh/links/link_agent.h"
#include "ssh/manager/session_manager_fixture.h"
#include "ssh/session/resilient_session.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "support/fault_proxy.h"
#include "support/test_ssh_server.h"
#include "vault/known_host_item.h"
#include "vault/settings_item.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimer>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

QCoro::Task<bool> linkAnswer(bool yes) { co_return yes; }

// Whether any process of this machine has `text` in its command line.
bool anyCommandLineHolds(const QByteArray& text) {
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile cmdline("/proc/" + pid + "/cmdline");
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text)) return true;
  }
  return false;
}

class LinkManagerSshdTest : public SessionManagerTest {
 protected:
  LinkManagerSshdTest() : LinkManagerSshdTest(TestSshServer::Options{}) {}
  explicit LinkManagerSshdTest(const TestSshServer::Options& hostOptions) : hostA(hostOptions) {
    clock.set(QDateTime::currentDateTimeUtc());  // key lines expire by the real clock
    rebuild([this](SessionManagerImpl::Services& services) {
      services.connectTimeout = 10s;
      services.linkManager = [this](LinkHosts& hosts) {
        auto made = std::make_unique<LinkManagerImpl>(
            hosts, LinkManagerImpl::Services{.connector = &connector, .log = log.get(), .clock = &clock});
        linker = made.get();
        return made;
      };
    });
  }

  // The sessions close (and revoke) while both servers still run.
  ~LinkManagerSshdTest() override {
    if (manager) runTask(manager->closeAll(), 90s);
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  QString vaultHost(const TestSshServer& server, const QString& label, std::optional<QString> keyId = std::nullopt) {
    const QString id = VaultIds::random();
    HostItem::Fields fields{.label = label, .address = server.host(), .port = server.port(), .username = server.user()};
    if (keyId) {
      fields.sshKeyId = keyId;
    } else {
      fields.password = server.password();
    }
    put(std::make_shared<const HostItem>(id, now(), std::move(fields)));
    pin(server, server.port());
    return id;
  }
  void pin(const TestSshServer& server, int port) {
    put(std::make_shared<const KnownHostItem>(VaultIds::random(), now(),
                                              KnownHostItem::Fields{.address = server.host(),
                                                                    .port = port,
                                                                    .keyType = "ssh-ed25519",
                                                                    .fingerprintSha256 = server.hostKeyFingerprint(),
                                                                    .firstSeenAt = now()}));
  }
  // A vault key that B accepts, for agent links.
  QString keyOnB() {
    const SshKeyItemPtr key = makeVaultKey(keys, "deploy key");
    put(key);
    targetB.authorizeKey(key->publicKey());
    return key->id();
  }
  void confirmSignatures(bool confirm) {
    SettingsItem::Fields settings;
    settings.linksAgentConfirm = confirm;
    put(std::make_shared<const SettingsItem>(VaultIds::kSettingsId, now(), settings));
  }

  std::shared_ptr<ResilientSession> openOn(const QString& hostId) {
    const TerminalSessionPtr session = runTask(manager->openHost(hostId));
    EXPECT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, 20s))
        << session->link().reason.value_or("").toStdString();
    return std::dynamic_pointer_cast<ResilientSession>(session);
  }
  SessionLink link(ResilientSession& session, QList<LinkTargetRequest> requests, Ms duration = 8h) {
    return runTask(linker->link(session, std::move(requests), duration), 40s);
  }
  // `ssh <alias> true` on A, over the session's own connection.
  int sshFromA(ResilientSession& session, const QString& alias) {
    const SshExecResult result =
        runTask(session.exec("ssh -o BatchMode=yes -o ConnectTimeout=5 " + alias + " true", std::nullopt, 30s), 40s);
    lastError = result.stderr;
    return result.exitCode.value_or(-1);
  }
  QStringList linkLinesOnB() const {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(targetB.readHomeFile(".ssh/authorized_keys")).split('\n')) {
      if (line.contains("quorindal-link:")) lines << line;
    }
    return lines;
  }

  TestSshServer hostA;
  TestSshServer targetB;
  QTemporaryDir keys;
  LinkManagerImpl* linker = nullptr;
  QString lastError;
};

TEST_F(LinkManagerSshdTest, AThrowawayKeyReachesTheTargetPinnedAndNeverShowsOnACommandLine) {
  const QString a = vaultHost(hostA, "Host A");
  const QString b = vaultHost(targetB, "Target B");
  const auto session = openOn(a);
  ASSERT_TRUE(session);
  EXPECT_EQ(linker->planFor(b), (LinkTargetPlan{"target-b", LinkMechanism::ephemeralKey, std::nullopt}));

  // Watch every command line of this machine while the link is set up.
  bool keyOnACommandLine = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { keyOnACommandLine |= anyCommandLineHolds("PRIVATE KEY"); });
  watch.start(2);
  const SessionLink made = link(*session, {{"b", b}});
  watch.stop();
  EXPECT_FALSE(keyOnACommandLine);

  ASSERT_EQ(made.state, SessionLinkState::active) << made.toString().toStdString();
  EXPECT_EQ(made.targets.first().mechanism, LinkMechanism::ephemeralKey);
  // B lists its keys outside /etc/ssh: the key the pinned connection saw is written instead,
  // and checked strictly.
  EXPECT_TRUE(made.targets.first().hostKeyKnown);
  const QStringList onB = linkLinesOnB();
  ASSERT_EQ(onB.size(), 1);
  for (const QString part : {"expiry-time=", "restrict", "pty", "quorindal-link:"})
    EXPECT_TRUE(onB.first().contains(part));
  EXPECT_TRUE(onB.first().endsWith("quorindal-link:" + made.id));
  const QString config = QString::fromUtf8(
      hostA.runAsUser("cat ~/.ssh/config; cat $(sed -n 's/^Include \"\\(.*\\)\"$/\\1/p' ~/.ssh/config)").out);
  EXPECT_TRUE(config.contains("StrictHostKeyChecking yes")) << config.toStdString();
  EXPECT_EQ(session->links().size(), 1);
  EXPECT_EQ(logged("link_created"), QStringList({"link_created: b:ephemeralKey"}));

  EXPECT_EQ(sshFromA(*session, "b"), 0) << lastError.toStdString();

  ASSERT_TRUE(runTask(linker->revoke(*session, made.id), 40s));
  EXPECT_EQ(linker->linksOf(*session).first().state, SessionLinkState::revoked);
  EXPECT_TRUE(linkLinesOnB().isEmpty());
  EXPECT_FALSE(hostA.readHomeFile(".ssh/config").contains("quorindal-link"));
  EXPECT_NE(sshFromA(*session, "b"), 0);
  // The finished link leaves the session's list a little later.
  clock.advance(13s);
  EXPECT_TRUE(session->links().isEmpty());
}

TEST_F(LinkManagerSshdTest, RevokingOneAliasKeepsTheOtherAndRevokingAllGivesTheFilesBackByteForByte) {
  const QString a = vaultHost(hostA, "Host A");
  const QString b = vaultHost(targetB, "Target B");
  const QByteArray ownConfig = "Host mine\n  User me";  // no final line feed
  hostA.writeHomeFile(".ssh/config", ownConfig, 0600);
  const QByteArray ownKeys = targetB.readHomeFile(".ssh/authorized_keys") +
                             "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBm1pSPCeY0bCkAyqCnw8qDPUYYtxYChGSa8ZXi4BKnd mine";
  targetB.writeHomeFile(".ssh/authorized_keys", ownKeys, 0600);
  const auto session = openOn(a);
  ASSERT_TRUE(session);

  const SessionLink made = link(*session, {{"b", b}, {"b2", b}, {"b", b}, {"Bad_Alias", b}});
  ASSERT_EQ(made.state, SessionLinkState::active) << made.toString().toStdString();
  EXPECT_EQ(made.targets[2].errorCode, "duplicate_alias");
  EXPECT_EQ(made.targets[3].errorCode, "duplicate_alias");
  EXPECT_EQ(made.activeAliases(), QStringList({"b", "b2"}));
  EXPECT_EQ(sshFromA(*session, "b2"), 0) << lastError.toStdString();

  const std::optional<SessionLink> one = runTask(linker->revoke(*session, made.id, "b"), 40s);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->state, SessionLinkState::active);
  EXPECT_NE(sshFromA(*session, "b"), 0);
  EXPECT_EQ(sshFromA(*session, "b2"), 0) << lastError.toStdString();
  EXPECT_EQ(logged("link_revoked"), QStringList({"link_revoked: b:revoked"}));

  const std::optional<SessionLink> all = runTask(linker->revoke(*session, made.id), 40s);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->state, SessionLinkState::revoked) << all->toString().toStdString();
  EXPECT_EQ(hostA.readHomeFile(".ssh/config"), ownConfig);
  EXPECT_EQ(targetB.readHomeFile(".ssh/authorized_keys"), ownKeys + "\n");
  EXPECT_EQ(runTask(linker->revoke(*session, "nosuchlink23")), std::nullopt);
}

TEST_F(LinkManagerSshdTest, RefusedTargetsFailTheLinkWithoutTouchingAHost) {
  const QString a = vaultHost(hostA, "Host A");
  const QString unpinned = VaultIds::random();
  put(std::make_shared<const HostItem>(
      unpinned, now(), HostItem::Fields{.label = "c", .address = "127.0.0.1", .port = 1, .username = "x"}));
  const auto session = openOn(a);
  ASSERT_TRUE(session);
  const SessionLink failed = link(*session, {{"c", unpinned}, {"gone", "no-such-host"}});
  EXPECT_EQ(failed.state, SessionLinkState::failed);
  EXPECT_EQ(failed.errorCode, "no_target");
  EXPECT_EQ(failed.targets[0].errorCode, "target_not_verified");
  EXPECT_EQ(failed.targets[1].errorCode, "unknown_host");
  EXPECT_TRUE(hostA.readHomeFile(".ssh/config").isEmpty());
  EXPECT_EQ(session->links().size(), 1);
  clock.advance(13s);
  EXPECT_TRUE(session->links().isEmpty());
}

TEST_F(LinkManagerSshdTest, TheAgentSignsOnlyWithConsentAndOnlyUntilTheLinkExpires) {
  const QString a = vaultHost(hostA, "Host A");
  const QString b = vaultHost(targetB, "Target B", keyOnB());
  confirmSignatures(true);
  QList<AgentSignPrompt> prompts;
  bool allow = true;
  linker->setSignDecider([&](AgentSignPrompt prompt) {
    prompts << prompt;
    return linkAnswer(allow);
  });
  const auto session = openOn(a);
  ASSERT_TRUE(session);
  const SessionLink made = link(*session, {{"b", b}}, 1h);
  ASSERT_EQ(made.state, SessionLinkState::active) << made.toString().toStdString();
  EXPECT_EQ(made.targets.first().mechanism, LinkMechanism::agent);
  EXPECT_TRUE(linkLinesOnB().isEmpty());  // nothing installed on B

  EXPECT_EQ(sshFromA(*session, "b"), 0) << lastError.toStdString();
  ASSERT_FALSE(prompts.isEmpty());
  EXPECT_EQ(prompts.first().requester, "Host A");
  EXPECT_EQ(prompts.first().target, "b");
  EXPECT_EQ(prompts.first().keyName, "deploy key");
  allow = false;
  EXPECT_NE(sshFromA(*session, "b"), 0);

  // Past its time the link lends no key any more, yet stays listed until revoked.
  allow = true;
  clock.advance(1h + 1s);
  EXPECT_EQ(session->linkAgent()->exposedCount(), 0);
  EXPECT_NE(sshFromA(*session, "b"), 0);
  EXPECT_EQ(session->links().first()->state, SessionLinkState::active);
}

TEST_F(LinkManagerSshdTest, TwoSessionsOnOneAccountUseTheirOwnAgents) {
  const QString a = vaultHost(hostA, "Host A");
  const QString b = vaultHost(targetB, "Target B", keyOnB());
  const auto first = openOn(a);
  const auto second = openOn(a);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(link(*first, {{"b1", b}}).state, SessionLinkState::active);
  ASSERT_EQ(link(*second, {{"b2", b}}).state, SessionLinkState::active);
  EXPECT_EQ(sshFromA(*first, "b1"), 0) << lastError.toStdString();

  // The session that linked last goes; the other keeps its own agent.
  runTask(second->close(), 60s);
  EXPECT_EQ(sshFromA(*first, "b1"), 0) << lastError.toStdString();
}

TEST_F(LinkManagerSshdTest, AnAgentLinkWorksAgainAfterTheConnectionIsCut) {
  FaultProxy proxy(hostA.host(), hostA.port());
  const QString a = VaultIds::random();
  put(std::make_shared<const HostItem>(a, now(),
                                       HostItem::Fields{.label = "Host A",
                                                        .address = proxy.host(),
                                                        .port = proxy.port(),
                                                        .username = hostA.user(),
                                                        .password = hostA.password()}));
  pin(hostA, proxy.port());
  const QString b = vaultHost(targetB, "Target B", keyOnB());
  const auto session = openOn(a);
  ASSERT_TRUE(session);
  ASSERT_EQ(link(*session, {{"b", b}}).state, SessionLinkState::active);
  EXPECT_EQ(sshFromA(*session, "b"), 0) << lastError.toStdString();

  proxy.dropConnections();
  ASSERT_TRUE(waitUntil([&] { return session->state() != LinkState::connected; }, 20s));
  ASSERT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, 40s));
  // The re-point runs right after the attach.
  EXPECT_TRUE(waitUntil([&] { return sshFromA(*session, "b") == 0; }, 20s)) << lastError.toStdString();
}

class LinkManagerTcshTest : public LinkManagerSshdTest {
 protected:
  LinkManagerTcshTest() : LinkManagerSshdTest(TestSshServer::Options{.tcshAccount = true}) {}
};

TEST_F(LinkManagerTcshTest, ASessionWhoseLoginShellIsTcshLinksToo) {
  const QString a = vaultHost(hostA, "Host A");
  const QString b = vaultHost(targetB, "Target B");
  const auto session = openOn(a);
  ASSERT_TRUE(session);
  const SessionLink made = link(*session, {{"b", b}});
  ASSERT_EQ(made.state, SessionLinkState::active) << made.toString().toStdString();
  EXPECT_EQ(sshFromA(*session, "b"), 0) << lastError.toStdString();
  ASSERT_TRUE(runTask(linker->revoke(*session, made.id), 40s));
  EXPECT_FALSE(hostA.readHomeFile(".ssh/config").contains("quorindal-link"));
}

}  // namespace
}  // namespace quorindal::test
