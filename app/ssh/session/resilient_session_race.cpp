// Waiting for the network and racing the host's access paths before each attempt, and the
// user's choice of a path.
#include "core/invalid_argument_error.h"
#include "ssh/links/relay_paths.h"
#include "ssh/session/resilient_session.h"
#include "ssh/session/seconds_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <coroutine>

namespace quorindal {

// One race of the access paths; probes and timers of a race outlive neither its decision nor
// its generation.
struct ResilientSession::Race {
  explicit Race(LifetimeGuard raceGuard) : guard(raceGuard) {}

  LifetimeGuard guard;
  std::chrono::milliseconds limit{};
  QList<HostPath> direct;
  QList<HostPath> relays;
  QStringList log;  // one line per skipped or failed path
  QString reason = reasons::unreachable;
  bool decided = false;
  std::optional<HostPath> winner;
  SocketHandle winnerConnection;  // the winning probe's connection (none through a relay)
  int pending = 0;                // direct paths without a result yet
  int started = 0;
  bool relaysStarted = false;
  bool relaysDone = false;
  ScheduledCallHandle stagger;
  ScheduledCallHandle relayTimer;
  std::coroutine_handle<> waiter;

  // Taken once. Stale races are decided too, with no winner, so that nothing waits for ever.
  void decide(std::optional<HostPath> path, SocketHandle connection = {}) {
    if (decided) return;
    decided = true;
    winner = std::move(path);
    winnerConnection = std::move(connection);
    if (std::coroutine_handle<> resume = std::exchange(waiter, {})) resume.resume();
  }
  int startedPending() const { return pending - int(direct.size() - started); }

  struct Decision {
    Race& race;
    bool await_ready() const noexcept { return race.decided; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race.waiter = handle; }
    void await_resume() const noexcept {}
  };
};

namespace {

QString pathName(const HostPath& path) { return path.label().isEmpty() ? path.key() : path.label(); }

bool sameProbePath(const HostPath& a, const HostPath& b) { return a.sameEndpoint(b) && a.label() == b.label(); }

// Only cellular: local-network names cannot be reached from here.
bool isMobileOnly(const QString& summary) {
  const QStringList kinds = summary.split(QLatin1Char('+'));
  return kinds.contains(QStringLiteral("mobile")) && !kinds.contains(QStringLiteral("wifi")) &&
         !kinds.contains(QStringLiteral("ethernet")) && !kinds.contains(QStringLiteral("vpn"));
}

QString failureReason(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SshConnectException& error) {
    if (error.kind() == SshConnectFailure::timeout) return reasons::timeout;
  } catch (...) {
    // Any other failure: the generic reason below.
  }
  return reasons::unreachable;
}

std::optional<HostPath> matchRaceEndpoint(const QList<HostPath>& paths, const HostPath& wanted) {
  for (const HostPath& path : paths) {
    if (path.sameEndpoint(wanted)) return path;
  }
  return std::nullopt;
}

}  // namespace

bool ResilientSession::isLocalNetworkPath(const HostPath& path) {
  const QString address = path.address().toLower();
  if (address.endsWith(QStringLiteral(".local"))) return true;
  static const QRegularExpression ipv4(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
  const QRegularExpressionMatch match = ipv4.match(address);
  if (!match.hasMatch()) return false;
  const int first = match.captured(1).toInt();
  const int second = match.captured(2).toInt();
  return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

QList<HostPath> ResilientSession::raceOrder() const {
  // 1. A forced path is the only one tried.
  if (forcedPath_) return {*forcedPath_};
  // 2. The current path first, then the others; direct paths before relays.
  const QList<HostPath> all = paths();
  QList<HostPath> order;
  if (const std::optional<HostPath> current = matchRaceEndpoint(all, currentPath_)) order.append(*current);
  for (const HostPath& path : all) {
    if (!path.sameEndpoint(currentPath_)) order.append(path);
  }
  std::stable_partition(order.begin(), order.end(),
                        [](const HostPath& path) { return !RelayPaths::isRelayPath(path); });
  return order;
}

QCoro::Task<std::optional<SocketHandle>> ResilientSession::preflight(quint64 generation) {
  const LifetimeGuard guard = life_.guardOf(generation);
  // 1. The preflight window ends at this deadline.
  const QDateTime deadline = clock().now().addMSecs(env_.preflightWindow.count());
  bool waited = false;
  // 2. Races until one wins, the window ends or the request goes stale.
  while (!guard.stale()) {
    // 2.1 Without a network the session's own reaction takes over.
    if (closed_ || !env_.network->online()) co_return std::nullopt;
    // 2.2 A race over the host's paths.
    const QDateTime raceStart = clock().now();
    QCoro::Task<std::shared_ptr<Race>> racing = race(generation);
    const std::shared_ptr<Race> result = co_await std::move(racing);
    if (guard.stale() || closed_) co_return std::nullopt;
    // 2.3 A winner.
    if (result->winner) {
      currentPath_ = *result->winner;
      if (waited || isMultiPath()) {
        setStatus(LinkStatus{
            .state = retryState(), .attempt = retryCounter_, .reason = link_.reason, .forcedPath = currentPath_});
      }
      co_return std::move(result->winnerConnection);
    }
    // 2.4 Nothing answered.
    const QString pathsText =
        isMultiPath() ? QStringLiteral(" · paths: ") + result->log.join(QStringLiteral(", ")) : QString();
    if (clock().now() < deadline) {
      if (!waited) {
        log(QStringLiteral("waiting_network"),
            result->reason + QStringLiteral(" · net ") + env_.network->summary() + pathsText);
      }
      setStatus(LinkStatus{.state = retryState(),
                           .attempt = retryCounter_,
                           .reason = result->reason,
                           .nextRetryAt = Timestamp::fromDateTime(clock().now().addMSecs(env_.preflightStep.count())),
                           .waiting = true});
      SleepAwaiter step = sleepFor(clock(), env_.preflightStep);
      co_await step;
      waited = true;
      continue;
    }
    attemptFailed(result->reason, raceStart, QStringLiteral("preflight window") + pathsText);
    co_return std::nullopt;
  }
  co_return std::nullopt;
}

QCoro::Task<std::shared_ptr<ResilientSession::Race>> ResilientSession::race(quint64 generation) {
  auto race = std::make_shared<Race>(life_.guardOf(generation));
  // 1. The order of the paths; on a mobile-only network with relays, local-network paths are skipped.
  const QList<HostPath> order = raceOrder();
  const bool anyRelay =
      std::any_of(order.begin(), order.end(), [](const HostPath& p) { return RelayPaths::isRelayPath(p); });
  const bool skipLocal = !forcedPath_ && anyRelay && isMobileOnly(env_.network->summary());

  // 2. and 3. The probes in race order; skipped paths head the log.
  QList<PathProbe> probes;
  for (const HostPath& path : order) {
    if (RelayPaths::isRelayPath(path)) {
      race->relays.append(path);
      probes.append(PathProbe{.path = path});
    } else if (skipLocal && isLocalNetworkPath(path)) {
      probes.append(PathProbe{.path = path, .state = PathProbeState::skipped, .reason = reasons::notOnLan});
      race->log.append(pathName(path) + QStringLiteral(" skipped"));
    } else {
      race->direct.append(path);
      probes.append(PathProbe{.path = path});
    }
  }
  setProgress(ConnectProgress{.stage = ConnectStage::probing, .probes = probes, .path = std::nullopt});

  // 4. and 5. Each probe's limit, and what is still pending.
  race->limit = paths().size() < 2 ? env_.singlePathProbeTimeout : env_.multiPathProbeTimeout;
  race->pending = int(race->direct.size());
  race->relaysDone = race->relays.isEmpty();

  // 6. The first direct path starts.
  startNextDirect(race);

  // 7. Relays go after the direct paths had their head start.
  if (!race->relays.isEmpty()) {
    if (race->direct.isEmpty()) {
      runRelays(race);
    } else {
      const bool relayFailedLately = lastRelayFailure_ && lastRelayFailure_->msecsTo(clock().now()) < 60000;
      const std::chrono::milliseconds delay = relayFailedLately ? race->limit : env_.quickRelayDelay;
      race->relayTimer = clock().schedule(delay, [this, race] {
        if (race->guard.stale()) return race->decide(std::nullopt);
        runRelays(race);
      });
    }
  }

  // 8. Nothing to try.
  if (race->pending == 0 && race->relaysDone) race->decide(std::nullopt);

  // 9. The race waits for its decision, then stops its timers.
  Race::Decision decision{*race};
  co_await decision;
  if (race->relayTimer) race->relayTimer->cancel();
  if (race->stagger) race->stagger->cancel();
  if (race->guard.stale()) co_return race;
  if (race->winner) setProgress(progress_.copyWith(std::nullopt, std::nullopt, race->winner));
  // 10. The race, decided or not, goes to the caller.
  co_return race;
}

void ResilientSession::startNextDirect(const std::shared_ptr<Race>& race) {
  if (race->stagger) race->stagger->cancel();
  if (race->started >= race->direct.size() || race->decided || race->guard.stale()) return;
  const HostPath path = race->direct[race->started++];
  if (race->started < race->direct.size()) {
    race->stagger = clock().schedule(env_.directStagger, [this, race] {
      if (race->guard.stale()) return race->decide(std::nullopt);
      startNextDirect(race);
    });
  }
  probeDirect(race, path);
}

// Steps 1 to 5 of a path's probe: a TCP connection within `limit`. Answers the failure's
// reason, or the connection when the path answered (kept for the connect, closed when another
// path wins); the probe and the race's log show it.
QCoro::Task<ResilientSession::PathReach> ResilientSession::probePath(std::shared_ptr<Race> race, HostPath path,
                                                                     std::chrono::milliseconds limit) {
  tryPath(path);
  updateProbe(*race, probeFor(path).copyWith(PathProbeState::trying));
  Clock& timeSource = clock();
  const QDateTime startedAt = timeSource.now();
  PathReach reach;
  try {
    // A session that goes takes its probes' sockets with it at once.
    QCoro::Task<SocketHandle> reaching =
        env_.connector->reach(SshEndpoint{path.address(), path.port(), spec_.endpoint.username}, limit, *this);
    reach.connection = co_await std::move(reaching);
  } catch (...) {
    reach.failure = failureReason(std::current_exception());
  }
  if (race->guard.gone()) co_return reach;
  const std::chrono::milliseconds elapsed{startedAt.msecsTo(timeSource.now())};
  if (!reach.failure) {
    updateProbe(*race, probeFor(path).copyWith(PathProbeState::reached, std::nullopt, elapsed));
    co_return reach;
  }
  const QString failure = *reach.failure;
  race->reason = failure;
  race->log.append(pathName(path) + QLatin1Char(' ') + failure + QLatin1Char(' ') + secondsText(elapsed) +
                   QStringLiteral(" s"));
  updateProbe(*race, probeFor(path).copyWith(PathProbeState::failed, failure, elapsed));
  co_return reach;
}

QCoro::Task<void> ResilientSession::probeDirect(std::shared_ptr<Race> race, HostPath path) {
  // 1. to 5. The path is probed; one that answers in time wins.
  QCoro::Task<PathReach> probing = probePath(race, path, race->limit);
  PathReach reach = co_await std::move(probing);
  if (race->guard.gone()) co_return race->decide(std::nullopt);
  if (!reach.failure && !race->guard.stale()) race->decide(path, std::move(reach.connection));
  // 6. A probe done: the next direct path starts, or the race ends without a winner.
  --race->pending;
  if (race->decided) co_return;
  if (race->guard.stale()) co_return race->decide(std::nullopt);
  if (race->started < race->direct.size() && race->startedPending() == 0) {
    startNextDirect(race);
  } else if (race->started == race->direct.size() && race->pending == 0) {
    if (!race->relaysStarted && !race->relays.isEmpty()) {
      runRelays(race);
    } else if (race->relaysDone) {
      race->decide(std::nullopt);
    }
  }
}

// One relay after the other, once per race.
QCoro::Task<void> ResilientSession::runRelays(std::shared_ptr<Race> race) {
  if (race->relaysStarted) co_return;
  race->relaysStarted = true;
  for (const HostPath& relay : std::as_const(race->relays)) {
    if (race->decided) co_return;
    if (race->guard.stale()) co_return race->decide(std::nullopt);
    QCoro::Task<PathReach> probing = probePath(race, relay, env_.relayProbeTimeout);
    const PathReach reach = co_await std::move(probing);
    if (race->guard.gone()) co_return race->decide(std::nullopt);
    if (!reach.failure) co_return race->decide(relay);
  }
  race->relaysDone = true;
  if (race->pending == 0) race->decide(std::nullopt);
}

void ResilientSession::tryPath(const HostPath& path) {
  currentPath_ = path;
  if (isMultiPath()) setStatus(link_.copyWith(path));
}

PathProbe ResilientSession::probeFor(const HostPath& path) const {
  for (const PathProbe& probe : progress_.probes) {
    if (sameProbePath(probe.path, path)) return probe;
  }
  return PathProbe{.path = path};
}

void ResilientSession::updateProbe(const Race& race, const PathProbe& probe) {
  if (race.guard.stale() || race.decided) return;
  QList<PathProbe> probes = progress_.probes;
  for (PathProbe& existing : probes) {
    if (sameProbePath(existing.path, probe.path)) existing = probe;
  }
  setProgress(progress_.copyWith(std::nullopt, probes));
}

QCoro::Task<void> ResilientSession::usePath(std::optional<HostPath> path) {
  // 1. A closed session takes no path.
  if (closed_) co_return;
  // 2. The asked path must be one of the host's.
  std::optional<HostPath> matched;
  if (path) {
    matched = matchRaceEndpoint(paths(), *path);
    if (!matched)
      throw InvalidArgumentError(QStringLiteral("path"), QStringLiteral("not a path of this host"), path->key());
  }
  // 3. The forced path is kept, and told when it changed.
  const std::optional<HostPath> previous = std::exchange(forcedPath_, matched);
  if (previous != forcedPath_) Q_EMIT forcedPathChanged();
  // 4. A forced path is used now: a connected session on another path reconnects, any other restarts.
  if (matched) {
    if (link_.state == LinkState::connected && currentPath_.sameEndpoint(*matched)) co_return;
    currentPath_ = *matched;
    log(QStringLiteral("path_forced"),
        matched->label().isEmpty() ? matched->key() : matched->label() + QStringLiteral(" · ") + matched->key());
    if (link_.state == LinkState::connected) {
      userInitiated_ = true;
      declareDead(life_.generation(), reasons::pathSwitch, true);
    } else if (!isClosedState()) {
      restartNow(std::nullopt, true);
    }
    co_return;
  }
  // 5. A connected session keeps its path until its next attempt.
  if (previous && link_.state != LinkState::connected) restartNow(std::nullopt, true);
}

}  // namespace quorindal
