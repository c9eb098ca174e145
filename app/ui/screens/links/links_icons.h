#pragma once

// The link screens' own line drawings on the 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal::links_icons {

VoIcon link();        // two chain rings
VoIcon addLink();     // the rings with a plus
VoIcon key();         // an agent link
VoIcon keyThrow();    // a throwaway key: a square bow
VoIcon hourglass();   // being set up or revoked
VoIcon brokenLink();  // revoked

}  // namespace quorindal::links_icons
