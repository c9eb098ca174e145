#pragma once

// The line drawings of the settings screen, on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

VoIcon editIcon();
VoIcon keyboardIcon();
VoIcon folderIcon();

}  // namespace quorindal
