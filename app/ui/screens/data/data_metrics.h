#pragma once

// The database screen's own measures in logical pixels, named once. Colours, type, control
// heights and the lists' rows come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::data {

// The lists' columns.
inline constexpr int kConnectionStateMinWidth = 420;
inline constexpr int kTableRowsWidth = 110;

}  // namespace quorindal::data
