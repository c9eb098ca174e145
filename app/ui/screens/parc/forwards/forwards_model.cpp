/*
 * Turns vault records into what the forwards list displays: filtered groups and ready-made cell
 * strings. It keeps no state between calls, so a section passes in the forwards, hosts and query
 * again at each refresh.
 */
#include "ui/screens/parc/forwards/forwards_model.h"

#include "ui/util/enum_labels.h"
#include "ui/util/fuzzy_score.h"

#include <QHash>

namespace quorindal {

QList<ForwardGroup> groupForwards(const QList<PortForwardItemPtr>& forwards, const QList<HostItemPtr>& hosts,
                                  const QString& query) {
  QHash<QString, HostItemPtr> hostById;
  for (const HostItemPtr& host : hosts) hostById.insert(host->id(), host);
  const QString q = query.trimmed();
  QList<ForwardGroup> groups;
  // Maps a host id to an index in groups, which stays right while that list grows and reallocates.
  QHash<QString, qsizetype> groupOf;
  for (const PortForwardItemPtr& forward : forwards) {
    const HostItemPtr host = hostById.value(forward->hostId());
    if (!q.isEmpty()) {
      const QString text = QStringList{forward->label(), host ? host->label() : QString(),
                                       QString::number(forward->bindPort()), forward->destinationAddress().value_or("")}
                               .join(QLatin1Char(' '));
      if (!fuzzyScore(q, text)) continue;
    }
    auto at = groupOf.constFind(forward->hostId());
    if (at == groupOf.constEnd()) {
      // Must run before the append: the current size is the index the new group is about to take,
      // 0 for the first.
      at = groupOf.insert(forward->hostId(), groups.size());
      groups.append({forward->hostId(), host ? host->label() : forward->hostId(), {}});
    }
    groups[*at].forwards.append(forward);
  }
  return groups;
}

QString forwardKindCell(const AppLocalizations& t, PortForwardKind kind) {
  return forwardKindLabel(t, kind).section(QLatin1Char(' '), 0, 0);
}

QString forwardBindCell(const PortForwardItem& forward) {
  return forward.bindAddress() + QLatin1Char(':') + QString::number(forward.bindPort());
}

QString forwardDestinationCell(const PortForwardItem& forward) {
  if (forward.kind() == PortForwardKind::dynamic) return QStringLiteral("SOCKS5");
  return forward.destinationAddress().value_or(QString()) + QLatin1Char(':') +
         (forward.destinationPort() ? QString::number(*forward.destinationPort()) : QString());
}

}  // namespace quorindal
