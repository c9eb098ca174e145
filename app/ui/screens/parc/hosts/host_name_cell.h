#pragma once

// The name cell of the hosts list: the group's dot, the label, then the marks of the host's
// sessions (a chip counting those open here, the number kept on the host), laid out once for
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
};

struct HostNameCell {
  std::optional<QRectF> dot;
  QRectF label;
  std::optional<QRectF> openMarker;
  std::optional<QRectF> keptCount;
};

HostNameCell hostNameCell(const HostRow& row, HostNameMarks marks, const QRectF& cell, const Vo& vo);
void paintHostNameCell(QPainter& painter, const HostNameCell& layout, const HostRow& row, HostNameMarks marks,
                       const Vo& vo);

}  // namespace quorindal
