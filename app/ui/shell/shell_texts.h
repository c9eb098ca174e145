#pragma once

// Texts that several parts of the shell show: the places of the application and the answers of
// its confirmations.

#include "l10n/text.h"

namespace quorindal::shell_texts {

extern const Text sessions;
extern const Text library;
extern const Text editor;
extern const Text data;
extern const Text browser;
extern const Text vault;
extern const Text settings;
extern const Text cancel;
extern const Text terminate;
extern const Text terminateSessionTitle;
extern const Text terminateSessionBody;

}  // namespace quorindal::shell_texts
