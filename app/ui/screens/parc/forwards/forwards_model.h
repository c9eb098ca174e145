#pragma once

// What the forwards list shows: the search, the grouping by host and the cells.

#include "vault/host_item.h"
#include "vault/port_forward_item.h"

#include <QList>
#include <QString>

namespace quorindal {

class AppLocalizations;

struct ForwardGroup {
  QString hostId;
  QString title;  // the host's label, or its id when the vault has no such host
  QList<PortForwardItemPtr> forwards;
  bool operator==(const ForwardGroup&) const = default;
};

// The forwards a query keeps, grouped by host id in the order each host id first occurs in the
// vault's order of forwards, each group in that order too. A blank query keeps them all; else
// the label, the host's label, the bind port and the destination address are fuzzy-matched.
QList<ForwardGroup> groupForwards(const QList<PortForwardItemPtr>& forwards, const QList<HostItemPtr>& hosts,
                                  const QString& query);

// The cells: "Local", "Remote" or "Dynamic" (the kind label's first word); "127.0.0.1:5432";
// "SOCKS5" for a dynamic forward, else the destination address and port.
QString forwardKindCell(const AppLocalizations& t, PortForwardKind kind);
QString forwardBindCell(const PortForwardItem& forward);
QString forwardDestinationCell(const PortForwardItem& forward);

}  // namespace quorindal
