#pragma once

// The settings page's own measures in logical pixels, named once. Colours, type and control
// heights come from the Vo tokens; where a row stacks and its control's width are choices of the
// page (settings_choices.h).

#include "ui/theme/vo.h"

namespace quorindal::settings {

// The page: one centred column.
inline constexpr int kPageWidth = 720;
inline constexpr int kPageSide = 24;
inline constexpr int kPageTop = 16;
inline constexpr int kPageBottom = 48;
inline constexpr int kNoteAbove = 4;    // a note under its row
inline constexpr int kGroupGap = 8;     // between groups of rows in a section
inline constexpr int kSectionGap = 12;  // after a section's last row

// A labelled row.
inline constexpr int kRowTop = 8;
inline constexpr int kRowBottom = 9;  // above its 1-pixel rule
inline constexpr int kRowGap = 8;
inline constexpr int kRowLabelRoom = 200;  // what a wider control leaves its label

// A shortcut's row.
inline int shortcutRowHeight(const Vo& vo) { return vo.touch() ? 48 : 32; }
inline constexpr int kShortcutRowInset = 4;
inline constexpr int kShortcutChipGap = 4;
inline constexpr int kShortcutBadgeGap = 8;
inline constexpr int kShortcutEditIcon = 14;
inline constexpr int kShortcutConflictSize = 11;

// The integrations: a service's row, and the API key dialog.
inline constexpr int kIntegrationMark = 22;
inline constexpr int kIntegrationGap = 10;
inline constexpr int kDialogPadding = 20;
inline constexpr int kDialogGap = 10;
inline constexpr int kDialogMark = 22;
inline constexpr int kKeyDialogWidth = 460;

}  // namespace quorindal::settings
