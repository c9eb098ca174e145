#pragma once

// The welcome screens' own measures in logical pixels, named once. Colours, type, radii and
// control heights come from the Vo tokens; the page's column is the vault pages' one.

#include "ui/theme/vo.h"

namespace quorindal::welcome {

inline constexpr int kPageWidth = 440;
inline constexpr int kTaglineBelow = 8;

// A choice's card: its chevron sits in the right inset.
inline constexpr int kChoiceLeft = 14;
inline constexpr int kChoiceRight = 36;
inline constexpr int kChoiceVertical = 12;
inline constexpr int kChoiceGap = 12;
inline constexpr int kChoiceIcon = 20;
inline constexpr int kChoiceLineGap = 2;
inline constexpr int kChevron = 16;
inline constexpr int kChevronRight = 28;  // from the card's right edge to the chevron's left

}  // namespace quorindal::welcome
