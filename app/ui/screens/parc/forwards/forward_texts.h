/*
 * Declares the wording constants as extern, because a namespace-level const would otherwise be
 * private to each source file; a new phrase needs its declaration here and one definition in the
 * matching source file, or linking fails.
 */
#pragma once

// The texts of the port-forwards section and its editor.

#include "l10n/text.h"

namespace quorindal::forward_texts {

extern const CountedText itemCount;
extern const Text newForward;
extern const Text emptyTitle;
extern const Text emptyBody;
extern const Text name;
extern const Text kind;
extern const Text bind;
extern const Text destination;
extern const Text host;
extern const Text choose;
extern const Text bindAddress;
extern const Text bindPort;
extern const Text destinationAddress;
extern const Text destinationPort;
extern const Text required;
extern const Text portRange;
extern const Text save;
extern const Text cancel;
extern const Text deleteLabel;
extern const Text unsavedChanges;
extern const Text deleteTitle;

}  // namespace quorindal::forward_texts
