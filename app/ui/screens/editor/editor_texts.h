#pragma once

// The texts of the code editor.

#include "l10n/text.h"

namespace quorindal::editor_texts {

extern const Text readOnlyNoPermission;
extern const Text readOnlyLatin1;
extern const Text readOnlyBinary;
extern const Text readOnlyTooLarge;
extern const Text saveRefused;

}  // namespace quorindal::editor_texts
