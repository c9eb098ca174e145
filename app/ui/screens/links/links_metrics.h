#pragma once

// The linked devices' own measures in logical pixels, named once. Colours, type and control
// heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::links {

// The prompt that asks whether a key may sign for another device.
inline constexpr int kSignPromptWidth = 440;
inline constexpr int kSignPromptPadding = 24;
inline constexpr int kSignPromptTitleBelow = 12;
inline constexpr int kSignPromptButtonsAbove = 24;
inline constexpr int kSignPromptButtonGap = 8;

}  // namespace quorindal::links

namespace quorindal::links {

// The link sheet: from the right on windows at least this wide, else from the bottom.
inline constexpr int kSheetWidth = 460;
inline constexpr int kSheetFromRightMinWidth = 600;
inline constexpr int kSheetPadding = 16;
inline constexpr int kSheetGap = 12;
inline constexpr int kRowGap = 4;
inline constexpr int kAliasIndent = 28;
inline constexpr int kRefusalWidth = 170;

// The links badge in a session's header.
inline constexpr int kBadgeHeight = 20;
inline constexpr int kBadgeBorder = 2;
inline constexpr int kBadgePaddingX = 6;
inline constexpr int kBadgeIcon = 12;
inline constexpr int kBadgeFont = 11;
inline constexpr int kMenuBelowBadge = 2;

}  // namespace quorindal::links

// Local share
namespace quorindal::links {

// The share bar under a local terminal and the status line it holds.
inline constexpr int kShareBarPaddingX = 12;
inline constexpr int kShareBarPaddingY = 6;
inline constexpr int kShareStatusGap = 8;
inline constexpr int kShareIconCompact = 14;
inline constexpr int kShareIconFull = 16;
// The "Authorize my devices" dialog.
inline constexpr int kShareDialogWidth = 520;
inline constexpr int kShareDialogPadding = 20;
inline constexpr int kShareDialogGap = 12;
inline constexpr int kShareLabelGap = 4;
inline constexpr int kSharePreviewPadding = 8;
// A key's fingerprint in the dialog's list is cut after this many characters.
inline constexpr int kShareFingerprintChars = 16;

}  // namespace quorindal::links
