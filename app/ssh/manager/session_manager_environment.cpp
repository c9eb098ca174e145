/*
 * Hands each new SSH session its services and callbacks, and answers when the session calls back.
 * Services go over as plain pointers, while what needs the manager's own state goes through
 * lambdas that test a lifetime guard first. A session that connects comes back through attached(),
 * which lets the link manager act on it and, on a first connection, looks for kept sessions; the
 * other helpers read or update the vault.
 */
#include "core/ignoring_failure.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {
namespace {

QCoro::Task<void> nothingToDo() { co_return; }

}  // namespace

SessionEnvironment SessionManagerImpl::environment() {
  // The tuning copy comes first, so that the assignments below overwrite any service member it
  // carries.
  SessionEnvironment env = tuning_;
  env.connector = &connector_;
  env.network = &network_;
  env.log = &log_;
  env.hostKeys = &hostKeys_;
  // A session may outlive the manager (still closing when the engine resets or shuts down): once
  // the manager went, every call back answers as if nothing of it were there.
  const LifetimeGuard guard = life_.guard();
  // Read at the time of asking, so a decider installed later serves sessions already open.
  env.hostKeyDecider = [this, guard] { return guard.gone() ? refusingHostKeyDecider() : hostKeyDecider_; };
  env.vaultStatus = &vault_.status();
  env.snippetById = [this, guard](const QString& id) -> SnippetItemPtr {
    return guard.gone() ? nullptr : vault_.byId<SnippetItem>(id);
  };
  env.forwardsForHost = [this, guard](const QString& hostId) {
    QList<PortForwardItemPtr> forwards;
    if (guard.gone()) return forwards;
    for (const PortForwardItemPtr& forward : vault_.allOf<PortForwardItem>()) {
      if (forward->hostId() == hostId) forwards.append(forward);
    }
    return forwards;
  };
  env.random = random_;
  env.connectTimeout = connectTimeout_;
  env.accessPathsForHost = [this, guard](const QString& hostId) -> std::optional<QList<HostPath>> {
    if (guard.gone()) return std::nullopt;
    return accessPathsForHost(hostId);
  };
  env.suspendThreshold = suspendThreshold_;
  env.liveSessions = &liveSessions_;
  env.touchHost = [this, guard](const QString& hostId, std::optional<HostPath> path, bool reconnection) {
    if (!guard.gone()) touchHost(hostId, std::move(path), reconnection);
  };
  env.onAttached = [this, guard](ResilientSession& session, bool reconnection) {
    return guard.gone() ? nothingToDo() : attached(session, reconnection);
  };
  env.revokeLinks = [this, guard](ResilientSession& session) {
    // gone() must be tested before links_, because reading links_ goes through the manager itself.
    return !guard.gone() && links_ ? links_->revokeAll(session) : nothingToDo();
  };
  // Once the manager is gone the answer is true, the same as with a locked vault.
  env.closeKeepsSession = [this, guard] { return guard.gone() || closeKeepsSession(); };
  env.clock = &clock_;
  return env;
}

QCoro::Task<void> SessionManagerImpl::attached(ResilientSession& session, bool reconnection) {
  // Held for the whole run: the session may close and leave the list meanwhile.
  const SshSessionPtr held = std::dynamic_pointer_cast<ResilientSession>(find(&session));
  if (!held) co_return;
  const LifetimeGuard guard = life_.guard();
  if (links_) {
    QCoro::Task<void> rearming = links_->onAttached(*held, reconnection);
    co_await std::move(rearming);
  }
  // The wait above may outlast the manager, so the guard is tested before discoverKept() uses it.
  if (guard.gone() || reconnection) co_return;
  QCoro::Task<void> discovering = discoverKept(held);
  co_await std::move(discovering);
}

// A first connection passes the current time with whatever path it has. A reconnection passes its
// path and leaves the time empty, so without a path there is nothing to record.
void SessionManagerImpl::touchHost(const QString& hostId, std::optional<HostPath> path, bool reconnection) {
  if (reconnection && !path) return;
  const std::optional<QDateTime> at = reconnection ? std::nullopt : std::optional(clock_.now());
  ignoringFailure(vault_.touchHost(hostId, at, std::move(path)));
}

bool SessionManagerImpl::closeKeepsSession() const {
  const SettingsItemPtr settings = unlocked() ? vault_.settings() : nullptr;
  return settings ? settings->closeKeepsSession() : true;
}

std::optional<QList<HostPath>> SessionManagerImpl::accessPathsForHost(const QString& hostId) const {
  if (!unlocked()) return std::nullopt;
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  if (!host) return std::nullopt;
  QList<HostPath> paths = host->accessPaths();
  // One path leaves nothing to choose between: a host with 1 path gives nullopt, a host with 2
  // gives both.
  if (paths.size() < 2) return std::nullopt;
  return paths;
}

}  // namespace quorindal
