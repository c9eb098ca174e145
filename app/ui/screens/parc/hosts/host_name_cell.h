#pragma once

// The name cell of the hosts list: the group's dot, the label, then the marks of the host's
// sessions (chips counting those open here and on other devices, the device behind the host
// offline or a button for a new terminal on it, the number kept on the host), laid out once for
// painting and for the list's spots.

#include "ui/screens/parc/hosts/hosts_list_model.h"
#include "ui/theme/vo.h"

#include <QRectF>

#include <optional>

class QPainter;

namespace quorindal {

struct HostNameMarks {
  int openHere = 0;
  int kept = 0;
  int remote = 0;              // sessions of other devices that can be taken over here
  bool deviceOffline = false;  // the device behind the host is not reachable now
  bool newTerminal = false;    // a terminal can be opened on the device behind the host
};

struct HostNameCell {
  std::optional<QRectF> dot;
  QRectF label;
  std::optional<QRectF> openMarker;
  std::optional<QRectF> remoteMarker;
  std::optional<QRectF> offlineSign;
  std::optional<QRectF> newTerminal;
  std::optional<QRectF> keptCount;
};

// `offlineText` is the offline sign's word in the view's language.
HostNameCell hostNameCell(const HostRow& row, HostNameMarks marks, const QRectF& cell, const Vo& vo,
                          const QString& offlineText = {});
void paintHostNameCell(QPainter& painter, const HostNameCell& layout, const HostRow& row, HostNameMarks marks,
                       const Vo& vo, const QString& offlineText = {});

}  // namespace quorindal
