#pragma once

// The line icons of the session screens, drawn on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

VoIcon shieldCrossIcon();
VoIcon wifiOffIcon();
VoIcon hourglassIcon();

}  // namespace quorindal
