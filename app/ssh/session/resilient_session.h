#pragma once

#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/keys/install_key_result.h"
#include "ssh/manager/remote_command_runner.h"
#include "ssh/manager/session_target.h"
#include "ssh/session/host_key_check.h"
#include "ssh/session/keep_alive.h"
#include "ssh/session/live_session_publisher.h"
#include "ssh/session/port_forward_manager.h"
#include "ssh/session/reconnect_backoff.h"
#include "ssh/session/session_environment.h"
#include "ssh/session/terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/transport/socket_handle.h"
#include "ssh/transport/ssh_credentials.h"
#include "ssh/transport/ssh_transport.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class LinkAgent;
class SftpBrowser;

// How a session comes into being besides its host.
struct ResilientSessionOptions {
  bool handoff = false;               // takes over a session running on another device
  std::optional<QString> liveItemId;  // a kept record of this device to take over
  std::optional<QString> sessionId;   // else a new persistent session id is drawn
};

// The terminal tab of an SSH host that stays usable while the network comes and goes. Each
// connection attempt waits for the network, races the host's access paths, connects with
// host-key pinning, attaches the shell inside the host's tmux or screen session, and then
// keeps the link alive. Fatal failures stop in `failed` until the user acts; every other
// failure retries with backoff.
//
// Everything runs on the UI event loop. Every asynchronous step carries the generation of the
// attempt it belongs to and does nothing once a newer attempt, a loss or a close has moved
// the generation on, or once the session is gone.
class ResilientSession final : public TerminalSession, public RemoteCommandRunner {
  Q_OBJECT
 public:
  // Reads the password and keys from the vault at every attempt; raises VaultException while
  // the vault is locked ("host_removed" once the host is gone from an unlocked vault).
  using CredentialsProvider = std::function<QCoro::Task<SshCredentials>()>;

  using Options = ResilientSessionOptions;

  ResilientSession(CredentialsProvider credentials, SessionEnvironment environment, SessionSpec spec,
                   Options options = {}, QObject* parent = nullptr);
  ~ResilientSession() override;

  // Begins the first attempt.
  void start();

  QString id() const override { return id_; }
  std::optional<QString> hostId() const override { return spec_.hostId; }
  QString title() const override;
  std::optional<QString> customName() const override { return customName_; }
  QString endpoint() const override;
  LinkStatus link() const override { return link_; }
  ConnectProgress connectProgress() const override { return progress_; }
  ActivePersistence persistence() const override { return persistence_; }
  QStringList alsoOpenOn() const override;
  SessionLinks links() const override { return links_; }
  QList<HostPath> paths() const override;
  std::optional<HostPath> forcedPath() const override { return forcedPath_; }
  TerminalEmulator& terminal() override { return *terminal_; }
  std::optional<QString> terminalPaletteId() const override { return spec_.terminalPaletteId; }

  void sendText(const QString& text) override;
  void resize(int columns, int rows) override;
  void rename(const std::optional<QString>& name) override;
  QCoro::Task<void> reconnectNow() override;
  QCoro::Task<void> usePath(std::optional<HostPath> path) override;
  QCoro::Task<void> runSnippet(QString snippetId) override;
  QCoro::Task<void> close() override;
  QCoro::Task<void> terminate() override;

  // Connected with a shell attached and a live transport.
  bool isConnected() const override;
  // The pass-through operations raise std::logic_error "session is not connected" unless
  // connected; the transport's own errors pass through unchanged.
  QCoro::Task<SshExecResult> exec(QString command, std::optional<QString> stdinText = std::nullopt,
                                  std::chrono::milliseconds timeout = SshTransport::kDefaultExecTimeout) override;
  QCoro::Task<std::shared_ptr<SshProcess>> openProcess(QString command);
  // A listener on the host leading to `destinationAddress`:`destinationPort` on this side; it
  // ends with the connection.
  QCoro::Task<std::shared_ptr<ForwardHandle>> openRemoteForward(QString bindAddress, int bindPort,
                                                                QString destinationAddress, int destinationPort);
  // At most one browser per connection; closed when the connection goes.
  QCoro::Task<std::shared_ptr<SftpBrowser>> sftp();
  // Never raises: "not_connected", "timeout" and other failures are `failed` results.
  QCoro::Task<InstallKeyResult> installPublicKey(QString publicKeyLine);

  // Called by the session manager for every open session.
  void onAppPaused();
  void onAppResumed();
  void onNetworkChanged();  // the wake handling

  // The link manager writes the session's links through this.
  void setLinks(SessionLinks links);

  // The session manager that created the session is going, with the services it handed over
  // (the engine resets or shuts down) while a tab or a retry still holds the session. The
  // session stops for good: no retry, attempt or keep-alive goes on, its connection is cut and
  // it stays `failed` (its live record and tmux session as they were); only a close already
  // under way finishes, on its own connection and the clock. Nothing then reaches the manager's
  // services again.
  void managerGone();

  const SessionSpec& spec() const { return spec_; }
  bool isHandoff() const { return handoff_; }
  // The restricted agent forwarded to the host on every connection.
  std::shared_ptr<LinkAgent> linkAgent() const { return linkAgent_; }
  // The tmux socket the session's tmux commands use ("quorindal", or an earlier one it found).
  QString tmuxSocket() const { return tmuxSocket_; }
  // "ResilientSession(" endpoint ", " state name ")".
  QString toString() const;

  // Whether an address belongs to a local network (".local" names and private IPv4 ranges).
  static bool isLocalNetworkPath(const HostPath& path);

 private:
  struct Race;
  // A continuation's right to act: the session still exists and the generation of its attempt
  // is the current one (a newer attempt, a loss or a close renews the lifetime).
  quint64 nextGeneration() { return life_.renew().generation(); }

  Clock& clock() const { return *env_.clock; }
  bool isMultiPath() const { return paths().size() >= 2; }
  bool isClosedState() const { return link_.state == LinkState::closed; }
  LinkState retryState() const { return hasConnected_ ? LinkState::reconnecting : LinkState::connecting; }
  bool isRetrying() const;
  QString endpointOf(const HostPath& path) const;
  void log(const QString& event, const QString& detail) const;

  // Observables.
  void setStatus(LinkStatus status);
  void setProgress(ConnectProgress progress);
  void setStage(quint64 generation, ConnectStage stage);
  void setPersistence(ActivePersistence persistence);

  // The attempt cycle.
  QCoro::Task<void> runAttempt(quint64 generation);
  QCoro::Task<void> attemptSteps(quint64 generation);
  void classifyFailure(std::exception_ptr failure, const QDateTime& startedAt);
  void fail(const QString& reason, const std::optional<QString>& detail);
  void restartNow(std::optional<QString> reason = std::nullopt, bool userInitiated = false);
  QCoro::Task<void> watchTransport(SshTransport* transport, quint64 generation);
  HostKeyVerifier verifierFor(bool interactive);

  // Reactions.
  void handleOnlineChanged(bool online);
  void handleVaultStatus();
  void handleLinksChanged();

  // Backoff and keep-alive.
  void attemptFailed(const QString& reason, const QDateTime& startedAt, const std::optional<QString>& detail);
  void scheduleReconnect(const QString& reason);
  void cancelRetry();
  void startKeepAlive(quint64 generation);
  void livenessProbe();
  void declareDead(quint64 generation, const QString& reason, bool immediate = false);
  void transportLost(quint64 generation, const QString& reason);
  void handleLost(const QString& reason, bool immediate = false);

  // The access-path race.
  QList<HostPath> raceOrder() const;
  // The winning path's open connection (empty through a relay), or none when no path answered.
  QCoro::Task<std::optional<SocketHandle>> preflight(quint64 generation);
  QCoro::Task<std::shared_ptr<Race>> race(quint64 generation);
  void startNextDirect(const std::shared_ptr<Race>& race);
  struct PathReach {
    std::optional<QString> failure;
    SocketHandle connection;
  };
  QCoro::Task<PathReach> probePath(std::shared_ptr<Race> race, HostPath path, std::chrono::milliseconds limit);
  QCoro::Task<void> probeDirect(std::shared_ptr<Race> race, HostPath path);
  QCoro::Task<void> runRelays(std::shared_ptr<Race> race);
  void tryPath(const HostPath& path);
  PathProbe probeFor(const HostPath& path) const;
  void updateProbe(const Race& race, const PathProbe& probe);

  // Shell attach and exit.
  QCoro::Task<void> attach(SshTransport* transport, quint64 generation);
  QCoro::Task<std::optional<QString>> tmuxAttachCommand(SshTransport* transport, quint64 generation, bool reconnection);
  QCoro::Task<std::shared_ptr<SshShell>> reattachTmuxAhead(SshTransport* transport, quint64 generation);
  void afterAttach(SshTransport* transport, quint64 generation, bool reconnection);
  void shellExit(quint64 generation, std::optional<int> status);
  QCoro::Task<void> endAfterShellExit(std::optional<int> status);

  // Close.
  QCoro::Task<void> closeSession(bool terminate);
  QCoro::Task<QString> endRemoteShell(SshTransport& transport, std::shared_ptr<SshShell> shell, bool terminate);
  QCoro::Task<std::optional<int>> countClients(SshTransport& transport);
  QCoro::Task<bool> tmuxShouldKill(SshTransport& transport, std::optional<int> before);
  QCoro::Task<void> revokeLinksBounded();
  // Closes within a few seconds, else cuts it; the object goes once its end was announced.
  QCoro::Task<void> closeTransport(std::unique_ptr<SshTransport> transport);
  void closeBrowser();
  void forgetConnection();  // the shell and the transport of the connection that went
  void stopListening();

  Lifetime life_;  // ended first by the destructor
  CredentialsProvider credentials_;
  SessionEnvironment env_;
  SessionSpec spec_;
  bool handoff_ = false;
  QString id_;
  QString tmuxSocket_;
  HostPath currentPath_;
  std::optional<HostPath> forcedPath_;
  std::optional<HostPath> lastConnectedPath_;
  std::optional<QDateTime> lastRelayFailure_;
  int retryCounter_ = 0;
  int columns_ = 80;
  int rows_ = 24;
  bool closed_ = false;
  bool managerGone_ = false;
  bool hasConnected_ = false;
  bool userInitiated_ = true;
  bool waitingForVault_ = false;
  std::optional<quint64> attemptInFlight_;
  std::optional<QDateTime> attemptStartedAt_;
  std::optional<QDateTime> pausedAt_;
  bool scrollbackPrefilled_ = false;

  LinkStatus link_;
  ConnectProgress progress_;
  ActivePersistence persistence_ = ActivePersistence::unknown;
  SessionLinks links_;
  std::optional<QString> customName_;

  // The terminal, with the output's batching, on its own thread.
  std::unique_ptr<TerminalEmulator> terminal_;
  ReconnectBackoff backoff_;
  std::unique_ptr<PortForwardManager> forwards_;
  std::shared_ptr<LinkAgent> linkAgent_;
  std::unique_ptr<HostKeyCheck> hostKeyCheck_;
  std::unique_ptr<KeepAlive> keepAlive_;
  std::unique_ptr<LiveSessionPublisher> publisher_;  // none without a live-session store

  std::unique_ptr<SshTransport> transport_;
  std::shared_ptr<SshShell> shell_;
  std::shared_ptr<SftpBrowser> sftp_;
  ScheduledCallHandle retryTimer_;
  ScheduledCallHandle shellExitTimer_;
  QList<QMetaObject::Connection> listeners_;  // network, vault and store
};

}  // namespace quorindal
