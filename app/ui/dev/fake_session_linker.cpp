#include "ui/dev/fake_session_linker.h"

#include "ui/dev/fake_terminal_session.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"
#include "vault/known_host_item.h"
#include "vault/settings_item.h"

#include <QPointer>
#include <QSet>

namespace quorindal::demo {

namespace {

bool unlocked(const FakeVaultRepository& vault) { return vault.status().value() == VaultStatus::unlocked; }

std::shared_ptr<const SessionLink> findLink(const TerminalSession& session, const QString& id) {
  for (const auto& link : session.links()) {
    if (link->id == id) return link;
  }
  return nullptr;
}

}  // namespace

bool FakeSessionLinker::ephemeralKeyAllowed() const {
  const SettingsItemPtr settings = unlocked(vault_) ? vault_.settings() : nullptr;
  return settings ? settings->linksEphemeralKeyAllowed() : true;
}

LinkTargetPlan FakeSessionLinker::planFor(const QString& hostId, const std::optional<QString>& alias) const {
  const HostItemPtr host = unlocked(vault_) ? vault_.VaultRepository::byId<HostItem>(hostId) : nullptr;
  if (!host) return {alias.value_or(QStringLiteral("host")), std::nullopt, QStringLiteral("unknown_host")};
  LinkTargetPlan plan{alias.value_or(linkAliasFor(host->label())), std::nullopt, std::nullopt};
  bool pinned = false;
  for (const auto& known : vault_.allOf<KnownHostItem>()) {
    if (known->address() == host->address() && known->port() == host->port()) pinned = true;
  }
  if (!pinned) {
    plan.refusal = QStringLiteral("target_not_verified");
    return plan;
  }
  bool hasKey = host->sshKeyId().has_value();
  if (!hasKey && host->identityId()) {
    const auto identity = vault_.VaultRepository::byId<IdentityItem>(*host->identityId());
    hasKey = identity && identity->sshKeyId();
  }
  if (hasKey) {
    plan.mechanism = LinkMechanism::agent;
  } else if (ephemeralKeyAllowed()) {
    plan.mechanism = LinkMechanism::ephemeralKey;
  } else {
    plan.refusal = QStringLiteral("ephemeral_key_not_allowed");
  }
  return plan;
}

LinkTargetPlan FakeSessionLinker::planForDevice(const QString& alias) const {
  if (ephemeralKeyAllowed()) return {alias, LinkMechanism::ephemeralKey, std::nullopt};
  return {alias, std::nullopt, QStringLiteral("ephemeral_key_not_allowed")};
}

bool FakeSessionLinker::unreachable(const std::optional<QString>& hostId) const {
  if (!hostId || !unlocked(vault_)) return false;
  const HostItemPtr host = vault_.VaultRepository::byId<HostItem>(*hostId);
  return host && host->tags().contains(QStringLiteral("link-fail"));
}

void FakeSessionLinker::publish(FakeTerminalSession& session, const SessionLink& link) {
  SessionLinks links = session.links();
  auto published = std::make_shared<const SessionLink>(link);
  bool replaced = false;
  for (auto& existing : links) {
    if (existing->id == link.id) {
      existing = published;
      replaced = true;
      break;
    }
  }
  if (!replaced) links.append(published);
  session.driveLinks(std::move(links));
}

void FakeSessionLinker::scheduleRemoval(FakeTerminalSession& session, const QString& linkId) {
  QPointer<FakeTerminalSession> target(&session);
  vault_.clock().schedule(kEndedFor, [target, linkId] {
    if (!target) return;
    const auto link = findLink(*target, linkId);
    if (!link || link->isLive()) return;
    SessionLinks rest = target->links();
    rest.removeIf([&](const auto& l) { return l->id == linkId; });
    target->driveLinks(std::move(rest));
  });
}

void FakeSessionLinker::logEvent(const TerminalSession& session, const QString& event, const QString& detail) {
  log_.add(LogNote{.endpoint = session.endpoint(), .event = event, .hostId = session.hostId(), .detail = detail});
}

QCoro::Task<SessionLink> FakeSessionLinker::link(TerminalSession& session, QList<LinkTargetRequest> requests,
                                                 std::chrono::milliseconds duration) {
  const QDateTime now = vault_.clock().now().toUTC();
  SessionLink link;
  link.id = QStringLiteral("lk-%1").arg(++counter_);
  link.sessionId = session.id();
  link.hostId = session.hostId();
  link.createdAt = now;
  link.expiresAt = now.addMSecs(duration.count());
  link.state = SessionLinkState::provisioning;

  QStringList activeAliases;
  for (const auto& existing : session.links()) {
    if (existing->isLive()) activeAliases += existing->activeAliases();
  }
  QSet<QString> requested;
  for (const LinkTargetRequest& request : requests) {
    const LinkTargetPlan plan = request.hostId ? planFor(*request.hostId, request.alias) : planForDevice(request.alias);
    const bool duplicate = requested.contains(request.alias) || activeAliases.contains(request.alias);
    requested.insert(request.alias);
    SessionLinkTarget target;
    target.alias = request.alias;
    target.hostId = request.hostId;
    target.mechanism = plan.mechanism.value_or(LinkMechanism::ephemeralKey);
    target.state = !duplicate && plan.mechanism ? SessionLinkState::provisioning : SessionLinkState::failed;
    target.errorCode = duplicate ? std::optional<QString>(QStringLiteral("duplicate_alias")) : plan.refusal;
    link.targets.append(target);
  }

  auto* fake = dynamic_cast<FakeTerminalSession*>(&session);
  if (!fake || fake->state() != LinkState::connected) {
    co_return link.copyWith({.state = SessionLinkState::failed, .errorCode = QStringLiteral("not_connected")});
  }
  const bool anyProvisioning = std::any_of(link.targets.cbegin(), link.targets.cend(),
                                           [](const auto& t) { return t.state == SessionLinkState::provisioning; });
  if (!anyProvisioning) {
    link = link.copyWith({.state = SessionLinkState::failed, .errorCode = QStringLiteral("no_target")});
    publish(*fake, link);
    scheduleRemoval(*fake, link.id);
    co_return link;
  }

  publish(*fake, link);
  QPointer<FakeTerminalSession> target(fake);
  const LifetimeGuard guard = life_.guard();
  for (qsizetype i = 0; i < link.targets.size(); ++i) {
    if (link.targets[i].state != SessionLinkState::provisioning) continue;
    SleepAwaiter waiting = sleepFor(vault_.clock(), kStep);
    co_await waiting;
    if (guard.gone() || !target) co_return link;
    // A revoke may have acted meanwhile: go on from the link as the session holds it.
    if (const auto current = findLink(*target, link.id)) link = *current;
    SessionLinkTarget& t = link.targets[i];
    if (t.state != SessionLinkState::provisioning) continue;
    if (unreachable(t.hostId)) {
      t.state = SessionLinkState::failed;
      t.errorCode = QStringLiteral("unreachable");
    } else {
      t.state = SessionLinkState::active;
    }
    // By place, not by alias: a refused duplicate shares its alias with the target it repeats.
    publish(*target, link);
  }

  if (link.hasActiveTargets()) {
    link = link.copyWith({.state = SessionLinkState::active});
    publish(*target, link);
    QStringList words;
    for (const SessionLinkTarget& t : link.targets) {
      words << t.alias + ':' +
                   (t.state == SessionLinkState::active ? linkMechanismName(t.mechanism) : QStringLiteral("failed"));
    }
    logEvent(*target, QStringLiteral("link_created"), words.join(' '));
    co_return link;
  }
  link = link.copyWith({.state = SessionLinkState::failed, .errorCode = QStringLiteral("unreachable")});
  publish(*target, link);
  scheduleRemoval(*target, link.id);
  logEvent(*target, QStringLiteral("link_failed"), QStringLiteral("unreachable"));
  co_return link;
}

QCoro::Task<void> FakeSessionLinker::revoke(TerminalSession& session, QString linkId, std::optional<QString> alias) {
  auto* fake = dynamic_cast<FakeTerminalSession*>(&session);
  if (!fake) co_return;
  const auto found = findLink(*fake, linkId);
  if (!found) co_return;
  SessionLink link = *found;
  QList<qsizetype> candidates;
  for (qsizetype i = 0; i < link.targets.size(); ++i) {
    const SessionLinkTarget& t = link.targets[i];
    if (t.state == SessionLinkState::active && (!alias || t.alias == *alias)) candidates.append(i);
  }
  if (candidates.isEmpty()) co_return;
  for (qsizetype i : candidates) link.targets[i].state = SessionLinkState::revoking;
  if (!alias) link.state = SessionLinkState::revoking;
  publish(*fake, link);

  QPointer<FakeTerminalSession> target(fake);
  const LifetimeGuard guard = life_.guard();
  QStringList aliases;
  for (qsizetype i : candidates) {
    SleepAwaiter waiting = sleepFor(vault_.clock(), kStep);
    co_await waiting;
    if (guard.gone() || !target) co_return;
    // The link may have moved on meanwhile (another target revoked): act on it as it stands.
    const auto current = findLink(*target, linkId);
    if (!current) co_return;
    link = *current;
    link.targets[i].state = SessionLinkState::revoked;
    link.targets[i].errorCode.reset();
    aliases << link.targets[i].alias;
    publish(*target, link);
  }
  link.state = link.hasActiveTargets() ? SessionLinkState::active : SessionLinkState::revoked;
  publish(*target, link);
  logEvent(*target, QStringLiteral("link_revoked"), aliases.join(' '));
  if (!link.hasActiveTargets()) scheduleRemoval(*target, link.id);
}

QCoro::Task<void> FakeSessionLinker::revokeAllOf(TerminalSession& session) {
  const SessionLinks snapshot = session.links();
  QPointer<TerminalSession> target(&session);
  const LifetimeGuard guard = life_.guard();
  for (const auto& link : snapshot) {
    if (!link->isLive()) continue;
    QCoro::Task<void> revoking = revoke(session, link->id, std::nullopt);
    co_await std::move(revoking);
    if (guard.gone() || !target) co_return;
  }
}

}  // namespace quorindal::demo
