/*
 * Declares the pane's wording as extern constants, so that users share the single objects defined
 * in the .cpp. Code picks a text by its name here and passes it to AppLocalizations::text, with a
 * value for each placeholder it holds.
 */
#pragma once

// The texts of the assistant pane.

#include "l10n/text.h"

namespace quorindal::ai_texts {

extern const Text thisComputer;
extern const Text zaiDetail;
extern const Text close;
extern const Text starting;
extern const Text ready;
extern const Text working;
extern const Text notInstalled;
extern const Text loginRequired;
extern const Text keyRequired;
extern const Text notConnected;
extern const Text exited;
extern const Text couldNotStart;
extern const Text introduction;
extern const Text thinking;
extern const Text plan;
extern const Text toolPending;
extern const Text toolRunning;
extern const Text toolDone;
extern const Text toolFailed;
extern const Text asksPermission;
extern const Text hint;
extern const Text stop;
extern const Text send;
extern const Text assistant;

}  // namespace quorindal::ai_texts
