#pragma once

// The assistant pane's own measures in logical pixels, named once. Colours, type, radii, control
// heights and the header's height come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::ai {

// The header (the agent picker and the close button) and the agent's status under it.
inline constexpr int kHeaderLeft = 8;
inline constexpr int kHeaderRight = 4;
inline constexpr int kStatusSide = 12;
inline constexpr int kStatusVertical = 8;
inline constexpr int kStatusMark = 18;

// The transcript and an entry in it; what the user wrote stays narrower.
inline constexpr int kThreadSide = 12;
inline constexpr int kThreadVertical = 8;
inline constexpr int kThreadGap = 8;
inline constexpr int kEntrySide = 8;
inline constexpr int kEntryVertical = 6;
inline constexpr int kEntryLineGap = 2;
inline constexpr int kUserEntryMaxWidth = 340;
inline constexpr int kToolIcon = 16;  // a tool card's kind
inline constexpr int kToolIconGap = 6;

// The composer: a field that grows with what is typed, up to kInputMaxLines.
inline constexpr int kComposerPadding = 8;
inline constexpr int kInputPaddingVertical = 2;
inline constexpr int kInputPaddingSide = 4;
inline constexpr int kInputChrome = 8;  // its padding and border, and room to spare
inline constexpr int kInputMaxLines = 8;

// The MCP connector's confirmation card: its dialog, and the framed command that scrolls past
// its height limit.
inline constexpr int kCardMaxWidth = 560;
inline constexpr int kCardPadding = 20;
inline constexpr int kCardGap = 10;
inline constexpr int kCardMark = 22;
inline constexpr int kCommandMaxHeight = 240;

}  // namespace quorindal::ai
