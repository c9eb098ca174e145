#pragma once

// Where the main window opens: its first size on the screen's available area, and the smallest
// size the user may give it.

#include <QRect>
#include <QSize>

#include <optional>

namespace quorindal {

// The phone layout's: below 600 logical pixels of width the shell shows its narrow layout, whose
// tab bar and lists need no more than a phone's screen.
inline constexpr QSize kMinimumWindowSize{360, 560};
inline constexpr QSize kFirstWindowSize{1440, 900};

// `wanted`, no larger than `available`, centred on it.
QRect centredFrame(const QRect& available, QSize wanted);

// The first frame for a window whose restored frame is `current`: none when `current` meets the
// minimum size and lies within the available area (it stays as it is); a frame that meets the
// minimum but reaches beyond the area (saved on a larger screen) is fitted into it, its size
// bounded and its position moved inside; any other gets 1440 × 900, or the available area where
// that is smaller, centred on it. Without a screen, 1440 × 900 at the origin.
std::optional<QRect> firstWindowFrame(const std::optional<QRect>& available, const QRect& current);

// The minimum size, lowered to a smaller screen so that the first frame fits.
QSize minimumWindowSize(const std::optional<QRect>& available);

}  // namespace quorindal
