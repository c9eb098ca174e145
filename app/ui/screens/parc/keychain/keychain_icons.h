#pragma once

// The line drawings of the keychain: a key, a file to open, and the blocked
// sign of a refusal.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

VoIcon keyIcon();
VoIcon fileOpenIcon();
VoIcon blockedIcon();

}  // namespace quorindal
