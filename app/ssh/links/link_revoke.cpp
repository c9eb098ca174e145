// Revoking a link, whole or one target: keys off the targets, keys out of the agent, then the
// link folder on the session's host rewritten for what stays, or removed.
#include "ssh/links/link_agent.h"
#include "ssh/links/link_manager_impl.h"
#include "ssh/links/link_manager_live.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {
namespace {

// The link's one throwaway key line on a host also serves another alias of the link for that
// host that stays: taking it away would cut that alias too.
bool keyStillServes(const SessionLink& link, qsizetype revoked) {
  // Only active targets count. When a whole link is revoked, aliases already marked revoking
  // therefore do not hold the key back: with two aliases on one host the first round removes the
  // line, and the second finds none, which still counts as removed. Targets without a hostId
  // compare equal to each other, so the aliases of this computer share their key by the same rule.
  const SessionLinkTarget& target = link.targets[revoked];
  for (qsizetype index = 0; index < link.targets.size(); ++index) {
    const SessionLinkTarget& other = link.targets[index];
    if (index != revoked && other.state == SessionLinkState::active && other.mechanism == LinkMechanism::ephemeralKey &&
        other.hostId == target.hostId)
      return true;
  }
  return false;
}

}  // namespace

// Marks every chosen target as revoking in one update, then handles them in turn and publishes
// each result, and only then changes the link folder, because its new content depends on which
// targets are still active. An unknown link gives no value; a link with nothing to revoke comes
// back unchanged.
QCoro::Task<std::optional<SessionLink>> LinkManagerImpl::revoke(ResilientSession& owner, QString linkId,
                                                                std::optional<QString> alias) {
  const LifetimeGuard guard = life_.guard();
  const QPointer<ResilientSession> session(&owner);
  const std::shared_ptr<Live> live = liveOf(owner, linkId);
  if (!live) co_return std::nullopt;
  // A target that failed with revoke_failed can be chosen again, which makes a second call a
  // retry. Targets that failed for another reason stay as they are.
  const auto revocable = [&](const SessionLinkTarget& target) {
    return (!alias || target.alias == *alias) &&
           (target.state == SessionLinkState::active ||
            (target.state == SessionLinkState::failed && target.errorCode == QStringLiteral("revoke_failed")));
  };
  QList<qsizetype> chosen;  // by place: a refused target may repeat an alias
  SessionLink marked = live->link;
  for (qsizetype index = 0; index < marked.targets.size(); ++index) {
    if (!revocable(marked.targets[index])) continue;
    marked.targets[index].state = SessionLinkState::revoking;
    chosen.append(index);
  }
  if (chosen.isEmpty()) co_return SessionLink(live->link);
  if (!alias) marked.state = SessionLinkState::revoking;
  update(session, live, marked);

  QStringList detail;
  for (const qsizetype index : chosen) {
    SessionLinkTarget target = live->link.targets[index];
    bool removed = true;
    if (target.mechanism == LinkMechanism::agent) {
      if (session) session->linkAgent()->revoke(linkId, target.alias);
    } else if (!target.hostId) {
      closeTunnel(*live, target.alias);
      if (services_.device && !keyStillServes(live->link, index)) {
        try {
          QCoro::Task<int> removing = services_.device->removeAuthorizedKey(linkId);
          co_await std::move(removing);
        } catch (const std::exception&) {
          removed = false;
        }
      }
    } else if (!keyStillServes(live->link, index)) {
      QCoro::Task<bool> removing = removeKeyFromHost(*target.hostId, linkId);
      removed = co_await std::move(removing);
    }
    // The shared pointer keeps live valid after the manager is gone, but the manager's own members
    // are not, so the check must come before update and the next round.
    if (guard.gone()) co_return SessionLink(live->link);
    target.state = removed ? SessionLinkState::revoked : SessionLinkState::failed;
    if (!removed) target.errorCode = QStringLiteral("revoke_failed");
    detail.append(target.alias + (removed ? QStringLiteral(":revoked") : QStringLiteral(":revoke_failed")));
    // Copied anew because the link may have changed during the wait; going back to marked would
    // wipe out the results of earlier rounds.
    SessionLink changed = live->link;
    changed.targets[index] = target;
    update(session, live, changed);
  }

  const bool anyActive = live->link.hasActiveTargets();
  const bool connected = session && session->isConnected();
  bool cleanupFailed = false;
  if (live->folder && connected) {
    try {
      QString script;
      if (anyActive) {
        QList<LinkConfigBlock> blocks;
        QStringList lines;
        for (const SessionLinkTarget& target : live->link.targets) {
          if (target.state != SessionLinkState::active) continue;
          // A target whose host or user can no longer be found gives no block and so drops out of
          // both rewritten files.
          if (const std::optional<LinkConfigBlock> block = blockOf(*live, target)) {
            blocks.append(*block);
            lines += live->knownHosts.value(target.alias);
          }
        }
        script = LinkScripts::rewriteScript(blocks, *live->folder, lines);
      } else {
        script = LinkScripts::revokeScript(*live->folder, linkId);
      }
      QCoro::Task<SshExecResult> running = runRemoteScript(*session, script, kScriptTimeout);
      cleanupFailed = !LinkScripts::ok(co_await std::move(running));
    } catch (const std::exception&) {
      cleanupFailed = true;
    }
    if (guard.gone()) co_return SessionLink(live->link);
  }

  SessionLink after = live->link;
  // With no target left active, the link counts as revoked only once its folder is gone too.
  // Otherwise the revoked targets turn into revoke_failed, so that a later call picks them up
  // again: it finds no key line, counts that as removed, and gets another try at the folder.
  if (!anyActive && (cleanupFailed || (live->folder && !connected))) {
    for (SessionLinkTarget& target : after.targets) {
      if (target.state != SessionLinkState::revoked) continue;
      target.state = SessionLinkState::failed;
      target.errorCode = QStringLiteral("revoke_failed");
    }
  }
  const bool revokeFailed = std::any_of(after.targets.cbegin(), after.targets.cend(), [](const SessionLinkTarget& t) {
    return t.state == SessionLinkState::failed && t.errorCode == QStringLiteral("revoke_failed");
  });
  // One target that could not be revoked does not fail the link while another is active; the error
  // then shows on the target alone.
  if (anyActive) {
    after.state = SessionLinkState::active;
  } else if (revokeFailed) {
    after.state = SessionLinkState::failed;
    after.errorCode = QStringLiteral("revoke_failed");
  } else {
    after.state = SessionLinkState::revoked;
  }
  update(session, live, after);
  logEvent(session.data(), revokeFailed && !anyActive ? QStringLiteral("link_failed") : QStringLiteral("link_revoked"),
           detail.join(QLatin1Char(' ')));
  if (!anyActive) scheduleDrop(session, live);
  co_return SessionLink(live->link);
}

}  // namespace quorindal
