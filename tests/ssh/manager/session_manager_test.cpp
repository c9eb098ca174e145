// The session manager without a server: what it refuses, how it lists and hands out sessions,
// and what it gives every SSH session.
#include "ssh/manager/session_manager_fixture.h"

#include "core/invalid_argument_error.h"
#include "ssh/session/resilient_session.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <QObject>
#include <QPointer>

#include <gmock/gmock.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Adds item builders and a failure formatter to the shared fixture. The builders store an item
// stamped with the test clock and return its random id, so a test can look it up or name it in an
// expected message. failureOf runs a task to its end and flattens the exception into one string,
// so a single comparison covers the exception type, its code and its text.
class SessionManagerUnitTest : public SessionManagerTest {
 protected:
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  QString host(HostItem::Fields fields) {
    const QString id = VaultIds::random();
    // An empty address is filled in before the fields are moved into the item, so a test that only
    // cares about the label or the user name can leave it out.
    if (fields.address.isEmpty()) fields.address = "10.0.0.5";
    put(std::make_shared<const HostItem>(id, now(), std::move(fields)));
    return id;
  }

  // The host id is stored as given, with no check that such a host exists. Tests use this to make
  // a record whose host is missing.
  QString liveRecord(const QString& hostId) {
    const QString id = VaultIds::random();
    put(std::make_shared<const LiveSessionItem>(id, now(),
                                                LiveSessionItem::Fields{.hostId = hostId,
                                                                        .sessionId = "abcdefghijkl",
                                                                        .deviceId = "device-other",
                                                                        .startedAt = now(),
                                                                        .lastSeenAt = now()}));
    return id;
  }

  // "Type: code/name: message" of what the task threw.
  template <class T>
  QString failureOf(QCoro::Task<T> task) {
    // Only these four exception types become text. Another type passes through to the caller
    // instead of being reported as an expected refusal.
    try {
      runTask(std::move(task));
    } catch (const VaultException& error) {
      return "vault: " + error.code() + ": " + error.message();
    } catch (const InvalidArgumentError& error) {
      // The offending value is optional; when there is none, the message ends in "()".
      return "argument: " + error.name() + ": " + error.message() + " (" + error.value().value_or("") + ")";
    } catch (const CommandRunException& error) {
      return "command: " + error.code();
    } catch (const UnsupportedOperation& error) {
      return "unsupported: " + error.message();
    }
    // A task that unexpectedly succeeds yields this text, so the comparison fails with a readable
    // difference.
    return "no failure";
  }
};

TEST_F(SessionManagerUnitTest, RefusesWhatItCannotOpenOrReach) {
  // This host exists but has no user name, so opening it gets past the lookup and fails as
  // "corrupted", not as an unknown host.
  const QString nameless = host({.label = "nameless"});
  const QString orphanRecord = liveRecord(VaultIds::random());
  const QString gone = "11111111-1111-4111-8111-111111111111";
  EXPECT_EQ(failureOf(manager->openHost(gone)), "argument: hostId: unknown host (" + gone + ")");
  EXPECT_EQ(failureOf(manager->openHost(nameless)), "vault: corrupted: host has no username");
  EXPECT_EQ(failureOf(manager->openLiveSession(gone)), "argument: liveSessionId: unknown live session (" + gone + ")");
  // The record was given a random host id that was not kept, so it is read back here. The refusal
  // must name hostId, because the record itself was found and only its host is missing.
  const QString orphanHost = vault->byId<LiveSessionItem>(orphanRecord)->hostId();
  EXPECT_EQ(failureOf(manager->openLiveSession(orphanRecord)), "argument: hostId: host removed (" + orphanHost + ")");
  EXPECT_EQ(failureOf(manager->terminateKeptSession(gone)),
            "argument: liveSessionId: unknown live session (" + gone + ")");
  // Commands and tunnels report a missing host as a CommandRunException code, while openHost
  // reports the same id as an invalid argument.
  EXPECT_EQ(failureOf(manager->runCommand(gone, "true", 1s)), "command: host_not_found");
  EXPECT_EQ(failureOf(manager->openTunnel(gone, "127.0.0.1", 5432)), "command: host_not_found");
  EXPECT_EQ(failureOf(manager->openLocalTerminal()), "unsupported: local terminal not supported on this device");
  EXPECT_FALSE(manager->localTerminalSupported());

  lockVault();
  // The same id was an unknown host a moment ago. Getting "locked" now shows that the lock takes
  // precedence over the lookup.
  EXPECT_EQ(failureOf(manager->openHost(gone)), "vault: locked: ");
  EXPECT_EQ(failureOf(manager->openLiveSession(orphanRecord)), "vault: locked: ");
  EXPECT_EQ(failureOf(manager->terminateKeptSession(orphanRecord)), "vault: locked: ");
  EXPECT_EQ(failureOf(manager->runCommand(nameless, "true", 1s)), "command: locked");
  EXPECT_EQ(failureOf(manager->openTunnel(nameless, "127.0.0.1", 5432)), "command: locked");
  // Checked after all the refusals, so an attempt that failed but left an entry in the list would
  // show up here.
  EXPECT_TRUE(manager->sessions().value().isEmpty());
}

TEST_F(SessionManagerUnitTest, EveryOpenMakesANewSessionListedInOpeningOrder) {
  const QString web = host({.label = "web", .username = "ops"});
  int changes = 0;
  QObject counting;  // ends the count with the test body, before the fixture closes the sessions
  QObject::connect(&manager->sessions(), &NotifierSignals::changed, &counting, [&] { ++changes; });

  const TerminalSessionPtr first = runTask(manager->openHost(web));
  const TerminalSessionPtr second = runTask(manager->openHost(web));
  const TerminalSessionPtr direct = runTask(manager->openDirect("192.0.2.7", 2222, "admin"));
  // Opening the same host twice gives two separate entries, and the list compares equal only in
  // opening order.
  EXPECT_EQ(manager->sessions().value(), (TerminalSessions{first, second, direct}));
  // Three opens give three notifications, one for each session added.
  EXPECT_EQ(changes, 3);
  EXPECT_NE(first->id(), second->id());
  EXPECT_EQ(first->hostId(), web);
  EXPECT_EQ(first->title(), "web");
  // A direct session belongs to no vault host, so its title falls back to the address.
  EXPECT_EQ(direct->hostId(), std::nullopt);
  EXPECT_EQ(direct->title(), "192.0.2.7");
  EXPECT_EQ(direct->endpoint(), "admin@192.0.2.7:2222");
  // The link manager binds each session before it starts.
  EXPECT_EQ(links->calls, QStringList({"attach:" + first->id(), "attach:" + second->id(), "attach:" + direct->id()}));

  const HostPath office("office", "10.1.0.9", 22);
  const QString multi = host({.label = "nas", .paths = {office}, .username = "ops"});
  const TerminalSessionPtr forced = runTask(manager->openHost(multi, office));
  EXPECT_EQ(forced->forcedPath(), office);
  EXPECT_EQ(forced->endpoint(), "ops@10.1.0.9:22");
}

TEST_F(SessionManagerUnitTest, ClosingAllOfNothingEndsAtOnce) {
  EXPECT_FALSE(manager->closingAll());
  runTask(manager->closeAll(), 1s);
  EXPECT_FALSE(manager->closingAll());
}

TEST_F(SessionManagerUnitTest, SessionsAskTheDeciderInstalledLast) {
  // The environment is taken before a decider is installed and then reused. The answer changes
  // from false to true through this same object, so the decider must be looked up at each call,
  // not copied when the environment is made.
  const SessionEnvironment environment = manager->environment();
  const HostKeyPrompt prompt{.address = "10.0.0.5", .port = 22, .keyType = "ssh-ed25519", .fingerprint = "SHA256:x"};
  EXPECT_FALSE(runTask(environment.hostKeyDecider()(prompt)));  // nothing installed: refused

  QList<HostKeyPrompt> asked;
  manager->setHostKeyDecider([&asked](HostKeyPrompt shown) -> QCoro::Task<bool> {
    asked << shown;
    co_return true;
  });
  EXPECT_TRUE(runTask(environment.hostKeyDecider()(prompt)));
  EXPECT_EQ(asked, QList<HostKeyPrompt>{prompt});
}

TEST_F(SessionManagerUnitTest, TheEnvironmentReadsTheVaultAsItIsWhenAsked) {
  rebuild([this](SessionManagerImpl::Services& services) {
    services.clock = &clock;
    services.connectTimeout = 7s;
    services.suspendThreshold = 90s;
    services.tuning.killWait = 1s;
  });
  const SessionEnvironment environment = manager->environment();
  EXPECT_EQ(environment.connectTimeout, 7s);
  EXPECT_EQ(environment.suspendThreshold, std::optional<std::chrono::milliseconds>(90s));
  EXPECT_EQ(environment.killWait, 1s);
  // Unlike the three durations above, this one is not set in the rebuild step.
  EXPECT_EQ(environment.keepAliveInterval, 10s);
  // Compares addresses: the environment must point at the vault's own status object, because a
  // copy would miss later locking.
  EXPECT_EQ(environment.vaultStatus, &vault->status());
  EXPECT_EQ(environment.clock, &clock);

  const HostPath office("office", "10.1.0.9", 22);
  const QString single = host({.label = "web", .username = "ops"});
  const QString multi = host({.label = "nas", .paths = {office}, .username = "ops"});
  // A host without extra paths gives no list at all, while one with a path gives the vault item's
  // full list.
  EXPECT_EQ(environment.accessPathsForHost(single), std::nullopt);
  EXPECT_EQ(environment.accessPathsForHost(multi), vault->byId<HostItem>(multi)->accessPaths());

  const QString snippet = VaultIds::random();
  // These items are stored after the environment was made, so finding them shows that its lookups
  // go to the vault on each call.
  put(std::make_shared<const SnippetItem>(snippet, now(), SnippetItem::Fields{.label = "ls", .script = "ls"}));
  // One forward for each host: a result of size 1 holding forward-1 shows that the list is
  // filtered by host id.
  put(std::make_shared<const PortForwardItem>("forward-1", now(), PortForwardItem::Fields{.hostId = multi}));
  put(std::make_shared<const PortForwardItem>("forward-2", now(), PortForwardItem::Fields{.hostId = single}));
  EXPECT_EQ(environment.snippetById(snippet)->script(), "ls");
  ASSERT_EQ(environment.forwardsForHost(multi).size(), 1);
  EXPECT_EQ(environment.forwardsForHost(multi).first()->id(), "forward-1");

  // Closing keeps the remote session unless the synced setting says otherwise.
  EXPECT_TRUE(environment.closeKeepsSession());
  SettingsItem::Fields settings;
  settings.closeKeepsSession = false;
  put(std::make_shared<const SettingsItem>(VaultIds::kSettingsId, now(), settings));
  EXPECT_FALSE(environment.closeKeepsSession());

  // A first attach stamps the host; a reconnection only records a path it is given.
  environment.touchHost(multi, office, /*reconnection=*/false);
  // The vault is read only after settling, so that the write started by touchHost has landed.
  settle();
  EXPECT_EQ(vault->byId<HostItem>(multi)->lastConnectedAt(), now());
  EXPECT_EQ(vault->lastPathOf(multi), office);
  // Moving the clock makes a wrong new stamp visible. If the first attach was at T, now is T+60s,
  // and the stamp must still be now minus 60 seconds.
  clock.advance(60s);
  environment.touchHost(multi, std::nullopt, /*reconnection=*/true);
  settle();
  EXPECT_EQ(vault->byId<HostItem>(multi)->lastConnectedAt(), now().addSecs(-60));

  lockVault();
  // The stored setting is false, but a locked vault cannot be read, so the answer returns to the
  // default of keeping the session. Neither lookup throws.
  EXPECT_TRUE(environment.closeKeepsSession());
  EXPECT_EQ(environment.accessPathsForHost(multi), std::nullopt);
}

TEST_F(SessionManagerUnitTest, AttachingRearmsLinksAndLinksSeeTheVaultsHosts) {
  const QString web = host({.label = "web", .username = "ops", .password = "pw"});
  const TerminalSessionPtr session = runTask(manager->openHost(web));
  // The link callbacks take a ResilientSession. The cast is unchecked at run time, so it relies on
  // openHost creating that type.
  auto& ssh = static_cast<ResilientSession&>(*session);
  const SessionEnvironment environment = manager->environment();
  // The flag selects the link manager call: false leads to "attached", true to "reattached". The
  // "attach" entry expected before them comes from openHost.
  runTask(environment.onAttached(ssh, false));
  runTask(environment.onAttached(ssh, true));
  runTask(environment.revokeLinks(ssh));
  EXPECT_EQ(links->calls, QStringList({"attach:" + ssh.id(), "attached:" + ssh.id(), "reattached:" + ssh.id(),
                                       "revoke:" + ssh.id()}));

  // Must stop the test on failure, since the lines below dereference this pointer.
  ASSERT_TRUE(links->hosts);
  EXPECT_EQ(links->hosts->host(web)->label(), "web");
  EXPECT_EQ(links->hosts->credentialsOf(web).password, "pw");
  EXPECT_EQ(links->hosts->usernameOf(*vault->byId<HostItem>(web)), "ops");
  EXPECT_FALSE(links->hosts->agentConfirm());
  EXPECT_TRUE(links->hosts->ephemeralKeyAllowed());
  lockVault();
  // Once locked, host and key lookups come back empty, but asking for a pinned key throws, so a
  // caller cannot take the lock for an address with nothing pinned.
  EXPECT_EQ(links->hosts->host(web), nullptr);
  EXPECT_TRUE(links->hosts->keysOf(web).isEmpty());
  EXPECT_THROW(links->hosts->pinned("10.0.0.5", 22), VaultException);
}

TEST_F(SessionManagerUnitTest, WorksWithoutALinkManager) {
  // With no link manager, opening, attaching and revoking must still run to completion, and the
  // session must stay listed afterwards.
  rebuild([](SessionManagerImpl::Services& services) { services.linkManager = nullptr; });
  const TerminalSessionPtr session = runTask(manager->openHost(host({.label = "web", .username = "ops"})));
  EXPECT_EQ(manager->links(), nullptr);
  const SessionEnvironment environment = manager->environment();
  runTask(environment.onAttached(static_cast<ResilientSession&>(*session), true));
  runTask(environment.revokeLinks(static_cast<ResilientSession&>(*session)));
  EXPECT_EQ(manager->sessions().value().size(), 1);
}

}  // namespace
}  // namespace quorindal::test
