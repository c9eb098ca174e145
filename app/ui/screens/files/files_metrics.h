#pragma once

// The file manager's own measures in logical pixels, named once. Colours, type, control heights
// and the top bar's height come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::files {

// The header: title, endpoint and the action buttons.
inline constexpr int kHeaderLeft = 12;
inline constexpr int kHeaderRight = 8;
inline constexpr int kHeaderGap = 4;
inline constexpr int kTitleGap = 6;
inline int headerButtonSide(const Vo& vo) { return vo.touch() ? 40 : 28; }

// The path bar: the up button, the crumbs or the path field, the filter.
inline int pathBarHeight(const Vo& vo) { return vo.touch() ? 46 : 38; }
inline constexpr int kPathBarSide = 8;
inline constexpr int kPathBarGap = 6;
inline constexpr int kFilterWidth = 128;
inline constexpr int kFilterClearSide = 20;
inline constexpr int kFilterClearIcon = 12;

// The selection bar.
inline constexpr int kSelectionBarLeft = 12;
inline constexpr int kSelectionBarRight = 8;
inline constexpr int kSelectionBarVertical = 4;
inline constexpr int kSelectionBarGap = 4;
inline constexpr int kSelectionButtonSide = 26;

}  // namespace quorindal::files
