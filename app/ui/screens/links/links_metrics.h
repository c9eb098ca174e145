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
