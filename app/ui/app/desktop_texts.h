#pragma once

// The quit confirmation's texts.

#include "l10n/text.h"

namespace quorindal::desktop_texts {

extern const Text quitTitle;
extern const Text quitCancel;
extern const Text quitConfirm;
extern const CountedText unsavedFiles;
extern const CountedText unprotectedSessions;

}  // namespace quorindal::desktop_texts
