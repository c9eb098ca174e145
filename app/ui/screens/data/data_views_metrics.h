#pragma once

// The measures of the connection editor, the SQL console and the users and structure views, in
// logical pixels, named once. Colours, type and control heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::data {

// The connection editor's sheet: its width, and the window width from which it comes from the right.
inline constexpr int kEditorSheetWidth = 460;
inline constexpr int kEditorSideSheetMinWindow = 720;
inline constexpr int kEditorFieldGap = 12;
inline constexpr int kEditorTagInputWidth = 140;

// The console: its header and status bars, the drag handle, and the editor pane's limits.
inline constexpr int kConsoleBarHeight = 32;
inline constexpr int kConsoleStatusHeight = 26;
inline constexpr int kConsoleHandleHeight = 7;
inline constexpr int kConsoleEditorMin = 90;
inline constexpr int kConsoleBelowEditorMin = 120;
inline constexpr double kConsoleEditorFraction = 0.38;
inline constexpr double kConsoleFractionMin = 0.15;
inline constexpr double kConsoleFractionMax = 0.85;
inline constexpr int kConsoleHistoryShown = 20;
inline constexpr int kConsoleHistoryMenuDrop = 26;
inline constexpr int kConsoleGripWidth = 36;
inline constexpr int kConsoleIconSize = 14;
inline constexpr int kConsoleEditorPadding = 10;

// Result tables: a column is measured on its first rows and never drawn wider than this.
inline constexpr int kResultMeasuredRows = 50;
inline constexpr int kResultMaxColumnWidth = 360;

// The users and structure views' header bars.
inline constexpr int kViewBarInset = 12;

}  // namespace quorindal::data
