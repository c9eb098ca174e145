#include "ssh/session/marker_line.h"

#include <utility>

namespace quorindal {

namespace {
// Longer than any login script's line needs to be to carry the marker, short enough to hold.
constexpr qsizetype kMaxMarkerLine = 4096;
}  // namespace

MarkerLine::MarkerLine(QByteArray marker) : marker_(std::move(marker)) {}

bool MarkerLine::add(const QByteArray& block) {
  held_ += block;
  if (found_) return true;
  for (;;) {
    if (!markerSeen_) {
      const qsizetype at = held_.indexOf(marker_);
      if (at < 0) {
        // Keep only what could still be the marker's beginning.
        const qsizetype keep = marker_.size() - 1;
        if (held_.size() > keep) held_.remove(0, held_.size() - keep);
        return false;
      }
      held_.remove(0, at + marker_.size());
      markerSeen_ = true;
    }
    const qsizetype lineEnd = held_.indexOf('\n');
    if (lineEnd >= 0 && lineEnd <= kMaxMarkerLine) {
      held_.remove(0, lineEnd + 1);
      found_ = true;
      return true;
    }
    if (lineEnd < 0 && held_.size() <= kMaxMarkerLine) return false;
    // A marker whose line runs on is not ours; look for a proper one after that stretch.
    held_.remove(0, kMaxMarkerLine + 1);
    markerSeen_ = false;
  }
}

QByteArray MarkerLine::takeAfter() {
  if (!found_) return {};
  return std::exchange(held_, QByteArray());
}

}  // namespace quorindal
