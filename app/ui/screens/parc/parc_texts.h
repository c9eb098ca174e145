#pragma once

// The texts of the hosts-and-keys screen's frame and toolbar, and the words every section of it
// shares. Each section keeps its own texts beside its code.

#include "l10n/text.h"

namespace quorindal::parc_texts {

extern const CountedText selected;
extern const Text delete_;
extern const Text deselect;
extern const Text cancel;
extern const Text save;
extern const Text clear;
extern const Text filter;
extern const Text required;
extern const Text none;
extern const Text noneFeminine;
extern const Text unsavedChanges;
extern const Text deleteTitle;
extern const Text reorder;

}  // namespace quorindal::parc_texts
