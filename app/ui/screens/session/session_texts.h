#pragma once

// The texts of the session view and the terminal pane.

#include "l10n/text.h"

namespace quorindal::session_texts {

extern const Text connectingTo;
extern const Text noPersistence;
extern const Text sessionClosed;
extern const Text sessionInterrupted;
extern const Text retry;
extern const Text close;
extern const Text copy;
extern const Text paste;
extern const Text selectAll;

}  // namespace quorindal::session_texts
