/*
 * Waits for a session's link to come up and then starts a repository clone over it. The wait folds
 * link changes, the session's destruction and a timeout into one yes or no, and the first of them
 * to arrive decides. Only a yes, with the session still alive, leads on to the clone; everything
 * else returns a notConnected result.
 */
#include "core/clock.h"
#include "ssh/editor/git_clone.h"
#include "ssh/session/resilient_session.h"

#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>

#include <QCoroFuture>

#include <memory>

namespace quorindal {
namespace {

// The answer a link state gives the wait; none while it may still connect.
std::optional<bool> answerFor(LinkState state) {
  switch (state) {
    case LinkState::connected:
      return true;
    case LinkState::failed:
    case LinkState::closed:
      return false;
    default:
      return std::nullopt;
  }
}

}  // namespace

QCoro::Task<bool> GitCloneService::waitConnected(ResilientSession& session, Clock& clock) {
  if (const std::optional<bool> now = answerFor(session.link().state)) co_return *now;

  // Shared because the handlers and the timer callback each keep a copy of it.
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  const auto end = [promise](bool answer) {
    if (promise->future().isFinished()) return;  // the wait ends once; later changes are ignored
    promise->addResult(answer);
    promise->finish();
  };
  // Lives only as long as this wait: its connections are the listener, gone with it.
  QObject listener;
  // Reads the current state at each change; one without an answer leaves the wait running.
  QObject::connect(&session, &TerminalSession::linkChanged, &listener, [&session, end] {
    if (const std::optional<bool> answer = answerFor(session.link().state)) end(*answer);
  });
  QObject::connect(&session, &QObject::destroyed, &listener, [end] { end(false); });
  const ScheduledCallHandle timeout = clock.schedule(kConnectWait, [end] { end(false); });
  // Runs on every way out, so an answered wait leaves no timer pending.
  const auto cancelTimeout = qScopeGuard([timeout] { timeout->cancel(); });

  QFuture<bool> answered = promise->future();
  co_return co_await answered;
}

QCoro::Task<GitCloneResult> GitCloneService::remote(TerminalSession& session, std::optional<QString> branch,
                                                    QString folder, QString token, QString cloneUrl) const {
  // Copied before the first suspension, so nothing after it reads a member of this service.
  const QString webAddress = webAddress_;
  auto* ssh = qobject_cast<ResilientSession*>(&session);
  if (!ssh) co_return GitCloneResult::failed(GitCloneFailure::notConnected);
  const QPointer<ResilientSession> stillOpen(ssh);  // the session, not this service
  QCoro::Task<bool> waiting = waitConnected(*ssh, clock_);
  const bool connected = co_await std::move(waiting);
  // The session can vanish between a true answer and this resumption, so both are checked.
  if (!connected || !stillOpen) co_return GitCloneResult::failed(GitCloneFailure::notConnected);
  QCoro::Task<GitCloneResult> cloning = GitClone::cloneRemote(*stillOpen, std::move(branch), std::move(folder),
                                                              std::move(token), std::move(cloneUrl), webAddress);
  co_return co_await std::move(cloning);
}

}  // namespace quorindal
