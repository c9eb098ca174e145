#pragma once

// The account section's line drawings, on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

// sync: circling arrows; syncDone, syncOff and syncPlain are the rail's other forms of it.
enum class AccountIcon { sync, syncDone, syncOff, syncPlain, shield, shieldCheck, laptop, phone, tablet, lock, person };

VoIcon accountIcon(AccountIcon icon);

}  // namespace quorindal
