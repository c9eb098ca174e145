/*
 * Takes a link from request to active or failed, and keeps it in order until it expires, is
 * dropped or is revoked. Each link is one shared Live record, listed in links_ under its session.
 * link() files the record, then probes, prepares the targets and writes the remote configuration,
 * and hands each new form of the link to update(), which stores it and publishes the session's
 * list. Sessions and the manager can go away during an await, so the coroutines hold a QPointer
 * and a LifetimeGuard and test them before going on. Timers end the lending at expiry and later
 * remove failed records.
 */
#include "ssh/links/link_manager_impl.h"

#include "core/task_within.h"
#include "ssh/links/link_agent.h"
#include "ssh/links/link_manager_live.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/resilient_session.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/session_ids.h"
#include "vault/vault_exception.h"

#include <QSet>

namespace quorindal {
namespace {

// The coroutines below return `SessionLink(live->link)`: a plain `co_return live->link` would
// move the record's link out.

bool counts(const SessionLinkTarget& target) {
  // Decides whether a target still occupies its alias. A target failed with "install_failed" frees
  // "db" for the next link, while one failed with "revoke_failed" keeps it taken.
  return target.state != SessionLinkState::revoked &&
         !(target.state == SessionLinkState::failed && target.errorCode != QStringLiteral("revoke_failed"));
}

// The same rule for a whole link; link() asks it first, so the targets of a link that no longer
// counts are not looked at.
bool linkCounts(const SessionLink& link) {
  return link.state != SessionLinkState::revoked &&
         !(link.state == SessionLinkState::failed && link.errorCode != QStringLiteral("revoke_failed"));
}

}  // namespace

LinkManagerImpl::LinkManagerImpl(LinkHosts& hosts, Services services) : hosts_(hosts), services_(services) {}

LinkManagerImpl::~LinkManagerImpl() {
  // Must come first: from here on the guards held by timer callbacks and suspended coroutines
  // report the manager as gone, so they stop before touching its members.
  life_.end();
  for (const LiveList& list : std::as_const(links_)) {
    for (const std::shared_ptr<Live>& live : list) {
      if (live->dropTimer) live->dropTimer->cancel();
      if (live->expiryTimer) live->expiryTimer->cancel();
    }
  }
}

std::shared_ptr<LinkManagerImpl::Live> LinkManagerImpl::liveOf(const ResilientSession& session,
                                                               const QString& linkId) const {
  // value() yields an empty list for an unknown session and, unlike operator[], adds no entry for
  // it.
  for (const std::shared_ptr<Live>& live : links_.value(&session)) {
    if (live->link.id == linkId) return live;
  }
  return nullptr;
}

// Compares the record itself, not its link id. A record that was dropped or forgotten while a
// coroutine still held it is therefore no longer current.
bool LinkManagerImpl::isCurrent(const ResilientSession* session, const std::shared_ptr<Live>& live) const {
  if (!session) return false;
  const LiveList list = links_.value(session);
  return std::find(list.cbegin(), list.cend(), live) != list.cend();
}

QList<SessionLink> LinkManagerImpl::linksOf(const ResilientSession& session) const {
  QList<SessionLink> links;
  for (const std::shared_ptr<Live>& live : links_.value(&session)) links.append(live->link);
  return links;
}

// Gives the session fresh immutable copies of all its links, so a list handed out earlier doesn't
// change when a record does.
void LinkManagerImpl::publish(ResilientSession& session) {
  SessionLinks links;
  for (const std::shared_ptr<Live>& live : links_.value(&session))
    links.append(std::make_shared<const SessionLink>(live->link));
  session.setLinks(std::move(links));
}

// The record is changed even when its session is gone or has forgotten it, since the running
// coroutine reads it back; only the publishing depends on its still being listed.
void LinkManagerImpl::update(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live, SessionLink link) {
  live->link = std::move(link);
  if (isCurrent(session.data(), live)) publish(*session);
}

void LinkManagerImpl::logEvent(ResilientSession* session, const QString& event, const QString& detail) {
  if (!services_.log || !session) return;
  services_.log->add({.endpoint = session->endpoint(), .event = event, .hostId = session->hostId(), .detail = detail});
}

// Removes a finished link from the list after dropDelay (12 seconds by default), which leaves its
// final state visible until then. Both timers are cancelled first, so a second call restarts the
// delay and no expiry fires for a link that is on its way out.
void LinkManagerImpl::scheduleDrop(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live) {
  if (live->dropTimer) live->dropTimer->cancel();
  if (live->expiryTimer) live->expiryTimer->cancel();
  const LifetimeGuard guard = life_.guard();
  // The record owns the timer, so a strong pointer in the callback could keep the record alive
  // through its own timer.
  const std::weak_ptr<Live> weak = live;
  live->dropTimer = services_.clock->schedule(services_.dropDelay, [this, guard, session, weak] {
    const std::shared_ptr<Live> held = weak.lock();
    // Everything is checked again when the timer fires: the manager, record or session may be
    // gone, forget() may have removed the record, or the link may be live.
    if (guard.gone() || !held || !session || !isCurrent(session.data(), held) || held->link.isLive()) return;
    LiveList& list = links_[session.data()];
    list.erase(std::remove(list.begin(), list.end(), held), list.end());
    publish(*session);
  });
}

void LinkManagerImpl::scheduleExpiry(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live) {
  if (live->expiryTimer) live->expiryTimer->cancel();
  // Counted from the fixed expiresAt, so setup time is part of the duration: a 60000 ms link that
  // took 8000 ms to set up has 52000 ms left. A moment already past gives 0 instead of a negative
  // delay.
  const qint64 left = services_.clock->now().msecsTo(live->link.expiresAt);
  const LifetimeGuard guard = life_.guard();
  const std::weak_ptr<Live> weak = live;
  live->expiryTimer =
      services_.clock->schedule(std::chrono::milliseconds(std::max<qint64>(left, 0)), [this, guard, session, weak] {
        const std::shared_ptr<Live> held = weak.lock();
        if (guard.gone() || !held) return;
        // The link's state stays active, so this flag is what keeps onAttached() from reopening
        // the tunnels after a later reconnection.
        held->expired = true;
        // Past its time a link lends no key and keeps no tunnel open; it stays listed until revoked.
        if (session) {
          const std::shared_ptr<LinkAgent> agent = session->linkAgent();
          for (const SessionLinkTarget& target : held->link.targets) {
            if (target.mechanism == LinkMechanism::agent) agent->revoke(held->link.id, target.alias);
          }
        }
        // keys() is a separate list, so closing a tunnel may change the map during the loop.
        for (const QString& alias : held->tunnels.keys()) closeTunnel(*held, alias);
      });
}

// Ends a link whose setup did not succeed. Only targets still provisioning take `code`; one
// refused earlier keeps its own reason. With "db" failed as "unknown_host" and "web" provisioning,
// a call with "install_failed" marks "web" and the link but leaves "db" as it was. `detail` goes
// to the log alone, not into the link.
SessionLink LinkManagerImpl::failLink(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live,
                                      const QString& code, const std::optional<QString>& detail) {
  SessionLink link = live->link;
  for (SessionLinkTarget& target : link.targets) {
    if (target.state == SessionLinkState::provisioning) {
      target.state = SessionLinkState::failed;
      target.errorCode = code;
    }
  }
  link.state = SessionLinkState::failed;
  link.errorCode = code;
  update(session, live, link);
  logEvent(session.data(), QStringLiteral("link_failed"), detail ? code + QStringLiteral(": ") + *detail : code);
  scheduleDrop(session, live);
  return live->link;
}

// The checks run in order and the first that fails gives the refusal: the host must exist, then
// its key must be pinned. A host with vault keys gets the agent mechanism whether or not throwaway
// keys are allowed; that setting matters only for a host without any.
LinkTargetPlan LinkManagerImpl::planFor(const QString& hostId, const std::optional<QString>& alias) const {
  const HostItemPtr host = hosts_.host(hostId);
  if (!host) return {alias.value_or(QStringLiteral("host")), std::nullopt, QStringLiteral("unknown_host")};
  const QString name = alias.value_or(linkAliasFor(host->label().isEmpty() ? host->address() : host->label()));
  try {
    if (!hosts_.pinned(host->address(), host->port()))
      return {name, std::nullopt, QStringLiteral("target_not_verified")};
  } catch (const VaultException&) {
    return {name, std::nullopt, QStringLiteral("vault_locked")};
  }
  if (!hosts_.keysOf(hostId).isEmpty()) return {name, LinkMechanism::agent, std::nullopt};
  if (ephemeralAllowed()) return {name, LinkMechanism::ephemeralKey, std::nullopt};
  return {name, std::nullopt, QStringLiteral("ephemeral_key_not_allowed")};
}

LinkTargetPlan LinkManagerImpl::planForDevice(const QString& alias) const {
  if (ephemeralAllowed()) return {alias, LinkMechanism::ephemeralKey, std::nullopt};
  return {alias, std::nullopt, QStringLiteral("ephemeral_key_not_allowed")};
}

void LinkManagerImpl::attachSession(ResilientSession& session) {
  const std::shared_ptr<LinkAgent> agent = session.linkAgent();
  const LifetimeGuard guard = life_.guard();
  // Both closures read the manager's state when they are called, so a decider set later also
  // reaches sessions attached before. The guard is needed because the agent belongs to the session
  // and may outlive the manager.
  agent->setConfirmRequired([this, guard] { return !guard.gone() && hosts_.agentConfirm(); });
  agent->setDecider([this, guard] { return guard.gone() ? AgentSignDecider{} : signDecider_; });
}

// Works on the records only: nothing is undone on the host or in the agent here. A link() still
// running for this session keeps its record, but isCurrent() now fails and its updates are no
// longer published.
void LinkManagerImpl::forget(ResilientSession& session) {
  for (const std::shared_ptr<Live>& live : links_.value(&session)) {
    if (live->dropTimer) live->dropTimer->cancel();
    if (live->expiryTimer) live->expiryTimer->cancel();
  }
  links_.remove(&session);
}

// Refusals and failures end up in the returned link. Setup runs in a fixed order: choose targets,
// probe the agent, make a key, prepare each target, write the configuration, and only then lend
// the vault keys.
QCoro::Task<SessionLink> LinkManagerImpl::link(ResilientSession& owner, QList<LinkTargetRequest> requests,
                                               std::chrono::milliseconds duration) {
  const LifetimeGuard guard = life_.guard();
  const QPointer<ResilientSession> session(&owner);
  const QDateTime createdAt = services_.clock->now().toUTC();
  const QString id = SessionIds::create(*services_.random);

  // Aliases taken by the session's other links; `seen` below does the same within this request.
  QSet<QString> inUse;
  for (const std::shared_ptr<Live>& live : links_.value(&owner)) {
    if (!linkCounts(live->link)) continue;
    for (const SessionLinkTarget& target : live->link.targets) {
      if (counts(target)) inUse.insert(target.alias);
    }
  }
  QSet<QString> seen;
  QList<SessionLinkTarget> targets;
  for (const LinkTargetRequest& request : requests) {
    const LinkTargetPlan plan = request.hostId ? planFor(*request.hostId, request.alias) : planForDevice(request.alias);
    // A refused plan has no mechanism, so ephemeralKey merely fills the field of a target that is
    // about to be marked failed.
    SessionLinkTarget target{.alias = request.alias,
                             .mechanism = plan.mechanism.value_or(LinkMechanism::ephemeralKey),
                             .hostId = request.hostId};
    // An alias that isValidLinkAlias() rejects gets the same code as a repeated one, and this
    // check wins over any refusal of the plan.
    if (seen.contains(request.alias) || inUse.contains(request.alias) || !isValidLinkAlias(request.alias)) {
      target.state = SessionLinkState::failed;
      target.errorCode = QStringLiteral("duplicate_alias");
    } else if (!plan.mechanism) {
      target.state = SessionLinkState::failed;
      target.errorCode = plan.refusal;
    }
    // Refused targets reserve their alias too. If "db" is requested twice and the first names an
    // unknown host, the second is still refused as "duplicate_alias".
    seen.insert(request.alias);
    targets.append(target);
  }
  auto live = std::make_shared<Live>();
  live->link = SessionLink{.id = id,
                           .sessionId = owner.id(),
                           .hostId = owner.hostId(),
                           .targets = targets,
                           .createdAt = createdAt,
                           .expiresAt = createdAt.addMSecs(duration.count())};
  // Filed before the first await, so a second link() started while this one waits finds these
  // aliases in use, and the session shows the link during setup.
  links_[&owner].push_back(live);
  publish(owner);

  // Reads the record afresh at each call, because update() replaces the link; the result shrinks
  // as targets fail.
  auto provisioning = [&live] {
    QList<SessionLinkTarget> still;
    for (const SessionLinkTarget& target : live->link.targets) {
      if (target.state == SessionLinkState::provisioning) still.append(target);
    }
    return still;
  };
  if (provisioning().isEmpty()) co_return failLink(session, live, QStringLiteral("no_target"));
  // From the first await on, `owner` may be destroyed, so later steps reach the session through
  // `session` only.
  if (!owner.isConnected()) co_return failLink(session, live, QStringLiteral("not_connected"));

  bool agentPresent = false;
  try {
    QCoro::Task<SshExecResult> probing = runRemoteScript(owner, LinkScripts::agentProbeScript(), kProbeTimeout);
    agentPresent = LinkScripts::agentSeen((co_await std::move(probing)).stdout);
  } catch (const std::exception&) {
    // A probe that throws counts as no agent, so setup goes on with the fallback below instead of
    // failing the link.
    agentPresent = false;
  }
  if (guard.gone()) co_return SessionLink(live->link);
  if (!agentPresent) {
    SessionLink changed = live->link;
    for (SessionLinkTarget& target : changed.targets) {
      if (target.state != SessionLinkState::provisioning || target.mechanism != LinkMechanism::agent) continue;
      if (ephemeralAllowed()) {
        // The target stays provisioning under its new mechanism, which is why the need for a key
        // is worked out only after this step.
        target.mechanism = LinkMechanism::ephemeralKey;
      } else {
        target.state = SessionLinkState::failed;
        target.errorCode = QStringLiteral("agent_forwarding_refused");
      }
    }
    update(session, live, changed);
  }

  const QList<SessionLinkTarget> toPrepare = provisioning();
  const bool needsKey = std::any_of(toPrepare.cbegin(), toPrepare.cend(), [](const SessionLinkTarget& target) {
    return target.mechanism == LinkMechanism::ephemeralKey;
  });
  // One key pair serves all ephemeral targets of the link; it stays empty when they all use the
  // agent.
  std::optional<SshKeyMaterial> key;
  if (needsKey) {
    QCoro::Task<SshKeyMaterial> generating =
        SshKeychain::generate(SshKeyAlgorithm::ed25519, QStringLiteral("quorindal-link:") + id);
    key = co_await std::move(generating);
    if (guard.gone()) co_return SessionLink(live->link);
  }

  QList<LinkConfigBlock> blocks;
  QStringList knownHosts;
  for (qsizetype index = 0; index < live->link.targets.size(); ++index) {
    // A copy, found by index: update() replaces the target list in each round, so a reference or
    // iterator kept across the await would dangle.
    SessionLinkTarget target = live->link.targets[index];
    if (target.state != SessionLinkState::provisioning) continue;
    const QString publicKey = key ? key->publicKey() : QString();
    TargetOutcome outcome;
    if (target.hostId) {
      QCoro::Task<TargetOutcome> preparing = prepareHost(target, publicKey, id, live->link.expiresAt);
      outcome = co_await std::move(preparing);
    } else {
      QCoro::Task<TargetOutcome> preparing = prepareDevice(session, live, target, publicKey, live->link.expiresAt);
      outcome = co_await std::move(preparing);
    }
    if (guard.gone()) co_return SessionLink(live->link);
    // A target without a block fails alone; the loop goes on and the link can still become active
    // with the others.
    if (!outcome.block) {
      target.state = SessionLinkState::failed;
      target.errorCode = outcome.errorCode.value_or(QStringLiteral("install_failed"));
    } else {
      target.hostKeyKnown = outcome.hostKeyKnown;
      blocks.append(*outcome.block);
      knownHosts += outcome.knownHosts;
      live->knownHosts[target.alias] = outcome.knownHosts;
    }
    // By place, not by alias: a repeated alias of the request is another, refused target.
    SessionLink prepared = live->link;
    prepared.targets[index] = target;
    update(session, live, prepared);
  }

  // With nothing to write, the link takes the first error in request order, including one from
  // planning: "unknown_host" on the first target wins over an "install_failed" on the second.
  if (blocks.isEmpty()) {
    QString code = QStringLiteral("install_failed");
    for (const SessionLinkTarget& target : live->link.targets) {
      if (target.errorCode) {
        code = *target.errorCode;
        break;
      }
    }
    co_return failLink(session, live, code);
  }

  // Looks at the blocks that succeeded, not at `needsKey`. If a key was generated but every
  // ephemeral target failed, the private key is not sent to the session's host.
  const bool withKey = std::any_of(blocks.cbegin(), blocks.cend(), [](const LinkConfigBlock& block) {
    return block.mechanism == LinkMechanism::ephemeralKey;
  });
  std::optional<SshExecResult> answer;
  // Preparing the targets may have outlasted the connection. A lost session and a script that
  // throws both leave `answer` empty, which is reported as "not_connected"; an answer that is not
  // ok becomes "install_failed" with its error in the log.
  if (session && session->isConnected()) {
    try {
      const QString script = LinkScripts::provisionScript(
          blocks, knownHosts, id, withKey && key ? std::optional<QString>(key->privateKey()) : std::nullopt);
      QCoro::Task<SshExecResult> running = runRemoteScript(*session, script, kSetupTimeout);
      answer = co_await std::move(running);
    } catch (const std::exception&) {
      answer.reset();
    }
  }
  if (guard.gone()) co_return SessionLink(live->link);
  if (!answer || !LinkScripts::ok(*answer)) {
    // Must run before failLink(), which turns the provisioning targets into failed ones and would
    // leave nothing to undo.
    QCoro::Task<void> undoing = undo(live, provisioning());
    co_await std::move(undoing);
    if (guard.gone()) co_return SessionLink(live->link);
    if (!answer) co_return failLink(session, live, QStringLiteral("not_connected"));
    co_return failLink(session, live, QStringLiteral("install_failed"), LinkScripts::errorOf(*answer));
  }
  // Kept for onAttached(), which skips the agent re-point for a link without a folder.
  live->folder = LinkScripts::dirOf(answer->stdout);

  if (session) {
    const std::shared_ptr<LinkAgent> agent = session->linkAgent();
    // Keys are lent only after the configuration was written, so a failed setup exposes none. They
    // are read from the vault again here, and the list is empty if it was locked meanwhile.
    for (const SessionLinkTarget& target : provisioning()) {
      if (target.mechanism != LinkMechanism::agent || !target.hostId) continue;
      QCoro::Task<void> allowing = agent->allow(target.alias, hosts_.keysOf(*target.hostId), id);
      co_await std::move(allowing);
      if (guard.gone()) co_return SessionLink(live->link);
    }
  }
  SessionLink done = live->link;
  QStringList detail;
  // Targets that failed earlier keep their state and error; they appear in the log entry as, say,
  // "web:failed".
  for (SessionLinkTarget& target : done.targets) {
    if (target.state == SessionLinkState::provisioning) {
      target.state = SessionLinkState::active;
      target.errorCode.reset();
    }
    detail.append(
        target.alias + QLatin1Char(':') +
        (target.state == SessionLinkState::active ? linkMechanismName(target.mechanism) : QStringLiteral("failed")));
  }
  done.state = SessionLinkState::active;
  update(session, live, done);
  logEvent(session.data(), QStringLiteral("link_created"), detail.join(QLatin1Char(' ')));
  scheduleExpiry(session, live);
  co_return SessionLink(live->link);
}

QCoro::Task<void> LinkManagerImpl::onAttached(ResilientSession& owner, bool reconnection) {
  if (!reconnection) co_return;
  const LifetimeGuard guard = life_.guard();
  const QPointer<ResilientSession> session(&owner);
  // The copied list keeps the records alive and the iteration valid if links are added or dropped
  // during the awaits.
  const LiveList list = links_.value(&owner);
  for (const std::shared_ptr<Live>& live : list) {
    if (live->link.state != SessionLinkState::active || live->expired) continue;
    const bool hasAgent =
        std::any_of(live->link.targets.cbegin(), live->link.targets.cend(), [](const SessionLinkTarget& t) {
          return t.state == SessionLinkState::active && t.mechanism == LinkMechanism::agent;
        });
    if (live->folder && hasAgent && session && session->isConnected()) {
      try {
        QCoro::Task<SshExecResult> repointing =
            runRemoteScript(*session, LinkScripts::agentRepointScript(*live->folder), kProbeTimeout);
        co_await std::move(repointing);
      } catch (const std::exception&) {
        // The next reconnection tries again.
      }
      if (guard.gone()) co_return;
    }
    for (const SessionLinkTarget& target : live->link.targets) {
      // A target without a host id is this computer, the only kind that relies on a tunnel through
      // the session's connection.
      if (target.state != SessionLinkState::active || target.hostId || !services_.device) continue;
      QCoro::Task<std::optional<LocalSshdInfo>> probing = services_.device->probe();
      const std::optional<LocalSshdInfo> info = co_await std::move(probing);
      if (guard.gone() || !info) continue;
      live->tunnels.remove(target.alias);  // died with the old connection
      QCoro::Task<std::optional<int>> opening = openTunnel(session, live, target.alias);
      co_await std::move(opening);
      if (guard.gone()) co_return;
    }
  }
}

QCoro::Task<void> LinkManagerImpl::revokeAll(ResilientSession& owner) {
  const LifetimeGuard guard = life_.guard();
  const QPointer<ResilientSession> session(&owner);
  const LiveList list = links_.value(&owner);
  for (const std::shared_ptr<Live>& live : list) {
    if (guard.gone() || !session) co_return;
    if (!live->link.isLive()) continue;
    // Captures nothing and takes its values as parameters, which live in the coroutine's frame. A
    // revocation that runs past the time limit may go on after this lambda is gone, and captures
    // would then dangle.
    auto revoking = [](LinkManagerImpl* self, QPointer<ResilientSession> on, QString id) -> QCoro::Task<void> {
      try {
        QCoro::Task<std::optional<SessionLink>> task = self->revoke(*on, id);
        co_await std::move(task);
      } catch (const std::exception&) {
        // The next link follows.
      }
    };
    QCoro::Task<void> one = revoking(this, session, live->link.id);
    // The limit applies to each link, not to the whole call: with three stuck links the loop can
    // take about 90 seconds, but a stuck one doesn't keep the next from its turn.
    QCoro::Task<bool> bounded = completesWithin(*services_.clock, std::move(one), kRevokeAllLimit);
    co_await std::move(bounded);
  }
}

QCoro::Task<void> LinkManagerImpl::revokeEverything() {
  const LifetimeGuard guard = life_.guard();
  // Sessions are collected first because links_ can change while a revocation is awaited, which
  // would break an iterator into it. The QPointers show which sessions were destroyed in the
  // meantime.
  QList<QPointer<ResilientSession>> sessions;
  for (auto it = links_.cbegin(); it != links_.cend(); ++it) {
    if (!it->empty()) sessions.append(const_cast<ResilientSession*>(it.key()));
  }
  for (const QPointer<ResilientSession>& session : sessions) {
    if (guard.gone()) co_return;
    if (!session) continue;
    QCoro::Task<void> revoking = revokeAll(*session);
    co_await std::move(revoking);
  }
}

}  // namespace quorindal
