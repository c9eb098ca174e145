#pragma once

// The assistant's line drawings, on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal::ai_icons {

VoIcon sparkle();
VoIcon stop();

}  // namespace quorindal::ai_icons
