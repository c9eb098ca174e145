// The session manager against a real sshd with real tmux: opening hosts and typed addresses,
// keeping, taking over and ending sessions, commands and tunnels, the list of open sessions,
// and the application's pauses and network changes.
#include "core/invalid_argument_error.h"
#include "ssh/manager/session_manager_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/tcp_echo.h"

#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"
#include "support/fault_proxy.h"
#include "support/test_ssh_server.h"
#include "ui/util/endpoint_format.h"
#include "vault/identity_item.h"
#include "vault/known_host_item.h"
#include "vault/port_forward_item.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTcpServer>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;
using Ms = std::chrono::milliseconds;

// Searches the scrollback as well as the screen, line by line, while `read` gives access to the
// terminal. A text that wraps onto a second line is not found, so the expected texts are kept
// short.
bool managedSessionShows(TerminalSession& session, const QString& text) {
  return session.terminal().read([&](const TerminalModel& terminal) {
    for (qint64 line = terminal.firstLine(); line < terminal.firstLine() + terminal.lineCount(); ++line) {
      if (terminal.lineText(line).contains(text)) return true;
    }
    return false;
  });
}

// Both answers are free functions, so their argument is copied into the coroutine's frame. A
// lambda that was itself the coroutine would reach its captures through the lambda object, which
// may be gone when it resumes.
QCoro::Task<bool> answer(bool yes) { co_return yes; }
// The user's answer to a prompt, once the test gives it.
QCoro::Task<bool> answerOnceGiven(QFuture<bool> given) { co_return co_await given; }

// Runs the manager against a server that belongs to the test. The server is a member of this
// class, so it is destroyed before the base destructor closes the sessions still open: a test that
// checks what an ending does on the host must end the session itself.
class SessionManagerSshdTest : public SessionManagerTest {
 protected:
  SessionManagerSshdTest() { rebuildOnServer(); }

  // The caller's change comes after the timeout is set, so it can replace that too. It replaces
  // the manager the base constructor already built.
  void rebuildOnServer(const std::function<void(SessionManagerImpl::Services&)>& adjust = {}) {
    rebuild([&](SessionManagerImpl::Services& services) {
      services.connectTimeout = 10s;
      if (adjust) adjust(services);
    });
  }

  // A manager with a connection log of its own, to be let go right after it as the engine's is.
  std::unique_ptr<ConnectionLogImpl> rebuildWithOwnLog() {
    // The manager holds a bare pointer to this log, so the caller must reset the manager before it
    // lets the returned log go. The log is initialised before the manager gets it.
    auto own = std::make_unique<ConnectionLogImpl>(dir.filePath("engine_connection_log.json"), clock);
    runTask(own->init());
    rebuildOnServer([&](SessionManagerImpl::Services& services) { services.log = own.get(); });
    return own;
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // A vault host on the server (or on `address`:`port` in front of it).
  QString host(HostItem::Fields fields, std::optional<QString> address = std::nullopt,
               std::optional<int> port = std::nullopt) {
    const QString id = VaultIds::random();
    // Address and port given inside `fields` are overwritten; a host that should lie elsewhere
    // needs the separate arguments.
    fields.address = address.value_or(sshd.host());
    fields.port = port.value_or(sshd.port());
    if (fields.label.isEmpty()) fields.label = "web";
    put(std::make_shared<const HostItem>(id, now(), std::move(fields)));
    return id;
  }
  // Keeps its shell in tmux unless told otherwise; tests that check nothing of kept sessions pass
  // `none`, which leaves no tmux session behind on the host.
  QString passwordHost(SessionPersistence persistence = SessionPersistence::tmux) {
    return host({.username = sshd.user(), .password = sshd.password(), .persistence = persistence});
  }

  // A pin belongs to an address and port. Behind a proxy it therefore names the proxy's address
  // and port, with the fingerprint of the server, whose key comes through unchanged.
  void pinServerKey(std::optional<QString> address = std::nullopt, std::optional<int> port = std::nullopt) {
    put(std::make_shared<const KnownHostItem>(VaultIds::random(), now(),
                                              KnownHostItem::Fields{.address = address.value_or(sshd.host()),
                                                                    .port = port.value_or(sshd.port()),
                                                                    .keyType = "ssh-ed25519",
                                                                    .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                    .firstSeenAt = now()}));
  }

  // Trusts every new key and remembers each prompt.
  void trustNewKeys() {
    manager->setHostKeyDecider([this](HostKeyPrompt prompt) {
      prompts << prompt;
      return answer(true);
    });
  }

  // Waits for `condition`; with the manual clock as the manager's clock, it moves that on too.
  bool eventually(const std::function<bool()>& condition, Ms limit = 20s) {
    // The limit counts real time, even with the manual clock. A round waits up to 20 ms and then
    // moves the manual clock by 50 ms, so 20 s allow about 1000 rounds, or some 50 s on the
    // manager's clock. Timers of the manager that are longer than that need the clock set by hand.
    if (!manualClock) return waitUntil(condition, limit);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitUntil(condition, Ms(20))) return true;
      clock.advance(Ms(50));
    }
    // Looks once more, because the last advance may have been the one that made the condition
    // true.
    return condition();
  }
  bool reaches(const TerminalSessionPtr& session, LinkState state, Ms limit = 20s) {
    return eventually([&] { return session->state() == state; }, limit);
  }
  // The shell echoes what is typed, so `expected` must not occur in `line`, or the echo alone
  // would satisfy it. The whole buffer is searched: a text that was there before also counts.
  bool typeAndSee(const TerminalSessionPtr& session, const QString& line, const QString& expected) {
    session->sendText(line + '\n');
    return eventually([&] { return managedSessionShows(*session, expected); }, 15s);
  }

  // Goes to the server directly and not through the manager, so it tells what runs on the host
  // whatever the manager believes. For `tmux has-session`, 0 means the session runs and 1 that it
  // is gone.
  int hostStatus(const QString& command) const { return sshd.runAsUser(command).exitCode; }
  QList<LiveSessionItemPtr> records() const { return vault->allOf<LiveSessionItem>(); }

  TestSshServer sshd;
  QList<HostKeyPrompt> prompts;
  bool manualClock = false;
};

// One host is opened per way of storing the login, all against the same account, so a case that
// connects shows that its own credentials were found. The key is authorised and the server pinned
// beforehand: no prompt can hold a case up.
TEST_F(SessionManagerSshdTest, OpensHostsWithTheCredentialsOfTheHostOrItsIdentity) {
  QTemporaryDir keys;
  const SshKeyItemPtr identityKey = makeVaultKey(keys, "identity key");
  put(identityKey);
  sshd.authorizeKey(identityKey->publicKey());
  const QString withPassword = VaultIds::random();
  put(std::make_shared<const IdentityItem>(withPassword, now(),
                                           IdentityItem::Fields{.username = sshd.user(), .password = sshd.password()}));
  const QString withKey = VaultIds::random();
  put(std::make_shared<const IdentityItem>(
      withKey, now(), IdentityItem::Fields{.username = sshd.user(), .sshKeyId = identityKey->id()}));
  pinServerKey();
  struct Case {
    const char* name;
    HostItem::Fields fields;
  };
  // In the last case the host names a key id that belongs to nothing in the vault. Connecting
  // there shows that the identity's key is taken and the host's own reference does not get in its
  // way.
  const QList<Case> cases = {
      {"the host's password", {.username = sshd.user(), .password = sshd.password()}},
      {"the identity's name and password", {.identityId = withPassword}},
      {"the identity's key", {.identityId = withKey}},
      {"the identity's key beside a wrong host key", {.identityId = withKey, .sshKeyId = VaultIds::random()}},
  };
  for (const Case& c : cases) {
    const TerminalSessionPtr session = runTask(manager->openHost(host(c.fields)));
    EXPECT_TRUE(reaches(session, LinkState::connected))
        << c.name << ": " << session->link().reason.value_or("").toStdString();
    // Terminated and not just closed, so that a case leaves no session on the host for the next
    // one to find.
    runTask(session->terminate(), 20s);
  }
}

// Opening a host twice must give two sessions, while opening a record of a session that is already
// shown must give the existing one. The match has to go by the session id, since the record below
// has an id and a device of its own.
TEST_F(SessionManagerSshdTest, ASecondOpenIsASecondSessionATakeOverOfAnOpenOneIsTheSame) {
  trustNewKeys();
  const QString web = passwordHost();
  const TerminalSessionPtr first = runTask(manager->openHost(web));
  // Opened without waiting for the first to connect, so both may meet the server's key before it
  // is pinned.
  const TerminalSessionPtr second = runTask(manager->openHost(web));
  ASSERT_TRUE(reaches(first, LinkState::connected));
  ASSERT_TRUE(reaches(second, LinkState::connected));
  EXPECT_NE(first->id(), second->id());
  // Two prompts at most: each new session asks until one of them pinned the key.
  EXPECT_GE(prompts.size(), 1);
  ASSERT_FALSE(prompts.isEmpty());
  EXPECT_EQ(prompts.first().address, sshd.host());
  EXPECT_EQ(prompts.first().port, sshd.port());
  // The session's id also names its tmux session, which is how the host can be asked about each of
  // them.
  EXPECT_EQ(hostStatus(RP::tmuxHasSession(first->id())), 0);
  EXPECT_EQ(hostStatus(RP::tmuxHasSession(second->id())), 0);

  // Another device's record of the first session: taking it over gives the open tab.
  const QString record = VaultIds::random();
  put(std::make_shared<const LiveSessionItem>(record, now(),
                                              LiveSessionItem::Fields{.hostId = web,
                                                                      .sessionId = first->id(),
                                                                      .deviceId = "device-other",
                                                                      .deviceName = "Desk",
                                                                      .title = "web",
                                                                      .startedAt = now(),
                                                                      .lastSeenAt = now()}));
  // Compares the pointers: the same object comes back, not a second terminal attached to the same
  // tmux session. The count after it shows that the list did not grow either.
  EXPECT_EQ(runTask(manager->openLiveSession(record)), first);
  EXPECT_EQ(manager->sessions().value().size(), 2);
}

// Takes a typed `user@host:port` through the parser into the manager and follows it to the server.
// The vault is locked first, so the test sees the connection held back, then let go by the unlock,
// then refused for want of credentials.
TEST_F(SessionManagerSshdTest, ATypedAddressReachesTheServerAsTheUserTyped) {
  trustNewKeys();
  const auto typed = parseDirectEndpoint(QStringLiteral("%1@%2:%3").arg(sshd.user(), sshd.host()).arg(sshd.port()));
  ASSERT_TRUE(typed);
  lockVault();
  const TerminalSessionPtr session = runTask(manager->openDirect(typed->host, typed->port, typed->user));
  EXPECT_EQ(session->endpoint(), QStringLiteral("%1@127.0.0.1:%2").arg(sshd.user()).arg(sshd.port()));
  EXPECT_EQ(session->title(), "127.0.0.1");
  EXPECT_EQ(session->hostId(), std::nullopt);
  // An existing vault that is locked holds the connection back.
  EXPECT_TRUE(eventually([&] { return session->link().reason == "vault_locked"; }));

  // Nothing was asked while the vault was locked, so the single prompt counted further down
  // belongs to the attempt after the unlock.
  EXPECT_TRUE(prompts.isEmpty());

  // A typed address has no saved credentials: the server sees the user, its key is asked
  // about and pinned, and the login itself is refused.
  unlockVault();
  EXPECT_TRUE(reaches(session, LinkState::failed));
  EXPECT_EQ(session->link().reason, "auth_failed");
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts.first().address, "127.0.0.1");
  EXPECT_EQ(prompts.first().port, sshd.port());
  // The user name in the server's own log proves that the typed one was sent. The wait is there
  // because the server may write the line a little after the client has failed.
  EXPECT_TRUE(waitUntil([&] { return sshd.serverLog().contains("user " + sshd.user().toUtf8()); }, 5s));
  // The key stays pinned although the login failed: SSH settles the host key before it
  // authenticates the user.
  EXPECT_EQ(vault->allOf<KnownHostItem>().size(), 1);
}

// Follows one tmux session through its whole life: opened, closed but kept on the host, attached
// again through its record, and killed by that record. A second tmux session, started outside the
// manager, goes along to show that sessions found on the host are handled the same way at the end.
TEST_F(SessionManagerSshdTest, ClosingKeepsTheTmuxSessionATakeOverReattachesAndTerminatingEndsIt) {
  pinServerKey();
  const QString web = passwordHost();
  // A session this device left on the host earlier is found at the first attach.
  const QString leftOver = QStringLiteral("leftoveraaaa");
  ASSERT_EQ(hostStatus(RP::tmuxCreate(leftOver, 80, 24)), 0);

  const TerminalSessionPtr session = runTask(manager->openHost(web));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  // The shell turns 40+2 into 42, so "mark=kept42" can come only from the output and never from
  // the echo of the typed line. The variable lives in this one shell, which the check after the
  // take-over relies on.
  ASSERT_TRUE(typeAndSee(session, "QDMARK=kept$((40+2)); echo \"mark=$QDMARK\"", "mark=kept42"));
  const QString id = session->id();
  // The one record is for the session found on the host. The open session has none while it is
  // shown here, as nobody is signed in; it gets its record when it closes.
  EXPECT_TRUE(eventually([&] { return records().size() == 1; }));
  ASSERT_EQ(records().size(), 1);
  EXPECT_EQ(records().first()->sessionId(), leftOver);
  EXPECT_EQ(records().first()->deviceId(), "local");

  runTask(session->close(), 20s);
  EXPECT_TRUE(manager->sessions().value().isEmpty());
  EXPECT_EQ(hostStatus(RP::tmuxHasSession(id)), 0);
  // Lets the record's write finish before the vault is read.
  settle();
  LiveSessionItemPtr kept;
  for (const LiveSessionItemPtr& record : records()) {
    if (record->sessionId() == id) kept = record;
  }
  ASSERT_TRUE(kept);
  // The detach time marks a session that runs on the host with no terminal of this device on it.
  EXPECT_TRUE(kept->detachedAt().has_value());

  const TerminalSessionPtr again = runTask(manager->openLiveSession(kept->id()));
  EXPECT_EQ(again->id(), id);
  ASSERT_TRUE(reaches(again, LinkState::connected));
  EXPECT_TRUE(eventually([&] { return managedSessionShows(*again, "mark=kept42"); }));  // the scrollback, prefilled
  // The variable was set before the close, so only the same shell still knows it; a new shell
  // would print an empty value.
  EXPECT_TRUE(typeAndSee(again, "echo \"again=$QDMARK\"", "again=kept42"));
  runTask(again->close(), 20s);
  settle();

  // Ending the kept sessions on the host: each is killed once, then it is gone.
  for (const LiveSessionItemPtr& record : records()) {
    // The loop walks the list `records()` returned, a copy, so records leaving the vault during
    // the killing do not disturb it.
    EXPECT_EQ(runTask(manager->terminateKeptSession(record->id()), 30s), KeptTerminateOutcome::killed);
  }
  EXPECT_EQ(hostStatus(RP::tmuxHasSession(id)), 1);
  EXPECT_EQ(hostStatus(RP::tmuxHasSession(leftOver)), 1);
  settle();
  EXPECT_TRUE(records().isEmpty());
  // Closing the terminals logs too, so only the last two entries are compared, one for each
  // session killed above.
  EXPECT_EQ(logged("disconnected").mid(logged("disconnected").size() - 2),
            QStringList({"disconnected: terminate_kept: killed", "disconnected: terminate_kept: killed"}));
}

// The program ended by a signal closes nothing: the host keeps the tmux session, the vault its
// attached record, which the next manager's housekeeping deletes. The session is attached again
// by its id, once, with what it showed.
TEST_F(SessionManagerSshdTest, ASessionLeftByARunThatEndedWithoutClosingIsAttachedAgainByItsId) {
  pinServerKey();
  // Signed in and with a device id, an open session puts its own record into the vault at once,
  // instead of at its close as in the test before.
  signedIn.set(true);
  deviceId = "device-this";  // its sessions publish attached records
  rebuildOnServer();
  const QString web = passwordHost();
  TerminalSessionPtr session = runTask(manager->openHost(web));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  ASSERT_TRUE(typeAndSee(session, "QDMARK=left$((40+2)); echo \"mark=$QDMARK\"", "mark=left42"));
  const QString id = session->id();
  ASSERT_TRUE(eventually([&] { return records().size() == 1; }));  // published, attached
  // A record without a detach time stands for a session that a device is showing right now.
  EXPECT_FALSE(records().first()->detachedAt().has_value());
  // Neither the session nor the manager is closed, which is as near as the test gets to a process
  // that just stops. The test's own pointer must go too, or the session would outlive the manager.
  session.reset();
  manager.reset();
  settle();

  rebuildOnServer();
  // Its housekeeping deletes the attached record this device left: no record to reopen it by.
  manager->onAppResumed();
  EXPECT_TRUE(eventually([&] { return records().isEmpty(); }));
  // The record is gone but the tmux session still runs, so the host and the id are all that is
  // left to reach it by.
  EXPECT_EQ(hostStatus(RP::tmuxHasSession(id)), 0);

  const TerminalSessionPtr again = runTask(manager->reattachHost(web, id));
  EXPECT_EQ(again->id(), id);
  ASSERT_TRUE(reaches(again, LinkState::connected));
  EXPECT_TRUE(eventually([&] { return managedSessionShows(*again, "mark=left42"); }));
  EXPECT_TRUE(typeAndSee(again, "echo \"again=$QDMARK\"", "again=left42"));
  const SshRunResult listed = sshd.runAsUser(RP::tmuxListSessions());
  // Still a single tmux session: attaching by the id joined the one that was there and did not
  // create another beside it.
  EXPECT_EQ(RP::parseTmuxList(QString::fromUtf8(listed.out)).size(), 1) << listed.out.toStdString();

  // Asked again, or through a kept record of it: the same session, listed once.
  EXPECT_EQ(runTask(manager->reattachHost(web, id)), again);
  const QString kept = VaultIds::random();
  // The earlier record was deleted by the housekeeping, so one is written by hand, detached this
  // time, to reach the open session by the other road.
  put(std::make_shared<const LiveSessionItem>(kept, now(),
                                              LiveSessionItem::Fields{.hostId = web,
                                                                      .sessionId = id,
                                                                      .deviceId = "device-this",
                                                                      .title = "web",
                                                                      .startedAt = now(),
                                                                      .lastSeenAt = now(),
                                                                      .detachedAt = now()}));
  EXPECT_EQ(runTask(manager->openLiveSession(kept)), again);
  EXPECT_EQ(manager->sessions().value().size(), 1);

  // Not a session id: refused before anything runs on the host.
  EXPECT_THROW(runTask(manager->reattachHost(web, "vo-; reboot")), InvalidArgumentError);
  runTask(again->terminate(), 20s);
}

// The record names another device, yet its session is open here. Ending it must go through the
// open tab, so that the tab closes as well and does not try to reconnect to a session that was
// killed under it.
TEST_F(SessionManagerSshdTest, EndingARecordOfAnOpenTabTerminatesTheTab) {
  pinServerKey();
  const QString web = passwordHost();
  // Gone: the engine resets or shuts down while the tab ends. The tab still ends; the record
  // stays for the next manager's discovery to find gone.
  for (const bool managerGoes : {false, true}) {
    if (!manager) rebuildOnServer();
    const TerminalSessionPtr session = runTask(manager->openHost(web));
    ASSERT_TRUE(reaches(session, LinkState::connected)) << managerGoes;
    const QString record = VaultIds::random();
    put(std::make_shared<const LiveSessionItem>(record, now(),
                                                LiveSessionItem::Fields{.hostId = web,
                                                                        .sessionId = session->id(),
                                                                        .deviceId = "device-other",
                                                                        .startedAt = now(),
                                                                        .lastSeenAt = now()}));
    // A QCoro task starts running when it is called, up to its first wait. The ending is thus
    // under way before the manager goes on the next line, and the test waits for it afterwards.
    QCoro::Task<KeptTerminateOutcome> ending = manager->terminateKeptSession(record);
    if (managerGoes) manager.reset();

    EXPECT_EQ(runTask(std::move(ending), 30s), KeptTerminateOutcome::killed) << managerGoes;
    EXPECT_EQ(session->state(), LinkState::closed) << managerGoes;
    EXPECT_EQ(hostStatus(RP::tmuxHasSession(session->id())), 1) << managerGoes;
    settle();
    // With the manager there, the record goes with the session. Without it nothing is left to
    // delete the record, so one remains.
    EXPECT_EQ(records().size(), managerGoes ? 1 : 0) << managerGoes;
  }
  EXPECT_TRUE(logged("failed").isEmpty());
}

// A session writes its record through the manager's store. Once that is gone, a close that is
// still running must finish its work on the host and leave the record unchanged, whether the tmux
// session is kept or killed.
TEST_F(SessionManagerSshdTest, ASessionStillClosingWhenTheManagerGoesLeavesItsRecordAsItWas) {
  struct Case {
    const char* name;
    bool terminate;
    int tmuxStatus;  // of `tmux has-session` on the host afterwards: 0 runs, 1 gone
  };
  const QList<Case> cases = {{"closed", false, 0}, {"terminated", true, 1}};
  pinServerKey();
  signedIn.set(true);
  deviceId = "device-this";
  const QString web = passwordHost();
  for (const Case& c : cases) {
    if (!manager) rebuildOnServer();
    const TerminalSessionPtr session = runTask(manager->openHost(web));
    ASSERT_TRUE(reaches(session, LinkState::connected)) << c.name;
    ASSERT_TRUE(eventually([&] { return records().size() == 1; })) << c.name;  // published
    // Held for the removal at the end of the pass, which needs the record's id.
    const LiveSessionItemPtr published = records().first();
    // The close or the termination is already running when the call returns, so the manager goes
    // in the middle of it.
    QCoro::Task<void> closing = c.terminate ? session->terminate() : session->close();
    manager.reset();  // the engine resets or shuts down while the session closes, with its store

    runTask(std::move(closing), 30s);
    EXPECT_EQ(session->state(), LinkState::closed) << c.name;
    EXPECT_EQ(hostStatus(RP::tmuxHasSession(session->id())), c.tmuxStatus) << c.name;
    settle();
    ASSERT_EQ(records().size(), 1) << c.name;
    // A close with its manager present sets the detach time; its absence shows that nothing wrote
    // to the record after the manager went.
    EXPECT_EQ(records().first()->detachedAt(), std::nullopt) << c.name;
    // The next case waits for exactly one record, so this one must not be left over to satisfy
    // that wait too early.
    runTask(vault->remove(published->id()));
  }
}

// A tab can hold a session longer than the manager lives. The test takes the manager away at three
// stages of the connection and counts the failed attempts in the log and the connections at the
// proxy, which must both stand still from then on.
TEST_F(SessionManagerSshdTest, ASessionThatOutlivesItsManagerStopsRetryingAndTouchesNothingOfIt) {
  enum class Before { neverConnected, lostItsConnection, connected };
  struct Case {
    const char* name;
    Before before;  // where the session stands when the manager goes
  };
  const QList<Case> cases = {{"waiting for its first connection", Before::neverConnected},
                             {"waiting to reconnect", Before::lostItsConnection},
                             {"connected", Before::connected}};
  FaultProxy proxy(sshd.host(), sshd.port());
  pinServerKey(proxy.host(), proxy.port());
  for (const Case& c : cases) {
    rebuildOnServer([](SessionManagerImpl::Services& services) {
      // Short probe windows bring the session to its retry timer within moments, since that is the
      // state the manager is to be taken away in.
      services.tuning.preflightWindow = 200ms;
      services.tuning.preflightStep = 100ms;
      services.tuning.singlePathProbeTimeout = 200ms;
    });
    // The case before may have left the proxy disturbing connections.
    proxy.pass();
    const bool reachable = c.before != Before::neverConnected;
    // A case that must never connect gets a port nobody listens on; its connections do not even
    // reach the proxy.
    const TerminalSessionPtr session = runTask(manager->openHost(
        host({.username = sshd.user(), .password = sshd.password(), .persistence = SessionPersistence::none},
             proxy.host(), reachable ? proxy.port() : closedPort())));
    if (reachable) {
      ASSERT_TRUE(reaches(session, LinkState::connected)) << c.name;
    }
    if (c.before == Before::lostItsConnection) {
      // The proxy changes before the connection is cut, so the first attempt to reconnect already
      // meets the change and cannot slip through.
      proxy.reset();
      proxy.dropConnections();
    }
    // Waiting for the retry timer (the preflight's own short waits are over).
    const auto retryPending = [&] { return session->link().nextRetryAt && !session->link().waiting; };
    if (c.before != Before::connected) {
      ASSERT_TRUE(waitUntil(retryPending, 20s)) << c.name;
    }
    // The time by which a retry would have shown itself. A connected session has none planned, so
    // it gets one second from now.
    const QDateTime due =
        retryPending() ? session->link().nextRetryAt->toDateTime() : QDateTime::currentDateTimeUtc().addSecs(1);
    // Both counts are taken before the manager goes and are the values nothing may add to later.
    const int attempts = logged("attempt_failed").size();
    const int reached = proxy.acceptedConnections();

    manager.reset();  // the engine resets or shuts down; a tab still holds the session
    // Here the connection breaks after the manager is gone, so the session has to give up at the
    // break instead of starting to reconnect.
    if (c.before == Before::connected) {
      proxy.reset();
      proxy.dropConnections();
    }
    // Used as a delay that keeps the event loop running, so a retry timer left behind would fire;
    // its result does not matter. With a due time one second ahead it ends after about one and a
    // half seconds.
    waitUntil([&] { return QDateTime::currentDateTimeUtc() > due.addMSecs(500); }, 20s);  // past the retry
    EXPECT_EQ(session->state(), LinkState::failed) << c.name;
    EXPECT_EQ(logged("attempt_failed").size(), attempts) << c.name;
    EXPECT_EQ(proxy.acceptedConnections(), reached) << c.name;

    // Nothing the user does brings it back without its manager.
    runTask(session->reconnectNow());
    // Closing does not turn the state into `closed` here: the session stays failed, which the next
    // check watches for 300 ms.
    runTask(session->close());
    EXPECT_FALSE(waitUntil([&] { return session->state() != LinkState::failed; }, 300ms)) << c.name;
    EXPECT_EQ(proxy.acceptedConnections(), reached) << c.name;
  }
}

// The key question is held open with a promise, the manager and its log are destroyed, and then
// the answer is given. The waiting connection resumes without the store it would pin the key in,
// so neither a yes nor a no may leave a trace in the vault.
TEST_F(SessionManagerSshdTest, AHostKeyAnsweredAfterTheManagerWentIsNeitherPinnedNorLogged) {
  // The user answers a prompt that was still shown when the engine reset or shut down, with the
  // manager's key store and the engine's log.
  for (const bool trusted : {true, false}) {
    std::unique_ptr<ConnectionLogImpl> engineLog = rebuildWithOwnLog();
    QPromise<bool> given;
    given.start();
    // The lambda keeps its own copy of the future and hands it on to the coroutine, so the answer
    // can still arrive after the manager has destroyed the decider.
    manager->setHostKeyDecider([this, future = given.future()](HostKeyPrompt prompt) {
      prompts << prompt;
      return answerOnceGiven(future);
    });
    prompts.clear();
    const TerminalSessionPtr session = runTask(manager->openHost(passwordHost(SessionPersistence::none)));
    ASSERT_TRUE(waitUntil([&] { return !prompts.isEmpty(); }, 20s)) << trusted;

    // Manager first, then log, because the manager points to the log.
    manager.reset();
    engineLog.reset();
    given.addResult(trusted);
    given.finish();
    // The wait is meant to run out: a pin written late would end it early and fail the check. It
    // also gives the resumed coroutine time to finish.
    EXPECT_FALSE(waitUntil([&] { return !vault->allOf<KnownHostItem>().isEmpty(); }, 500ms)) << trusted;
    settle();
    EXPECT_TRUE(vault->allOf<KnownHostItem>().isEmpty()) << trusted;
    EXPECT_EQ(session->state(), LinkState::failed) << trusted;
  }
}

// The forward's port is already in use, so opening the forward must fail and would be logged. The
// first pass keeps the manager and shows that the failure does happen; the second removes manager
// and log while the forward is still being opened.
TEST_F(SessionManagerSshdTest, AForwardStillOpeningWhenTheManagerGoesLogsNothing) {
  pinServerKey();
  // The listener takes a free port chosen by the system and holds it through both passes.
  QTcpServer taken;  // the forward's port: opening the forward fails
  ASSERT_TRUE(taken.listen(QHostAddress::Any));
  const QString web = passwordHost(SessionPersistence::none);
  // A name, so the forward is still looking its bind address up when the session is connected.
  put(std::make_shared<const PortForwardItem>(VaultIds::random(), now(),
                                              PortForwardItem::Fields{.label = "db",
                                                                      .hostId = web,
                                                                      .kind = PortForwardKind::local,
                                                                      .bindAddress = "localhost",
                                                                      .bindPort = taken.serverPort(),
                                                                      .destinationAddress = "127.0.0.1",
                                                                      .destinationPort = 5432}));
  for (const bool managerGoes : {false, true}) {
    std::unique_ptr<ConnectionLogImpl> engineLog = rebuildWithOwnLog();
    // Reads through the log pointer, so it may be called only while the log is there: in the first
    // pass, not after the second has reset it.
    const auto failures = [&] {
      int count = 0;
      for (const LogEntry& entry : engineLog->recent()) count += entry.event == "forward_failed" ? 1 : 0;
      return count;
    };
    const TerminalSessionPtr session = runTask(manager->openHost(web));
    // The engine resets or shuts down, with its log, right after the session connected.
    QObject watching;
    if (managerGoes) {
      // Queued, so the manager is destroyed from the event loop and not in the middle of the
      // session's signal. `watching` is declared last and goes first, which ends the connection
      // before the variables the lambda refers to are gone.
      QObject::connect(
          session.get(), &TerminalSession::linkChanged, &watching,
          [&] {
            // The signal can come again once the manager is gone; the first check makes those
            // calls do nothing.
            if (manager && session->state() == LinkState::connected) {
              manager.reset();
              engineLog.reset();
            }
          },
          Qt::QueuedConnection);
    }
    if (!managerGoes) {
      ASSERT_TRUE(reaches(session, LinkState::connected));
      EXPECT_TRUE(waitUntil([&] { return failures() == 1; }, 10s));  // the forward does fail
      // The log belongs to this pass, so the sessions are closed and the manager is let go before
      // the pass ends.
      runTask(manager->closeAll(), 30s);
      manager.reset();
      continue;
    }
    ASSERT_TRUE(waitUntil([&] { return !manager; }, 20s));
    EXPECT_EQ(session->state(), LinkState::failed);
    // The condition is never true, so this runs the event loop for the full second.
    waitUntil([] { return false; }, 1s);  // the lookup and the forward's failure
  }
}

// Commands and tunnels have no user in front of them to ask about a key, so an unknown key must
// end them with an error. After pinning, the same host serves both, and neither shows up among the
// terminals.
TEST_F(SessionManagerSshdTest, CommandsAndTunnelsReachOnlyHostsWithAPinnedKey) {
  const QString web = passwordHost();
  try {
    runTask(manager->runCommand(web, "true", 5s), 30s);
    ADD_FAILURE() << "an unpinned host ran a command";
  } catch (const CommandRunException& error) {
    EXPECT_EQ(error.code(), "host_key_unknown");
  }
  EXPECT_EQ(logged("failed"), QStringList{"failed: mcp_command: hostKeyRejected"});

  pinServerKey();
  const CommandResult result =
      runTask(manager->runCommand(web, "head -c 70000 /dev/zero | tr '\\0' x; exit 7", 10s), 30s);
  // Of the 70000 bytes written, the first 65536 are kept and 4464 are dropped. The exit code 7
  // comes from after the long output, so the command was read to its end and not stopped at the
  // limit.
  EXPECT_EQ(result.stdout.size(), 65536);
  EXPECT_TRUE(result.truncated);
  EXPECT_EQ(result.exitCode, 7);

  EchoServer echo;
  const std::shared_ptr<LocalTunnel> tunnel = runTask(manager->openTunnel(web, "127.0.0.1", echo.port()), 30s);
  EXPECT_EQ(runTask(roundTrip(quint16(tunnel->port()), "via the host"), 30s), "via the host");
  runTask(tunnel->close());
  // Closing the tunnel must free its local port; the system may show this a moment later.
  EXPECT_TRUE(waitUntil([&] { return listeningAddresses(tunnel->port()).isEmpty(); }, 5s));
  EXPECT_TRUE(manager->sessions().value().isEmpty());  // neither is a terminal
}

// Records the list of sessions at each change signal, along with whether the manager was closing
// everything. This shows the order of the steps and that none of them is announced twice, which
// the final state would not tell.
TEST_F(SessionManagerSshdTest, AClosedSessionLeavesTheListOnceAndCloseAllGoesInOrder) {
  pinServerKey();
  const QString web = passwordHost(SessionPersistence::none);
  TerminalSessions opened;
  for (int i = 0; i < 3; ++i) opened << runTask(manager->openHost(web));
  for (const TerminalSessionPtr& session : opened) ASSERT_TRUE(reaches(session, LinkState::connected));

  QList<TerminalSessions> lists;
  QList<bool> closing;
  QObject recording;  // ends with the lists, before the fixture closes the sessions
  QObject::connect(&manager->sessions(), &NotifierSignals::changed, &recording, [&] {
    lists << manager->sessions().value();
    closing << manager->closingAll();
  });
  runTask(opened[1]->close(), 20s);
  // One close gives exactly one change, straight to the two others in their old order.
  EXPECT_EQ(lists, QList<TerminalSessions>{(TerminalSessions{opened[0], opened[2]})});
  EXPECT_EQ(links->calls.filter("forget:"), QStringList{"forget:" + opened[1]->id()});

  runTask(manager->closeAll(), 30s);
  // The first entry is from the single close above. After it, the oldest session leaves first,
  // then the other, so the lists hold one session and then none.
  EXPECT_EQ(lists.mid(1), (QList<TerminalSessions>{{opened[2]}, {}}));
  // One flag for each list: false for the session closed alone, true for both that left during
  // closeAll.
  EXPECT_EQ(closing, (QList<bool>{false, true, true}));
  EXPECT_FALSE(manager->closingAll());
  // Three in all, one for each session, so closeAll did not repeat the one that had been closed
  // before.
  EXPECT_EQ(links->calls.filter("forget:").size(), 3);
  EXPECT_EQ(links->calls.filter("revoke:").size(), 3);
}

TEST_F(SessionManagerSshdTest, PausesAndResumesReachEverySession) {
  // From here on `eventually` moves the manager's clock; without that, the manager's waits would
  // never end.
  manualClock = true;
  rebuildOnServer([this](SessionManagerImpl::Services& services) {
    services.clock = &clock;
    services.suspendThreshold = 60s;
  });
  pinServerKey();
  network.report(true, "wifi");
  const TerminalSessionPtr one = runTask(manager->openHost(passwordHost(SessionPersistence::none)));
  const TerminalSessionPtr two = runTask(manager->openHost(passwordHost(SessionPersistence::none)));
  ASSERT_TRUE(reaches(one, LinkState::connected));
  ASSERT_TRUE(reaches(two, LinkState::connected));

  manager->onAppPaused();
  clock.set(clock.now().addSecs(50));
  manager->onAppPaused();  // the first pause counts
  // The two steps add up to 100 s since the first pause, above the threshold of 60 s. Counted from
  // the second pause it would be 50 s, and the link would not be taken for lost.
  clock.set(clock.now().addSecs(50));
  manager->onAppResumed();
  // Two equal lines, one for each session, with the network that was reported before they were
  // opened.
  EXPECT_EQ(logged("resumed"), QStringList(2, "resumed: suspended 100 s · connected · link assumed lost · net wifi"));
  EXPECT_TRUE(reaches(one, LinkState::connected));
  EXPECT_TRUE(reaches(two, LinkState::connected));
  // Being connected is not enough, as both were connected before the pause; the log shows that
  // each was connected anew.
  EXPECT_EQ(logged("reconnected").size(), 2);
}

// Two sessions wait for a port nobody listens on, with a retry planned on the manual clock. That
// clock stands still outside `eventually`, so when the planned times vanish after the network
// report, it is the report that did it and not time passing.
TEST_F(SessionManagerSshdTest, ANetworkChangeCutsShortTheBackoffOfEverySessionWaitingForIt) {
  manualClock = true;
  rebuildOnServer([this](SessionManagerImpl::Services& services) {
    services.clock = &clock;
    services.tuning.preflightWindow = 200ms;
    services.tuning.preflightStep = 100ms;
  });
  const QString nowhere = host({.username = sshd.user(), .password = sshd.password()}, sshd.host(), closedPort());
  const TerminalSessionPtr one = runTask(manager->openHost(nowhere));
  const TerminalSessionPtr two = runTask(manager->openHost(nowhere));
  ASSERT_TRUE(eventually([&] { return one->link().nextRetryAt && two->link().nextRetryAt; }));
  EXPECT_EQ(one->link().reason, "unreachable");

  // The checks follow without any wait in between: the report must reach the sessions and restart
  // them before it returns.
  network.report(true, "ethernet");
  // The retry starts now instead of at its time.
  EXPECT_EQ(one->link().nextRetryAt, std::nullopt);
  EXPECT_EQ(two->link().nextRetryAt, std::nullopt);
  EXPECT_EQ(one->state(), LinkState::connecting);
}

// A lost connection normally leads to reconnecting, but here the entry with the address and the
// login has been deleted. The session has to notice this when the connection breaks, not at the
// deletion, and end for good.
TEST_F(SessionManagerSshdTest, ASessionWhoseHostLeftTheVaultFailsInsteadOfWaiting) {
  FaultProxy proxy(sshd.host(), sshd.port());
  pinServerKey(proxy.host(), proxy.port());
  const QString web =
      host({.username = sshd.user(), .password = sshd.password(), .persistence = SessionPersistence::none},
           proxy.host(), proxy.port());
  const TerminalSessionPtr session = runTask(manager->openHost(web));
  ASSERT_TRUE(reaches(session, LinkState::connected));

  const int reached = proxy.acceptedConnections();  // the reachability probe and the connection
  runTask(vault->remove(web));
  proxy.dropConnections();
  EXPECT_TRUE(reaches(session, LinkState::failed));
  EXPECT_EQ(session->link().reason, "host_removed");
  EXPECT_EQ(logged("failed"), QStringList{"failed: host_removed · host removed"});
  // Failed for good: no attempt goes out and nothing waits for an unlock.
  EXPECT_FALSE(waitUntil([&] { return session->state() != LinkState::failed; }, 500ms));
  EXPECT_EQ(proxy.acceptedConnections(), reached);
  // A failed session remains in the list, so its tab can still show the reason, until it is
  // closed.
  EXPECT_EQ(manager->sessions().value(), TerminalSessions{session});
}

// Two records carry this device's id: the one the open session published and one whose session
// nobody here has open. The housekeeping must tell them apart by the session id and delete just
// the second.
TEST_F(SessionManagerSshdTest, HousekeepingDropsThisDevicesRecordsThatNoOpenSessionOwns) {
  pinServerKey();
  signedIn.set(true);
  deviceId = "device-this";
  const QString web = passwordHost();
  const TerminalSessionPtr session = runTask(manager->openHost(web));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  // Waiting for the session's own record first makes sure that the count of one further down is
  // reached by deleting, not by a record that is still to come.
  EXPECT_TRUE(eventually([&] { return records().size() == 1; }));  // the session publishes itself

  // A record this device left behind (a crash) goes at the next store change; the open
  // session's own stays.
  put(std::make_shared<const LiveSessionItem>(VaultIds::random(), now(),
                                              LiveSessionItem::Fields{.hostId = web,
                                                                      .sessionId = "crashedaaaaa",
                                                                      .deviceId = "device-this",
                                                                      .startedAt = now(),
                                                                      .lastSeenAt = now()}));
  EXPECT_TRUE(eventually([&] { return records().size() == 1; }));
  ASSERT_EQ(records().size(), 1);
  // The count does not say which of the two records stayed, so the session id is compared as well.
  EXPECT_EQ(records().first()->sessionId(), session->id());
}

}  // namespace
}  // namespace quorindal::test
