#pragma once

// The import and export screens' own measures in logical pixels, named once. Colours, type and
// control heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::transfer {

// The section in Settings: a row per way in or out, closed by a thin line.
inline constexpr int kSectionGap = 4;
inline constexpr int kRowTop = 8;
inline constexpr int kRowBottom = 8;  // above its line
inline constexpr int kRowLineGap = 2;

// The dialogs.
inline constexpr int kDialogPadding = 24;
inline constexpr int kDialogGap = 12;
inline constexpr int kExportDialogWidth = 440;
inline constexpr int kImportDialogWidth = 480;
inline constexpr int kSshConfigDialogWidth = 520;

}  // namespace quorindal::transfer
