#pragma once

// The database screen's own measures in logical pixels, named once. Colours, type, control
// heights and the lists' rows come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::data {

// Below this window width the screen shows one area at a time.
inline constexpr int kNarrowBelow = 720;
inline constexpr int kPaneWidth = 280;
inline constexpr int kFadeMs = 160;
inline constexpr int kGap = 8;

// The connections pane.
inline int connectionRowHeight(const Vo& vo) { return vo.touch() ? 44 : 34; }
inline constexpr int kEngineGlyphRow = 20;
inline constexpr int kEngineGlyphHeader = 22;
inline constexpr int kStatusDot = 8;
inline constexpr int kPulseMs = 900;

// The schema tree.
inline int schemaRowHeight(const Vo& vo) { return vo.touch() ? 32 : 26; }
inline int schemaHintHeight(const Vo& vo) { return vo.touch() ? 32 : 26; }
inline constexpr int kSchemaIndent = 16;
inline constexpr int kSchemaLead = 8;
inline constexpr int kSchemaGlyph = 14;
inline constexpr int kSchemaAccentBar = 2;
inline constexpr int kSchemaMinWidth = 160;

// The table view.
inline constexpr int kProgressHeight = 2;
inline constexpr int kPageSizeWidth = 76;
inline constexpr int kNewRowDialogWidth = 520;

}  // namespace quorindal::data
