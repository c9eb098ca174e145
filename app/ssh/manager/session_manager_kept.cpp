/*
 * Connects the open sessions with the bookkeeping of kept ones: it starts the search for kept
 * sessions on a host and tells kept_ which ids are in use here. The id sets are built from the
 * session list at each call, so they follow openings and closings.
 */
#include "ssh/links/local_host_publisher.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/remote_script.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {

QCoro::Task<void> SessionManagerImpl::discoverKept(SshSessionPtr session) {
  const ActivePersistence persistence = session->persistence();
  // Without a vault host, or without tmux or screen actually in use, there is nothing to search.
  if (!session->hostId() || (persistence != ActivePersistence::tmux && persistence != ActivePersistence::screen)) {
    co_return;
  }
  // The lambda holds the session, since runRemoteScript() takes its runner by reference.
  RemoteExec exec = [session](QString command, std::chrono::milliseconds limit) {
    return runRemoteScript(*session, std::move(command), limit);
  };
  QCoro::Task<void> discovering = kept_.discoverOnHost(*session->hostId(), persistence == ActivePersistence::screen,
                                                       std::move(exec), [this] { return openSshIds(); });
  co_await std::move(discovering);
}

// Counts every listed session, even one just closed, whereas openSshIds() and openLocalIds() leave
// closed ones out.
void SessionManagerImpl::reconcileOwnLiveItems() {
  QSet<QString> ids;
  for (const SshSessionPtr& session : sshSessions()) ids.insert(session->id());
  for (const LocalSessionPtr& session : localSessions()) ids.insert(session->sessionId());
  kept_.reconcileOwn(ids);
}

QSet<QString> SessionManagerImpl::openSshIds() const {
  QSet<QString> ids;
  for (const SshSessionPtr& session : sshSessions()) {
    if (session->state() != LinkState::closed) ids.insert(session->id());
  }
  return ids;
}

QSet<QString> SessionManagerImpl::openLocalIds() const {
  QSet<QString> ids;
  for (const LocalSessionPtr& session : localSessions()) {
    if (session->state() != LinkState::closed) ids.insert(session->sessionId());
  }
  return ids;
}

bool SessionManagerImpl::isLocalRecord(const LiveSessionItem& record) const {
  return localShare_ && record.hostId() == localShare_->localHostId() && localShare_->localMultiplexer() &&
         ptySpawner_.supported();
}

}  // namespace quorindal
