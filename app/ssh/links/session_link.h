#pragma once

// A session link as the session engine sees it: the link manager writes a session's links,
// the session reads which targets are active for its live record.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

enum class LinkMechanism { agent, ephemeralKey };

enum class SessionLinkState { provisioning, active, revoking, revoked, failed };

struct SessionLinkTarget {
  QString alias;  // the name under which the session's host reaches the target
  LinkMechanism mechanism = LinkMechanism::agent;
  std::optional<QString> hostId;  // none when the target is this computer
  SessionLinkState state = SessionLinkState::provisioning;
  std::optional<QString> errorCode;
  bool hostKeyKnown = true;

  bool operator==(const SessionLinkTarget&) const = default;
};

struct SessionLink {
  QList<SessionLinkTarget> targets;  // in the order requested
  SessionLinkState state = SessionLinkState::provisioning;

  // The aliases of the active targets, in target order.
  QStringList activeAliases() const;
  // Neither revoked nor failed: something may still be in place on a host.
  bool isLive() const { return state != SessionLinkState::revoked && state != SessionLinkState::failed; }

  bool operator==(const SessionLink&) const = default;
};

}  // namespace quorindal
