#pragma once

// The controls' own words (Reveal, Copy, Weak …).

#include "l10n/text.h"

namespace quorindal::widget_texts {

extern const Text close;
extern const Text hide;
extern const Text reveal;
extern const Text copy;
extern const Text paste;
extern const Text copied;
extern const Text copiedClearedSoon;
extern const Text revealNeedsUnlock;
extern const Text strengthWeak;
extern const Text strengthFair;
extern const Text strengthGood;
extern const Text strengthStrong;

}  // namespace quorindal::widget_texts
