/*
 * Compile-time measures for laying out the shell, grouped by the part they serve, with touchOr()
 * to choose between the desktop and the touch value of a pair. Not all of them are lengths: names
 * ending in Ms are durations in milliseconds, and the two doubles are proportions. Being inline,
 * each constant is a single object however many files include the header.
 */
#pragma once

// The shell's own measures in logical pixels, named once. Colours, type sizes, control heights,
// the rail's widths and the corner radii come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::shell {

// Rail.
inline constexpr int kRailTopSpace = 30;
inline constexpr int kRailBottomSpace = 8;
inline constexpr int kRailHeaderLeft = 16;
inline constexpr int kRailHeaderRight = 4;
inline constexpr int kRailHeaderBelow = 8;
inline constexpr int kRailGap = 4;
inline constexpr int kRailDividerInsetCollapsed = 12;
inline constexpr int kRailDividerInsetExpanded = 16;
inline constexpr int kRailEntrySide = 8;  // entries sit this far in from both sides
inline constexpr int kRailEntryGapExpanded = 1;
inline constexpr int kRailEntryGapCollapsed = 2;
inline constexpr int kRailAnimationMs = 160;
inline constexpr int kWordmarkSignalWidth = 40;
inline constexpr int kCollapsedSignalMarkWidth = 20;
inline constexpr int kRailIcon = 18;
inline constexpr int kRailIconGap = 10;
// An icon of 18 centred in this height leaves 7 above and below; at the touch height of 44 it
// leaves 13.
inline constexpr int kRailEntryHeight = 32;
inline constexpr int kRailEntryHeightTouch = 44;
inline constexpr int kRailSubtitleExtra = 6;
// Together with kRailEntrySide this makes 8 + 8 = 16, the same as kRailHeaderLeft and
// kRailDividerInsetExpanded. Changing one of them alone ends that match.
inline constexpr int kRailEntryPadding = 8;
inline constexpr int kSectionLabelAbove = 16;
inline constexpr int kGroupHeaderAbove = 8;
inline constexpr int kGroupDot = 6;
inline constexpr int kGroupDotCollapsed = 5;
inline constexpr int kSmallGap = 2;
inline constexpr int kGap = 6;
inline constexpr int kOpenButtonIcon = 16;

// Session entries.
inline constexpr int kSessionEntryHeight = 52;
inline constexpr int kSessionEntryHeightTouch = 60;
inline constexpr int kTileHeight = 40;
inline constexpr int kSessionInsetLeft = 10;
inline constexpr int kSessionInsetTop = 6;
inline constexpr int kSessionInsetRight = 8;
inline constexpr int kSessionInsetBottom = 7;
// The two rows and the vertical insets take 6 + 18 + 14 + 7 = 45 of the 52 in kSessionEntryHeight,
// which leaves 7. A taller row has to come out of that remainder.
inline constexpr int kSessionTitleRow = 18;
inline constexpr int kSessionDetailRow = 14;
inline constexpr int kSessionIcon = 13;
inline constexpr int kSessionSmallIcon = 12;
inline constexpr int kTileIcon = 15;
// As tall as kSessionTitleRow, so a button of this size fits in that row without making it higher.
inline constexpr int kCloseButton = 18;
inline constexpr int kTileSignalInset = 8;
inline constexpr int kTileGap = 5;
inline constexpr int kTileDotGap = 3;

// Previous-session rows.
inline constexpr int kRememberedRowHeight = 48;
inline constexpr int kRememberedIcon = 14;
inline constexpr int kRememberedButton = 22;
inline constexpr int kRememberedButtonIcon = 13;
inline constexpr int kRememberedLeft = 8;
inline constexpr int kRememberedRight = 4;
inline constexpr int kPhoneRememberedRowHeight = 60;
inline constexpr int kPhoneRememberedIcon = 18;
// An icon of 16 centred in 28 has 6 free on each side.
inline constexpr int kPhoneRememberedButton = 28;
inline constexpr int kPhoneRememberedButtonIcon = 16;
inline constexpr int kPhoneRowLeft = 16;
inline constexpr int kPhoneRowRight = 8;
inline constexpr int kKeptTileIcon = 14;

// Top bar and phone navigation.
inline constexpr int kTopBarLeft = 12;
inline constexpr int kTopBarRight = 8;
inline constexpr int kTopBarTitleWidth = 200;
inline constexpr int kTopBarSpacer = 168;
inline constexpr int kTopBarFullFrom = 760;
inline constexpr int kCommandFieldMaxWidth = 520;
inline constexpr int kPhoneTabHeight = 56;
inline constexpr int kPhoneTabIcon = 22;
inline constexpr int kPhoneTabGap = 3;
inline constexpr int kPhoneTabSlotWidth = 28;

// Command field and palette.
inline constexpr int kCommandFieldHeight = 28;
inline constexpr int kCommandFieldHeightTouch = 40;
inline constexpr int kCommandFieldLeft = 10;
inline constexpr int kCommandFieldRight = 8;
inline constexpr int kCommandFieldIcon = 15;
inline constexpr int kPaletteMaxWidth = 600;
// A factor, not a length: 0.7 of a height of 1000 is 700.
inline constexpr double kPaletteMaxHeightShare = 0.7;
inline constexpr int kPaletteMargin = 24;
inline constexpr int kPaletteNarrowMargin = 8;
inline constexpr double kPaletteAlignment = -0.75;
inline constexpr int kPaletteRowHeight = 40;
inline constexpr int kPaletteRowHeightTouch = 56;
inline constexpr int kPaletteListPadding = 4;
inline constexpr int kPaletteRowIcon = 16;
inline constexpr int kPaletteRowSide = 12;
inline constexpr int kPaletteFadeMs = 120;

// Notification bell and panel.
inline constexpr int kBellSide = 28;
inline constexpr int kBellSideTouch = 40;
inline constexpr int kBadgeHeight = 14;
inline constexpr int kBadgePadding = 3;
// Half of kBadgeHeight, which makes the badge's ends full half circles; the two must change
// together.
inline constexpr int kBadgeRadius = 7;
inline constexpr int kBadgeSize = 11;
inline constexpr int kBadgeMotionMs = 120;
inline constexpr int kPanelWidth = 380;
inline constexpr int kPanelMargin = 12;
inline constexpr int kPanelBelowAnchor = 6;
inline constexpr int kPanelFallbackTop = 56;
inline constexpr int kPanelBottomMargin = 24;
inline constexpr int kNoticeIcon = 16;
// The icon's 16 plus a gap of 8, so indented content clears the icon.
inline constexpr int kNoticeIndent = 24;
inline constexpr int kNoticeExpandMs = 160;

// The desktop value comes first. Both are plain ints, so swapped arguments still compile. With 32
// and 44 the result is 44 when vo.touch() is true and 32 otherwise. The double constants do not
// belong here, as 0.7 would be cut to 0.
inline int touchOr(const Vo& vo, int desktop, int touch) { return vo.touch() ? touch : desktop; }

}  // namespace quorindal::shell
