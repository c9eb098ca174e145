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

namespace {

// `frame` no larger than `available` and moved the least to lie within it.
QRect fittedFrame(const QRect& available, const QRect& frame) {
  const QSize size = frame.size().boundedTo(available.size());
  const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - size.width());
  const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - size.height());
  return {x, y, size.width(), size.height()};
}

}  // namespace

std::optional<QRect> firstWindowFrame(const std::optional<QRect>& available, const QRect& current) {
  const bool screenKnown = available && !available->isEmpty();
  if (current.width() >= kMinimumWindowSize.width() && current.height() >= kMinimumWindowSize.height()) {
    if (!screenKnown || available->contains(current)) return std::nullopt;
    return fittedFrame(*available, current);
  }
  if (!screenKnown) return QRect(QPoint(0, 0), kFirstWindowSize);
  return centredFrame(*available, kFirstWindowSize);
}

QSize minimumWindowSize(const std::optional<QRect>& available) {
  if (!available || available->isEmpty()) return kMinimumWindowSize;
  return kMinimumWindowSize.boundedTo(available->size());
}

}  // namespace quorindal
