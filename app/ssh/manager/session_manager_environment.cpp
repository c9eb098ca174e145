#include "core/ignoring_failure.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {
namespace {

QCoro::Task<void> nothingToDo() { co_return; }

}  // namespace

SessionEnvironment SessionManagerImpl::environment() {
  SessionEnvironment env = tuning_;
  env.connector = &connector_;
  env.network = &network_;
  env.log = &log_;
  env.hostKeys = &hostKeys_;
  // Read at the time of asking, so a decider installed later serves sessions already open.
  env.hostKeyDecider = [this] { return hostKeyDecider_; };
  env.vaultStatus = &vault_.status();
  env.snippetById = [this](const QString& id) { return vault_.byId<SnippetItem>(id); };
  env.forwardsForHost = [this](const QString& hostId) {
    QList<PortForwardItemPtr> forwards;
    for (const PortForwardItemPtr& forward : vault_.allOf<PortForwardItem>()) {
      if (forward->hostId() == hostId) forwards.append(forward);
    }
    return forwards;
  };
  env.random = random_;
  env.connectTimeout = connectTimeout_;
  env.accessPathsForHost = [this](const QString& hostId) { return accessPathsForHost(hostId); };
  env.suspendThreshold = suspendThreshold_;
  env.liveSessions = &liveSessions_;
  env.touchHost = [this](const QString& hostId, std::optional<HostPath> path, bool reconnection) {
    touchHost(hostId, std::move(path), reconnection);
  };
  env.onAttached = [this](ResilientSession& session, bool reconnection) { return attached(session, reconnection); };
  env.revokeLinks = [this](ResilientSession& session) { return links_ ? links_->revokeAll(session) : nothingToDo(); };
  env.closeKeepsSession = [this] { return closeKeepsSession(); };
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
  if (guard.gone() || reconnection) co_return;
  QCoro::Task<void> discovering = discoverKept(held);
  co_await std::move(discovering);
}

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
  if (paths.size() < 2) return std::nullopt;
  return paths;
}

}  // namespace quorindal
