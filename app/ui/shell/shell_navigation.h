#pragma once

// How the shell decides which session is current, and the navigation its shortcuts and its
// session-list listener perform. One rule for the shown session serves the shell, the rail,
// the top bar, the phone pages and the command palette.

#include "ssh/manager/session_manager.h"
#include "ui/app/nav_state.h"

#include <QStringList>

#include <optional>

namespace quorindal {

class NavController;

// The session target's id, else the last session shown (may be none).
std::optional<QString> shownSessionId(const NavState& state);
// The first open session whose id is the shown one; none when there is none.
TerminalSessionPtr activeSession(const NavState& state, const TerminalSessions& sessions);
QStringList sessionIds(const TerminalSessions& sessions);

// Clears the split partner when there is one; otherwise makes the first other open session
// the partner (the shown one itself when there is no other).
void toggleSplit(NavController& nav, const QStringList& openIds);
// Shows the session `step` places after (or before) the shown one, wrapping around; a shown
// session that is not open counts as position −1.
void stepSession(NavController& nav, const QStringList& openIds, int step);
// Shows the session at the 1-based `position`; nothing when there is none there.
void showSessionAt(NavController& nav, const QStringList& openIds, int position);
// After the open sessions changed: moves away from a shown session or a split partner that
// is no longer open.
void repairNavigation(NavController& nav, const QStringList& openIds);

}  // namespace quorindal
