#pragma once

// The assistant's line drawings, on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

#include <QString>

namespace quorindal::ai_icons {

VoIcon sparkle();
VoIcon stop();
// A tool call's kind: "read" a document, "edit" a pencil, "delete" a bin, "move" a file being
// moved, "search" a magnifier, "execute" a terminal, "fetch" a globe, "think" a head with a
// mind, anything else a wrench.
VoIcon toolKind(const QString& kind);

}  // namespace quorindal::ai_icons
