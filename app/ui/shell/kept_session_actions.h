#pragma once

// Resuming a kept session here and terminating it on its host.

#include "l10n/text.h"
#include "ssh/manager/kept_terminate_outcome.h"
#include "ui/shell/kept_session_list.h"
#include "ui/shell/session_actions.h"

#include <optional>

class QWidget;

namespace quorindal {

// Opens the session of a live-session record here and shows it; a failure is a toast (none when
// the user refused the host key) and none.
QCoro::Task<TerminalSessionPtr> openLiveRecord(SessionActionContext context, QString recordId);
// Opens the kept shell here and shows it; with its host gone, a toast and none.
QCoro::Task<TerminalSessionPtr> resumeKeptSession(SessionActionContext context, KeptSession kept);
// Ends the session on its host; the outcome as a toast unless `quiet`. None on failure (a toast
// says why, quiet or not).
QCoro::Task<std::optional<KeptTerminateOutcome>> terminateKeptSession(SessionActionContext context, KeptSession kept,
                                                                      bool quiet = false);
// Asks ("Terminate all"), then ends every kept session of the host one after the other; one
// toast sums up: the last outcome that left a session running, else "Session terminated".
// False when the user said no.
QCoro::Task<bool> terminateKeptSessionsOf(QWidget* view, QList<KeptSession> kept);
// "Terminate all": the button that asks it and the confirmation's title.
extern const Text keptTerminateAll;
QString keptOutcomeLabel(const AppLocalizations& l10n, KeptTerminateOutcome outcome);
QString hostRemovedText(const AppLocalizations& l10n);

}  // namespace quorindal
