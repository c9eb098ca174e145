#pragma once

// The texts of the phone key bar and its customisation sheet.

#include "l10n/text.h"

namespace quorindal::key_bar_texts {

extern const Text enter;
extern const Text del;
extern const Text paste;
extern const Text file;
extern const Text noKeys;
extern const Text directMode;
extern const Text compositionMode;
extern const Text customize;
extern const Text dragToReorder;
extern const Text keysShown;
extern const Text restoreDefault;
extern const Text addKeys;
extern const Text familyControl;
extern const Text familyNavigation;
extern const Text familyFunction;
extern const Text familySymbols;
extern const Text familyShortcuts;
extern const Text remove;

}  // namespace quorindal::key_bar_texts
