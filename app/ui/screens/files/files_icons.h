#pragma once

// The file manager's line drawings, on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal::files_icons {

VoIcon upload();
VoIcon download();
VoIcon folder();
VoIcon newFolder();
VoIcon newFile();
VoIcon trash();
VoIcon trashForever();
VoIcon restore();
VoIcon refresh();
VoIcon fullScreen();
VoIcon exitFullScreen();
VoIcon pencil();
VoIcon filter();
VoIcon move();
VoIcon back();
VoIcon rename();
VoIcon link();
VoIcon padlock();
VoIcon person();
VoIcon file();

}  // namespace quorindal::files_icons
