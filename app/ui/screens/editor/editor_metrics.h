#pragma once

// The editor's own measures in logical pixels, named once. Colours, type, radii and control
// heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::editor {

// Below kNarrowWidth the tree is a sheet over the text instead of a sidebar.
inline constexpr int kNarrowWidth = 720;

// The toolbar: back, the tree toggle, the tabs and the actions, split by separators.
inline constexpr int kToolbarRight = 4;
inline constexpr int kToolbarGap = 2;
inline int toolButtonSide(const Vo& vo) { return vo.space.controlSmall() + 6; }
inline constexpr int kSeparatorWidth = 9;
inline constexpr int kSeparatorHeight = 16;
inline constexpr int kSeparatorLineLeft = 4;

// A tab: a dot while unsaved, its name, a close button; the active one underlined.
inline constexpr int kTabMaxWidth = 220;
inline constexpr int kTabHeight = 30;
inline constexpr int kTabPadding = 16;
inline constexpr int kTabDotRoom = 12;
inline constexpr int kTabCloseRoom = 40;
inline constexpr int kTabDotLeft = 10;
inline constexpr int kTabDot = 7;
inline constexpr int kTabTextLeft = 10;
inline constexpr int kTabTextLeftUnsaved = 22;
inline constexpr int kTabTextRight = 28;
inline constexpr int kTabCloseRight = 26;  // from the tab's right edge to the button's left
inline constexpr int kTabCloseSide = 24;
inline constexpr int kTabCloseIcon = 12;
inline constexpr int kTabUnderline = 2;

// The bars over the text (link down, read only) and the status bar under it.
inline constexpr int kBarSide = 12;
inline constexpr int kLinkDownHeight = 32;
inline constexpr int kReadOnlyHeight = 36;
inline constexpr int kReadOnlyIcon = 14;
inline constexpr int kStatusHeight = 28;
inline constexpr int kStatusRight = 8;
inline constexpr int kStatusGap = 12;
inline constexpr int kLanguageChipPadding = 16;
inline constexpr int kLanguageChipHeight = 20;

// The text's margins: line numbers, then the fold marks.
inline constexpr int kGutterPadding = 8;
inline constexpr int kFoldMarginWidth = 14;

// The folder tree beside the text: its header, its filter and a row per entry, indented per level.
inline constexpr int kTreeHeaderLeft = 10;
inline constexpr int kTreeHeaderRight = 4;
inline constexpr int kTreeHeaderGap = 2;
inline constexpr int kTreeFilterSide = 8;
inline constexpr int kTreeFilterTop = 4;
inline constexpr int kTreeFilterBottom = 6;
inline int treeRowHeight(const Vo& vo) { return vo.touch() ? 32 : 26; }
inline constexpr int kTreeIndent = 16;
inline constexpr int kTreeRowLeft = 8;
inline constexpr int kTreeGuideLeft = 14;  // a level's guide line
inline constexpr int kTreeChevron = 12;
inline constexpr int kTreeIconLeft = 14;  // from the chevron's left
inline constexpr int kTreeIcon = 15;
inline constexpr int kTreeIconGap = 6;
inline constexpr int kTreeTextRight = 8;
inline constexpr int kTreeSelectionBar = 2;
inline constexpr int kTreeOpenDot = 5;
inline constexpr int kTreeOpenDotRight = 14;  // from the row's right edge to the dot's left
inline constexpr int kTreeOpenDotRoom = 12;
inline constexpr int kTreeNoteLeft = 30;
inline constexpr int kTreeNoteRight = 8;
inline constexpr int kTreeNoteVertical = 4;
inline constexpr int kTreeNoteSize = 12;

// The find panel over the text: a row to find, a row to replace.
inline constexpr int kFindTop = 8;
inline constexpr int kFindRight = 16;
inline constexpr int kFindLeftAtLeast = 8;
inline constexpr int kFindPadding = 4;
inline constexpr int kFindGap = 4;
inline constexpr int kFindCountGap = 8;  // before the match count
inline constexpr int kFindCountWidth = 56;
inline constexpr int kFindToggleWidth = 30;
inline constexpr int kFindButtonSide = 26;  // the toggles' height too
inline constexpr int kFindArrowIcon = 16;
inline constexpr int kFindCloseIcon = 14;
inline constexpr int kFindRadius = 8;
inline constexpr int kFindHeight = 42;
inline constexpr int kFindReplaceHeight = 76;

// The sidebar: its tab bar, the Explorer's actions, the rows of the sources, servers and
// favourites, the resize handle.
inline int sidebarTabBarHeight(const Vo& vo) { return vo.touch() ? 52 : 44; }
inline int sidebarIconButton(const Vo& vo) { return vo.touch() ? 40 : 28; }
inline int sourceRowHeight(const Vo& vo) { return vo.touch() ? 48 : 40; }
inline int sectionHeaderSize(const Vo& vo) { return vo.touch() ? 13 : 12; }
inline int pinTitleSize(const Vo& vo) { return vo.touch() ? 15 : 13; }
inline constexpr int kSidebarHandle = 6;
inline constexpr int kSidebarPadding = 8;
inline constexpr int kSidebarGap = 6;
inline constexpr int kSourceIcon = 14;
inline constexpr int kSourceRowLeft = 12;
inline constexpr int kSourceTextLeft = 34;  // from the row's left edge
inline constexpr int kSourceTextRight = 8;
inline constexpr int kSectionTop = 10;
inline constexpr int kGroupDot = 6;
inline constexpr int kFavoritesMaxHeight = 220;

// The run panel under the text.
inline constexpr int kRunPanelMaxHeight = 220;
inline constexpr int kRunHeaderHeight = 30;
inline constexpr int kRunSpinner = 12;
inline constexpr int kRunDot = 8;
inline constexpr int kRunMetaSize = 11;
inline constexpr int kRunButtonSide = 24;
inline constexpr int kRunButtonIcon = 14;
inline int runTextSize(const Vo& vo) { return vo.touch() ? 13 : 12; }

// The dialogs.
inline constexpr int kDialogPadding = 24;
inline constexpr int kDialogGap = 12;
inline constexpr int kDialogButtonsAbove = 24;
inline constexpr int kDialogButtonGap = 8;
inline constexpr int kConflictDialogWidth = 480;
inline constexpr int kGoToLineDialogWidth = 300;
inline constexpr int kSaveWhereDialogWidth = 420;
inline constexpr int kSaveWhereListHeight = 320;
inline constexpr int kGithubConnectDialogWidth = 460;
inline constexpr int kCloneDialogWidth = 480;

// The GitHub panel and its dialogs.
inline constexpr int kBrandMark = 20;
inline constexpr int kGithubEmptyMark = 36;
inline constexpr int kGithubAccountRowHeight = 40;
inline constexpr int kCloneErrorLines = 4;

}  // namespace quorindal::editor
