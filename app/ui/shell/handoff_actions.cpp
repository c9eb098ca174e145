/*
 * Reopens on this device sessions recorded by other devices, and deletes such records.
 * takeControlOf settles on one session, directly or through a menu, and passes it to
 * resumeLiveSession, which turns away one that is not resumable and hands the record id of the
 * others to openLiveRecord. An empty pointer as the result means that nothing was opened.
 */
#include "ui/shell/handoff_actions.h"

#include "l10n/app_localizations.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_menu.h"
#include "vault/vault_repository.h"

namespace quorindal {

QCoro::Task<TerminalSessionPtr> resumeLiveSession(SessionActionContext context, OtherDeviceSession session) {
  if (!session.resumable()) {
    if (context.toast) context.toast(hostRemovedText(*context.l10n));
    co_return TerminalSessionPtr();
  }
  QCoro::Task<TerminalSessionPtr> opening = openLiveRecord(std::move(context), session.record->id());
  co_return co_await std::move(opening);
}

QCoro::Task<TerminalSessionPtr> takeControlOf(QWidget* view, QList<OtherDeviceSession> sessions, QPoint position) {
  if (sessions.isEmpty()) co_return TerminalSessionPtr();
  const SessionActionContext context = sessionActionContext(view);
  if (sessions.size() == 1) {
    QCoro::Task<TerminalSessionPtr> resuming = resumeLiveSession(context, sessions.first());
    co_return co_await std::move(resuming);
  }
  const LifetimeGuard guard = viewGuard(view);
  const AppLocalizations& l10n = *context.l10n;
  VoMenuEntries<int> items;
  // Each entry's id is its index in `sessions`. The coroutine holds that list by value, so the
  // index still fits after the wait: picking the second entry gives 1 and resumes sessions.at(1).
  // Sessions that cannot be resumed are listed too, with the reason in place of the endpoint.
  for (qsizetype i = 0; i < sessions.size(); ++i) {
    const OtherDeviceSession& session = sessions.at(i);
    const QString where = session.resumable() ? session.endpoint : l10n.text(shell_texts::notResumable);
    items.push_back(VoMenuItem<int>{int(i), session.record->title(), shellIcon(ShellIcon::terminal), std::nullopt,
                                    false, session.record->deviceName() + QStringLiteral(" · ") + where});
  }
  QCoro::Task<std::optional<int>> choosing = showVoMenu(view, std::move(items), position);
  const std::optional<int> choice = co_await std::move(choosing);
  if (guard.gone() || !choice) co_return TerminalSessionPtr();
  QCoro::Task<TerminalSessionPtr> resuming = resumeLiveSession(context, sessions.at(*choice));
  co_return co_await std::move(resuming);
}

QCoro::Task<void> removeLiveSession(VaultRepository& vault, OtherDeviceSession session) {
  QCoro::Task<void> removing = vault.remove(session.record->id());
  co_await std::move(removing);
}

}  // namespace quorindal
