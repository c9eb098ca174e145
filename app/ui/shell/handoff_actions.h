#pragma once

// Taking over here a session that runs on another of the user's devices, and forgetting one
// whose device went quiet.

#include "ui/shell/other_device_sessions.h"
#include "ui/shell/session_actions.h"

#include <QPoint>

class QWidget;

namespace quorindal {

// Opens the other device's session here and shows it; one that cannot be resumed (its host
// left the vault, or no multiplexer keeps it) is a toast and none.
QCoro::Task<TerminalSessionPtr> resumeLiveSession(SessionActionContext context, OtherDeviceSession session);
// One entry is resumed at once; several are offered in a menu at `position` (on screen).
QCoro::Task<TerminalSessionPtr> takeControlOf(QWidget* view, QList<OtherDeviceSession> sessions, QPoint position);
// Deletes the record; sync takes the deletion to the other devices.
QCoro::Task<void> removeLiveSession(VaultRepository& vault, OtherDeviceSession session);

}  // namespace quorindal
