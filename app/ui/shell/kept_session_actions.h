#pragma once

// Resuming a kept session here and terminating it on its host.

#include "ssh/manager/kept_terminate_outcome.h"
#include "ui/shell/kept_session_list.h"
#include "ui/shell/session_actions.h"

#include <optional>

namespace quorindal {

// Opens the kept shell here and shows it; with its host gone, a toast and none.
QCoro::Task<TerminalSessionPtr> resumeKeptSession(SessionActionContext context, KeptSession kept);
// Ends the session on its host; the outcome as a toast unless `quiet`. None on failure (a toast
// says why, quiet or not).
QCoro::Task<std::optional<KeptTerminateOutcome>> terminateKeptSession(SessionActionContext context, KeptSession kept,
                                                                      bool quiet = false);
QString keptOutcomeLabel(const AppLocalizations& l10n, KeptTerminateOutcome outcome);
QString hostRemovedText(const AppLocalizations& l10n);

}  // namespace quorindal
