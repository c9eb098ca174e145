#pragma once

// The browser's own measures in logical pixels, named once. Colours, type, radii and control
// heights come from the Vo tokens; where the docked tools go is browser_dock_layout.h.

#include "ui/theme/vo.h"

namespace quorindal::browser {

// The bars over the page: a row of controls, with a line under it.
inline constexpr int kBarSide = 8;
inline constexpr int kBarGap = 4;
inline constexpr int kBarButtonSide = 28;  // the find and responsive bars' buttons
inline constexpr int kBarButtonIcon = 16;

// The tab strip and a tab in it.
inline constexpr int kTabStripHeight = 36;
inline constexpr int kTabStripLeft = 6;
inline constexpr int kTabGap = 4;
inline constexpr int kNewTabSide = 30;
inline constexpr int kNewTabIcon = 16;
inline constexpr int kTabWidth = 180;
inline constexpr int kTabHeight = 28;
inline constexpr int kTabIconLeft = 8;
inline constexpr int kTabIcon = 12;
inline constexpr int kTabTextLeft = 26;
inline constexpr int kTabTextRight = 28;  // the close button's room
inline constexpr int kTabCloseSide = 24;
inline constexpr int kTabCloseIcon = 13;
inline constexpr int kTabCloseRight = 26;  // from the tab's right edge to the button's left

// The toolbar: navigation, the address field and the tools.
inline constexpr int kToolbarHeight = 44;
inline constexpr int kToolbarGap = 8;  // around the address field
inline constexpr int kToolButtonSide = 32;
inline constexpr int kToolButtonIcon = 18;
inline constexpr int kBookmarkButtonSide = 26;  // the star in the address field
inline constexpr int kBookmarkButtonIcon = 15;
inline constexpr int kProgressHeight = 2;

// A history suggestion under the address field; the list's line takes one more pixel.
inline constexpr int kSuggestionHeight = 30;
inline constexpr int kSuggestionSide = 12;
inline constexpr int kSuggestionIconTop = 8;
inline constexpr int kSuggestionIcon = 14;
inline constexpr int kSuggestionTextLeft = 36;
inline constexpr int kSuggestionTitleGap = 8;
inline constexpr int kSuggestionShareLeft = 40;  // the title takes a third of what is right of this

// The find and responsive bars.
inline constexpr int kSubBarHeight = 40;
inline constexpr int kPresetsWidth = 360;
inline constexpr int kPresetsGap = 12;
inline constexpr int kCustomSizeGap = 4;
inline constexpr int kCustomSizeFieldWidth = 64;
inline constexpr int kResponsiveButtonsGap = 8;

// The device preview: a margin around its shadowed box.
inline constexpr int kDeviceFrameMargin = 8;
inline constexpr int kDeviceShadowBlur = 12;

// The docked tools and the page keep at least these.
inline constexpr int kDockedToolsMinHeight = 120;
inline constexpr int kDockedPageMinHeight = 60;
inline constexpr int kDockedToolsMinWidth = 320;
inline constexpr int kDockedPageMinWidth = 200;

// The developer tools: their header, the tool rows of their views, the inspector's rows.
inline constexpr int kToolRowHeight = 36;
inline constexpr int kToolButtonSmall = 28;
inline constexpr int kToolGlyph = 16;
inline constexpr int kSmallButtonSide = 24;
inline constexpr int kSmallButtonGlyph = 14;
inline constexpr int kPinSide = 26;
inline constexpr int kConsoleFiltersWidth = 300;
inline constexpr int kConsoleFilterWidth = 160;
inline constexpr int kConsoleRowSide = 12;
inline constexpr int kConsoleRowPad = 2;
inline constexpr int kInspectorSearchWidth = 220;
inline constexpr int kInspectorSearchCompact = 150;
inline constexpr int kDomRowHeight = 24;
inline constexpr int kDomRowHeightTouch = 32;
inline constexpr int kDomIndent = 14;
inline constexpr int kDomInset = 8;
inline constexpr int kCrumbBarHeight = 26;
inline constexpr int kDetailTabsHeight = 30;
inline constexpr int kDetailInset = 12;

}  // namespace quorindal::browser
