#pragma once

// A session link: vault hosts, or this computer, reachable under short names from the host
// behind an open SSH session until the link expires or is revoked. The link manager writes a
// session's links; the session and the screens read them.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

enum class LinkMechanism { agent, ephemeralKey };

enum class SessionLinkState { provisioning, active, revoking, revoked, failed };

QString linkMechanismName(LinkMechanism mechanism);
QString sessionLinkStateName(SessionLinkState state);

struct SessionLinkTarget {
  QString alias;  // the name under which the session's host reaches the target
  LinkMechanism mechanism = LinkMechanism::agent;
  std::optional<QString> hostId;  // none when the target is this computer
  SessionLinkState state = SessionLinkState::provisioning;
  std::optional<QString> errorCode;
  bool hostKeyKnown = true;  // the link's known-hosts file holds the target's keys

  // "SessionLinkTarget(alias, mechanism, state[, code])".
  QString toString() const;
  bool operator==(const SessionLinkTarget&) const = default;
};

struct SessionLink {
  QString id;  // names what the link leaves on hosts: key marker, folder, config block
  QString sessionId;
  std::optional<QString> hostId;     // the session's vault host
  QList<SessionLinkTarget> targets;  // in the order requested
  QDateTime createdAt;
  QDateTime expiresAt;
  SessionLinkState state = SessionLinkState::provisioning;
  std::optional<QString> errorCode;

  struct Changes {
    std::optional<QList<SessionLinkTarget>> targets;
    std::optional<SessionLinkState> state;
    std::optional<QString> errorCode;  // none keeps the code: a code is never cleared
  };
  SessionLink copyWith(const Changes& changes) const;
  // Every target with the given target's alias replaced by it, each at its own place.
  SessionLink withTarget(const SessionLinkTarget& target) const;

  bool hasActiveTargets() const;
  // The aliases of the active targets, in target order.
  QStringList activeAliases() const;
  // Neither revoked nor failed: something may still be in place on a host.
  bool isLive() const { return state != SessionLinkState::revoked && state != SessionLinkState::failed; }

  // "SessionLink(id, state, target, …)".
  QString toString() const;
  bool operator==(const SessionLink&) const = default;
};

// What a screen asks for: an alias and a vault host, none meaning this computer.
struct LinkTargetRequest {
  QString alias;
  std::optional<QString> hostId;
  bool operator==(const LinkTargetRequest&) const = default;
};

// What a link to one prospective target would use: exactly one of mechanism and refusal.
struct LinkTargetPlan {
  QString alias;
  std::optional<LinkMechanism> mechanism;
  std::optional<QString> refusal;
  bool operator==(const LinkTargetPlan&) const = default;
};

// The alias a host label gives: lower-case letters and digits, every other run one hyphen, no
// hyphen at either end, at most 40 characters; "host" when nothing is left.
QString linkAliasFor(const QString& label);

// 1 to 40 lower-case letters, digits and hyphens, not starting with a hyphen.
bool isValidLinkAlias(const QString& alias);

inline const QString kDeviceLinkAlias = QStringLiteral("this-device");

}  // namespace quorindal
