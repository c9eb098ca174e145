#pragma once

// Where the main window opens: its first size on the screen's available area, and the smallest
// size the user may give it.

#include <QRect>
#include <QSize>

#include <optional>

namespace quorindal {

inline constexpr QSize kMinimumWindowSize{1024, 680};
inline constexpr QSize kFirstWindowSize{1440, 900};

// `wanted`, no larger than `available`, centred on it.
QRect centredFrame(const QRect& available, QSize wanted);

// The first frame for a window whose restored frame is `current`: none when `current` already
// meets the minimum size (it stays as it is); else 1440 × 900, or the available area where that
// is smaller, centred on it. Without a screen, 1440 × 900 at the origin.
std::optional<QRect> firstWindowFrame(const std::optional<QRect>& available, const QRect& current);

// The minimum size, lowered to a smaller screen so that the first frame fits.
QSize minimumWindowSize(const std::optional<QRect>& available);

}  // namespace quorindal
