#pragma once

// Self-reconnecting sessions against the real sshd fixture: the engine's own services over
// a test vault, a network monitor the test drives, a relay dialler of the tests' own, and a
// host-key decider that answers as the test says and remembers what it was asked.

#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/resilient_session.h"
#include "ssh/session/vault_host_key_store.h"
#include "ssh/session/vault_live_session_store.h"
#include "ssh/transport/fake_relay_dialer.h"
#include "support/fake_network_monitor.h"
#include "support/test_ssh_server.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace quorindal::test {

// Every status a session announced, in order.
class StatusRecorder {
 public:
  explicit StatusRecorder(ResilientSession& session);
  const QList<LinkStatus>& all() const { return statuses_; }
  QList<LinkState> states() const;
  // The states with consecutive repeats folded: connecting, connected, reconnecting …
  QList<LinkState> transitions() const;

 private:
  QList<LinkStatus> statuses_;
  QObject context_;
};

class ResilientSessionTest : public SessionVaultTest {
 protected:
  using Ms = std::chrono::milliseconds;

  ResilientSessionTest();
  ~ResilientSessionTest() override;

  // The engine's services over the test vault; timers run on `sessionClock`.
  SessionEnvironment environment();
  static SessionSpec specFor(const QString& address, int port, const QString& user, SessionPersistence persistence,
                             std::optional<QString> hostId = QStringLiteral("host-1"));
  static SessionSpec specFor(const TestSshServer& sshd, SessionPersistence persistence);

  ResilientSession& open(SessionSpec spec, SshCredentials credentials, ResilientSession::Options options = {});
  ResilientSession& open(SessionSpec spec, SshCredentials credentials, SessionEnvironment env,
                         ResilientSession::Options options = {});

  // Spins the event loop; with the manual clock as session clock it also moves that clock on
  // by `step` between looks.
  bool eventually(const std::function<bool()>& condition, Ms limit = Ms(20000), Ms step = Ms(50));
  bool reaches(const ResilientSession& session, LinkState state, Ms limit = Ms(20000));
  // Whether `text` shows on the terminal (screen or scrollback).
  static bool shows(ResilientSession& session, const QString& text);
  // Types a line and waits until `expected` shows.
  bool typeAndSee(ResilientSession& session, const QString& line, const QString& expected, Ms limit = Ms(15000));

  // How long the session's announced retry is ahead of the test's manual clock.
  Ms untilRetry(const ResilientSession& session) const;

  // Ends every open session (tmux and screen servers of the account go with the fixture).
  void closeAll();

  FakeNetworkMonitor network{true, QStringLiteral("wifi")};
  std::shared_ptr<FakeRelayDialer> dialer = std::make_shared<FakeRelayDialer>(QStringLiteral("127.0.0.1"), 1);
  SshClientConnector connector{dialer};
  VaultHostKeyStore hostKeys{*vault};
  Notifier<bool> signedIn{false};
  std::optional<QString> deviceId;
  VaultLiveSessionStore liveSessions{signedIn, [this] { return deviceId; }, QStringLiteral("desk"), *vault};

  bool trustNewKeys = true;
  QList<HostKeyPrompt> prompts;
  bool keepsSession = true;
  QStringList attached;  // "first" or "reconnection", per onAttached call
  QStringList touched;   // host id and "reconnection" flag, per touchHost call
  int revokeCalls = 0;
  QList<PortForwardItemPtr> forwards;
  QList<SnippetItemPtr> snippets;

  Clock* sessionClock = &Clock::system();
  std::vector<std::unique_ptr<ResilientSession>> sessions;
};

// The exit status of `command` run by /bin/sh on the host, as the engine runs its commands.
int hostStatus(const TestSshServer& sshd, const QString& command);

// Hands out fixed credentials, as the vault would.
ResilientSession::CredentialsProvider fixedCredentials(SshCredentials credentials);

}  // namespace quorindal::test
