/*
 * Drives one terminal session's link from user actions, network and vault changes and the app's
 * pauses. start, restartNow and handleVaultStatus each run an attempt under a new generation, and
 * a stage reported under an older number is dropped. setStatus stores each change, signals it and
 * lets the live record follow. The present state decides what an event does: a connected link is
 * probed, an offline one is started again, and closed is final. Terminal input reaches the shell
 * only while connected.
 */
#include "ssh/session/resilient_session.h"

#include "core/invalid_argument_error.h"
#include "ssh/links/link_agent.h"
#include "ssh/links/session_link.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/seconds_text.h"
#include "vault/vault_status.h"

namespace quorindal {
namespace {

// Returns the list's own entry, not `wanted`, so everything beyond the endpoint comes from the
// current list. A path that is no longer listed gives none, and the caller falls back.
std::optional<HostPath> matchEndpoint(const QList<HostPath>& paths, const std::optional<HostPath>& wanted) {
  if (!wanted) return std::nullopt;
  for (const HostPath& path : paths) {
    if (path.sameEndpoint(*wanted)) return path;
  }
  return std::nullopt;
}

KeepAlive::Timing keepAliveTiming(const SessionEnvironment& env) {
  return {.interval = env.keepAliveInterval, .maxMisses = env.keepAliveMaxMisses, .probeTimeout = env.probeTimeout};
}

}  // namespace

// env_ has to be initialised before id_ and backoff_, since both read env_.random. The argument of
// value_or is evaluated in any case, so a new id is drawn even when the options bring one.
ResilientSession::ResilientSession(CredentialsProvider credentials, SessionEnvironment environment, SessionSpec spec,
                                   Options options, QObject* parent)
    : TerminalSession(parent),
      credentials_(std::move(credentials)),
      env_(std::move(environment)),
      spec_(std::move(spec)),
      handoff_(options.handoff),
      // 1. The id: given, else a new persistent session id.
      id_(options.sessionId.value_or(RemotePersistence::newSessionId(*env_.random))),
      tmuxSocket_(RemotePersistence::socket()),
      backoff_(*env_.random) {
  // 2. The terminal: keystrokes go to the shell, size changes to the shell's pseudo-terminal.
  // 3. It batches the output itself (the backoff is made above), on its own thread.
  terminal_ = std::make_unique<TerminalEmulator>(columns_, rows_);
  // Both handlers capture `this`, which is why the destructor clears them.
  terminal_->setOutputHandler([this](const QString& text) { sendText(text); });
  terminal_->setResizeHandler([this](int columns, int rows) { resize(columns, rows); });

  // 4. Forced path: the via path among the access paths. Current path: that, else the last one.
  const QList<HostPath> access = spec_.accessPaths();
  forcedPath_ = matchEndpoint(access, spec_.viaPath);
  // Order of choice: the forced path, the last path if still listed, then the first one. The
  // access list must not be empty, because first() is evaluated even when an earlier choice wins.
  currentPath_ = forcedPath_.value_or(matchEndpoint(access, spec_.lastPath).value_or(access.first()));

  // 5. Forwards and the link agent live as long as the tab.
  forwards_ = std::make_unique<PortForwardManager>(spec_.endpoint.toString(), spec_.hostId, *env_.log);
  linkAgent_ = std::make_shared<LinkAgent>(spec_.label);
  hostKeyCheck_ = std::make_unique<HostKeyCheck>(*env_.hostKeys, *env_.log, clock(), env_.hostKeyDecider);
  keepAlive_ = std::make_unique<KeepAlive>(clock(), keepAliveTiming(env_));

  // 6. Listen to the network, the vault and the live-session store; alsoOpenOn is computed once
  // by the publisher. The links are written through setLinks.
  listeners_.append(connect(env_.network, &NetworkMonitor::onlineChanged, this,
                            [this](bool online) { handleOnlineChanged(online); }));
  if (env_.vaultStatus) {
    listeners_.append(connect(env_.vaultStatus, &NotifierSignals::changed, this, [this] { handleVaultStatus(); }));
  }
  // Without a live-session store publisher_ stays null, so its users test it first. The callbacks
  // read the session's members when called, so the publisher sees the state of that moment and not
  // a copy made here.
  if (env_.liveSessions) {
    LiveSessionPublisher::Session view{
        .hostId = spec_.hostId,
        .sessionId = id_,
        .label = spec_.label,
        .deviceHost = spec_.deviceHost,
        .isClosed = [this] { return closed_; },
        .isConnected = [this] { return link_.state == LinkState::connected; },
        .persistence = [this] { return persistence_; },
        .title = [this] { return title(); },
        .customName = [this] { return customName_; },
        .linkAliases =
            [this] {
              QStringList aliases;
              for (const auto& link : links_) aliases += link->activeAliases();
              return aliases;
            },
        .isMultiPath = [this] { return isMultiPath(); },
        .lastConnectedPath = [this] { return lastConnectedPath_; },
    };
    publisher_ = std::make_unique<LiveSessionPublisher>(*env_.liveSessions, clock(), std::move(view),
                                                        options.liveItemId, env_.heartbeatInterval);
    connect(&publisher_->alsoOpenOn(), &NotifierSignals::changed, this, &TerminalSession::alsoOpenOnChanged);
  }
}

// Order matters: pending work is invalidated first, then timers, listeners and terminal handlers
// are cut off, so that none of them calls into a half-destroyed session. The transport goes last,
// ended at once but deleted later from the event loop.
ResilientSession::~ResilientSession() {
  // Continuations that resume while the members go see the session as gone.
  life_.end();
  life_.renew();
  cancelRetry();
  if (shellExitTimer_) shellExitTimer_->cancel();
  for (const QMetaObject::Connection& connection : listeners_) disconnect(connection);
  if (terminal_) terminal_->clearHandlers();
  if (std::unique_ptr<SshTransport> transport = std::move(transport_)) {
    transport->destroy();
    transport.release()->deleteLater();  // its watcher hears of the end first
  }
}

void ResilientSession::start() {
  userInitiated_ = true;
  setStatus(LinkStatus{});
  runAttempt(nextGeneration());
}

QString ResilientSession::title() const { return customName_.value_or(spec_.label); }

QString ResilientSession::endpoint() const { return endpointOf(currentPath_); }

QString ResilientSession::endpointOf(const HostPath& path) const {
  return SshEndpoint{path.address(), path.port(), spec_.endpoint.username}.toString();
}

QStringList ResilientSession::alsoOpenOn() const {
  return publisher_ ? publisher_->alsoOpenOn().value() : QStringList();
}

// Prefers the host's paths as they are now over those the session was opened with. An unknown host
// or an empty list falls back to the spec.
QList<HostPath> ResilientSession::paths() const {
  if (spec_.hostId && env_.accessPathsForHost) {
    const std::optional<QList<HostPath>> current = env_.accessPathsForHost(*spec_.hostId);
    if (current && !current->isEmpty()) return *current;
  }
  return spec_.accessPaths();
}

QString ResilientSession::toString() const {
  return QStringLiteral("ResilientSession(") + endpoint() + QStringLiteral(", ") + linkStateName(link_.state) +
         QLatin1Char(')');
}

void ResilientSession::log(const QString& event, const QString& detail) const {
  if (managerGone_) return;  // the log may have gone with it
  env_.log->add({.endpoint = endpoint(), .event = event, .hostId = spec_.hostId, .detail = detail});
}

// Connecting counts only once a retry has been counted or an attempt is in flight; a session that
// is merely in its initial state is not retrying.
bool ResilientSession::isRetrying() const {
  return link_.state == LinkState::reconnecting ||
         (link_.state == LinkState::connecting && (retryCounter_ > 0 || attemptInFlight_.has_value()));
}

// Every change of the link goes through here.
void ResilientSession::setStatus(LinkStatus status) {
  // 1. Closed is final.
  if (isClosedState()) return;
  // 2. A multi-path host always shows the path tried or in use.
  if (!status.forcedPath && isMultiPath()) status.forcedPath = currentPath_;
  // 3. Store and tell.
  const LinkStatus previous = std::exchange(link_, std::move(status));
  Q_EMIT linkChanged();
  // 4. The live record follows a change of state, or of the path while connected.
  if (previous.state == link_.state) {
    // A connected session can move to another path without a change of state, and the record must
    // still follow. A missing path is compared as a default HostPath, so two missing ones count as
    // equal.
    const bool pathChanged = link_.state == LinkState::connected && previous.forcedPath.value_or(HostPath()).key() !=
                                                                        link_.forcedPath.value_or(HostPath()).key();
    if (!pathChanged) return;
  }
  // 5. The live record is published, unless the session closed.
  if (link_.state != LinkState::closed && publisher_) publisher_->publish();
}

void ResilientSession::setProgress(ConnectProgress progress) {
  if (isClosedState()) return;
  progress_ = std::move(progress);
  Q_EMIT connectProgressChanged();
}

// An attempt that has been superseded may still report stages; its generation no longer matches,
// so it cannot overwrite the progress of the newer one.
void ResilientSession::setStage(quint64 generation, ConnectStage stage) {
  if (generation != life_.generation()) return;
  setProgress(progress_.copyWith(stage));
}

void ResilientSession::setPersistence(ActivePersistence persistence) {
  if (persistence_ == persistence) return;
  persistence_ = persistence;
  Q_EMIT persistenceChanged();
}

// Drops any pending wait and counts from 1 again, so later backoff starts short. With no reason
// given, the previous one stays visible during the new attempt. userInitiated_ is only ever raised
// here, never cleared.
void ResilientSession::restartNow(std::optional<QString> reason, bool userInitiated) {
  cancelRetry();
  waitingForVault_ = false;
  if (userInitiated) userInitiated_ = true;
  retryCounter_ = 1;
  setStatus(LinkStatus{.state = retryState(), .attempt = 1, .reason = reason ? reason : link_.reason});
  runAttempt(nextGeneration());
}

// A connected link is probed and not torn down, so asking to reconnect does not by itself cost a
// working shell. This is also the way out of the failed state, which network changes leave alone.
QCoro::Task<void> ResilientSession::reconnectNow() {
  if (closed_) co_return;
  switch (link_.state) {
    case LinkState::connecting:
    case LinkState::reconnecting:
    case LinkState::offline:
    case LinkState::failed:
      restartNow(std::nullopt, true);
      break;
    case LinkState::connected:
      livenessProbe();
      break;
    case LinkState::closed:
      break;
  }
}

// Acts only if an attempt is parked on the locked vault. Clearing the flag first keeps a second
// unlock signal from starting another attempt. Unlike restartNow, it leaves the retry count as it
// is.
void ResilientSession::handleVaultStatus() {
  if (closed_ || !waitingForVault_ || env_.vaultStatus->value() != VaultStatus::unlocked) return;
  waitingForVault_ = false;
  runAttempt(nextGeneration());
}

void ResilientSession::handleOnlineChanged(bool online) {
  if (closed_) return;
  if (online) {
    if (link_.state == LinkState::offline) {
      restartNow();
    } else if (link_.state == LinkState::connected) {
      livenessProbe();
    }
    return;
  }
  // Going offline parks a retrying session, since waiting out the backoff would be pointless. A
  // connected link is left as it is, and so is a session waiting for the vault, which needs the
  // unlock and not the network.
  if (isRetrying() && !waitingForVault_) {
    cancelRetry();
    setStatus(LinkStatus{.state = LinkState::offline, .attempt = retryCounter_, .reason = link_.reason});
  }
}

void ResilientSession::onNetworkChanged() {
  if (closed_) return;
  const bool online = env_.network->online();
  switch (link_.state) {
    case LinkState::connecting:
    case LinkState::reconnecting: {
      if (!isRetrying() || !online || waitingForVault_) return;
      if (retryTimer_ && retryTimer_->isActive()) {
        restartNow();  // the backoff wait is skipped
        return;
      }
      // An attempt still running after 2 s may be tied to the old network, so it is replaced: at
      // 1999 ms it is left alone, at 2000 ms it restarts. An attempt of an earlier generation does
      // not count.
      const bool stuck = attemptInFlight_ == life_.generation() && attemptStartedAt_ &&
                         attemptStartedAt_->msecsTo(clock().now()) >= 2000;
      if (stuck) restartNow();
      return;
    }
    case LinkState::connected:
      livenessProbe();
      return;
    case LinkState::offline:
      if (online) restartNow();
      return;
    // A failed session stays failed when the network changes; only an explicit request starts it
    // again.
    case LinkState::failed:
    case LinkState::closed:
      return;
  }
}

// Keeps the first of several pause signals, so a repeated one does not shorten the measured pause.
void ResilientSession::onAppPaused() {
  if (!closed_ && !pausedAt_) pausedAt_ = clock().now();
}

void ResilientSession::onAppResumed() {
  if (closed_) return;
  // Taking the time out clears it, so a second resume without a new pause logs nothing and only
  // runs the network check.
  const std::optional<QDateTime> pausedAt = std::exchange(pausedAt_, std::nullopt);
  if (pausedAt && !isClosedState()) {
    const std::chrono::milliseconds pause{pausedAt->msecsTo(clock().now())};
    // The comparison is strict: a pause exactly as long as the threshold still gets a probe. With
    // no threshold set, a link is never assumed lost here.
    const bool assumedLost = env_.suspendThreshold && *env_.suspendThreshold < pause;
    QString action = QStringLiteral("nothing");
    switch (link_.state) {
      case LinkState::connected:
        action = assumedLost ? QStringLiteral("link assumed lost") : QStringLiteral("probe");
        break;
      case LinkState::reconnecting:
      case LinkState::connecting:
      case LinkState::offline:
        action = QStringLiteral("retry now");
        break;
      default:
        break;
    }
    log(QStringLiteral("resumed"), QStringLiteral("suspended ") + secondsText(pause) + QStringLiteral(" s · ") +
                                       linkStateName(link_.state) + QStringLiteral(" · ") + action +
                                       QStringLiteral(" · net ") + env_.network->summary());
    // Declared dead without a probe, which would only delay the reconnect. The return skips
    // onNetworkChanged, so the same resume does not act on the link twice. The log entry above
    // comes first and so records the state found on resuming.
    if (assumedLost && link_.state == LinkState::connected) {
      declareDead(life_.generation(), reasons::suspended, true);
      return;
    }
  }
  onNetworkChanged();
}

void ResilientSession::setLinks(SessionLinks links) {
  links_ = std::move(links);
  Q_EMIT linksChanged();
  handleLinksChanged();
}

void ResilientSession::handleLinksChanged() {
  if (publisher_) publisher_->republish();
}

// Text that arrives while not connected is dropped, not queued, so old keystrokes never run in a
// later shell.
void ResilientSession::sendText(const QString& text) {
  if (link_.state != LinkState::connected || !shell_) return;
  shell_->write(text.toUtf8());
}

// The size is kept even with no shell to tell. Zero or negative sizes are ignored and leave the
// last good one in place.
void ResilientSession::resize(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return;
  columns_ = columns;
  rows_ = rows;
  if (link_.state == LinkState::connected && shell_) shell_->resize(columns, rows);
}

// Compares the name after customSessionName has processed it, so inputs that come out the same
// raise no signal. With none, title() goes back to the label.
void ResilientSession::rename(const std::optional<QString>& name) {
  const std::optional<QString> next = customSessionName(name);
  if (next == customName_) return;
  customName_ = next;
  Q_EMIT customNameChanged();
  if (publisher_) publisher_->republish();
}

// An unknown id throws InvalidArgumentError, which reaches the caller through the awaited task.
// The final newline makes the shell run the last line: "ls" is sent as "ls\n", while a script
// already ending in one is unchanged. While not connected, sendText discards the script and the
// task still completes normally.
QCoro::Task<void> ResilientSession::runSnippet(QString snippetId) {
  const SnippetItemPtr snippet = env_.snippetById ? env_.snippetById(snippetId) : nullptr;
  if (!snippet) throw InvalidArgumentError(QStringLiteral("snippetId"), QStringLiteral("unknown snippet"), snippetId);
  QString script = snippet->script();
  if (!script.endsWith(QLatin1Char('\n'))) script += QLatin1Char('\n');
  sendText(script);
  co_return;
}

}  // namespace quorindal
