#include "ui/app/window_geometry.h"

#include <algorithm>

namespace quorindal {

QRect centredFrame(const QRect& available, QSize wanted) {
  const QSize size = wanted.boundedTo(available.size());
  // Centre in floating point, as the available area's centre may fall between two pixels.
  const double x = available.x() + available.width() / 2.0 - size.width() / 2.0;
  const double y = available.y() + available.height() / 2.0 - size.height() / 2.0;
  return {int(x), int(y), size.width(), size.height()};
}

std::optional<QRect> firstWindowFrame(const std::optional<QRect>& available, const QRect& current) {
  if (current.width() >= kMinimumWindowSize.width() && current.height() >= kMinimumWindowSize.height()) {
    return std::nullopt;
  }
  if (!available || available->isEmpty()) return QRect(QPoint(0, 0), kFirstWindowSize);
  return centredFrame(*available, kFirstWindowSize);
}

QSize minimumWindowSize(const std::optional<QRect>& available) {
  if (!available || available->isEmpty()) return kMinimumWindowSize;
  return kMinimumWindowSize.boundedTo(available->size());
}

}  // namespace quorindal
