/*
 * Finds the shown session in a NavState and turns the shell's session commands into calls on
 * NavController. Nothing is stored here: the caller passes the open sessions in their order on
 * every call, and that order decides what stepping, positions and the choice of a split partner
 * mean.
 */
#include "ui/shell/shell_navigation.h"

#include "ui/app/nav_controller.h"

namespace quorindal {

std::optional<QString> shownSessionId(const NavState& state) {
  if (const auto* session = std::get_if<SessionTarget>(&state.target)) return session->id;
  return state.lastSessionId;
}

TerminalSessionPtr activeSession(const NavState& state, const TerminalSessions& sessions) {
  const std::optional<QString> shown = shownSessionId(state);
  if (!shown) return nullptr;
  for (const TerminalSessionPtr& session : sessions) {
    if (session->id() == *shown) return session;
  }
  return nullptr;
}

QStringList sessionIds(const TerminalSessions& sessions) {
  QStringList ids;
  ids.reserve(sessions.size());
  for (const TerminalSessionPtr& session : sessions) ids << session->id();
  return ids;
}

void toggleSplit(NavController& nav, const QStringList& openIds) {
  if (nav.current().secondarySessionId) {
    nav.splitWith(std::nullopt);
    return;
  }
  const std::optional<QString> shown = shownSessionId(nav.current());
  for (const QString& id : openIds) {
    // With no shown session the optional is empty and differs from every id, so the first open
    // session becomes the partner.
    if (id != shown) {
      nav.splitWith(id);
      return;
    }
  }
  nav.splitWith(shown);
}

void stepSession(NavController& nav, const QStringList& openIds, int step) {
  if (openIds.isEmpty()) return;
  const std::optional<QString> shown = shownSessionId(nav.current());
  const int current = shown ? int(openIds.indexOf(*shown)) : -1;
  const int count = int(openIds.size());
  // In C++ the remainder of a negative number is negative, hence the added count. With three
  // sessions, stepping −1 from index 0 gives −1, then 2, the last one.
  const int next = ((current + step) % count + count) % count;
  nav.openSession(openIds.at(next));
}

void showSessionAt(NavController& nav, const QStringList& openIds, int position) {
  if (position < 1 || position > openIds.size()) return;
  nav.openSession(openIds.at(position - 1));
}

void repairNavigation(NavController& nav, const QStringList& openIds) {
  const std::optional<QString> shown = shownSessionId(nav.current());
  const std::optional<QString> partner = nav.current().secondarySessionId;
  // Both ids were copied before the loop, so a navigation change made by the first sessionGone()
  // does not alter which partner is checked next.
  for (const std::optional<QString>& id : {shown, partner}) {
    if (id && !openIds.contains(*id)) nav.sessionGone(*id, openIds);
  }
}

}  // namespace quorindal
