#pragma once

// The texts of the connection-log section and its entry inspector.

#include "l10n/text.h"

namespace quorindal::log_texts {

extern const CountedText itemCount;
extern const Text clear;
extern const Text clearTitle;
extern const Text cancel;
extern const Text emptyTitle;
extern const Text emptyBody;
extern const Text date;
extern const Text event;
extern const Text address;
extern const Text detail;
extern const Text host;
extern const Text logs;
extern const Text localNote;
extern const Text somethingWentWrong;

}  // namespace quorindal::log_texts
