#pragma once

// The line drawings of the update screens, on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

// A tray with a downward arrow.
VoIcon systemUpdateIcon();
VoIcon lockIcon();

}  // namespace quorindal
