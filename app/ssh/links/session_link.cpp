/*
 * Gives session links their copies, queries and texts, and makes the short aliases their targets
 * go by. A link is changed by value: copyWith() and withTarget() return an altered copy and leave
 * the original alone, and neither derives the link's state from its targets. Targets are found by
 * alias, so an alias has to be unique within a link for withTarget() to change just one.
 */
#include "ssh/links/session_link.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorindal {

QString linkMechanismName(LinkMechanism mechanism) {
  return mechanism == LinkMechanism::agent ? QStringLiteral("agent") : QStringLiteral("ephemeralKey");
}

QString sessionLinkStateName(SessionLinkState state) {
  switch (state) {
    case SessionLinkState::provisioning:
      return QStringLiteral("provisioning");
    case SessionLinkState::active:
      return QStringLiteral("active");
    case SessionLinkState::revoking:
      return QStringLiteral("revoking");
    case SessionLinkState::revoked:
      return QStringLiteral("revoked");
    case SessionLinkState::failed:
      return QStringLiteral("failed");
  }
  return {};
}

QString SessionLinkTarget::toString() const {
  QString text = QStringLiteral("SessionLinkTarget(") + alias + QStringLiteral(", ") + linkMechanismName(mechanism) +
                 QStringLiteral(", ") + sessionLinkStateName(state);
  if (errorCode) text += QStringLiteral(", ") + *errorCode;
  return text + QLatin1Char(')');
}

SessionLink SessionLink::copyWith(const Changes& changes) const {
  SessionLink copy = *this;
  if (changes.targets) copy.targets = *changes.targets;
  if (changes.state) copy.state = *changes.state;
  if (changes.errorCode) copy.errorCode = changes.errorCode;
  return copy;
}

SessionLink SessionLink::withTarget(const SessionLinkTarget& target) const {
  SessionLink copy = *this;
  // An alias no target has leaves the copy equal to the original; nothing is appended.
  for (SessionLinkTarget& each : copy.targets) {
    if (each.alias == target.alias) each = target;
  }
  return copy;
}

bool SessionLink::hasActiveTargets() const {
  return std::any_of(targets.cbegin(), targets.cend(),
                     [](const SessionLinkTarget& target) { return target.state == SessionLinkState::active; });
}

QStringList SessionLink::activeAliases() const {
  QStringList aliases;
  for (const SessionLinkTarget& target : targets) {
    if (target.state == SessionLinkState::active) aliases.append(target.alias);
  }
  return aliases;
}

QString SessionLink::toString() const {
  QStringList parts{id, sessionLinkStateName(state)};
  for (const SessionLinkTarget& target : targets) parts.append(target.toString());
  return QStringLiteral("SessionLink(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString linkAliasFor(const QString& label) {
  static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
  constexpr qsizetype kMaxLength = 40;
  // " My Web_Server #2" becomes "-my-web-server-2" here and "my-web-server-2" after trimming; a
  // letter outside a-z counts as a separator.
  QString alias = label.toLower().replace(separators, QStringLiteral("-"));
  auto trimHyphens = [](QString& text, bool front) {
    if (front) {
      while (text.startsWith(QLatin1Char('-'))) text.remove(0, 1);
    }
    while (text.endsWith(QLatin1Char('-'))) text.chop(1);
  };
  trimHyphens(alias, true);
  if (alias.isEmpty()) return QStringLiteral("host");
  if (alias.size() > kMaxLength) {
    // The cut can fall just behind a hyphen, so the end is trimmed again; the first character is
    // already a letter or digit.
    alias.truncate(kMaxLength);
    trimHyphens(alias, false);
  }
  return alias;
}

bool isValidLinkAlias(const QString& alias) {
  // One leading character plus up to 39 more gives the 40 of kMaxLength, so whatever
  // linkAliasFor() returns passes, "host" included.
  static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9-]{0,39}$"));
  return pattern.match(alias).hasMatch();
}

}  // namespace quorindal
