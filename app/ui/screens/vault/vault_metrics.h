#pragma once

// The vault screens' own measures in logical pixels, named once. Colours, type and control
// heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::vault {

// A page: one centred column in a scroll area.
inline constexpr int kPageSide = 24;  // at least, beside the column
inline constexpr int kPageVertical = 32;
inline constexpr int kPageGap = 12;
inline constexpr int kOnboardingWidth = 440;
inline constexpr int kVaultPageWidth = 640;

// A framed note.
inline constexpr int kNoteSide = 12;
inline constexpr int kNoteVertical = 10;

// A quick-unlock mode's card: its marker sits in the left inset.
inline constexpr int kModeCardLeft = 40;
inline constexpr int kModeCardRight = 12;
inline constexpr int kModeCardVertical = 10;

// The quick-unlock control beside its label, from kQuickUnlockSideBySide on.
inline constexpr int kQuickUnlockSideBySide = 560;
inline constexpr int kQuickUnlockSegmentsWidth = 380;

inline constexpr int kAutoLockSelectWidth = 220;

}  // namespace quorindal::vault
