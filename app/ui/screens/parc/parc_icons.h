#pragma once

// The line drawings of the hosts-and-keys screens that the shared glyphs lack.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

enum class ParcIcon { filter, folder, folderPlus, dragHandle, tune, circle, info, offline, pause };

VoIcon parcIcon(ParcIcon icon);

}  // namespace quorindal
