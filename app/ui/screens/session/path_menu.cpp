/*
 * Turns a host's paths into menu entries, shows them, and applies the answer to a session. The
 * answer has two levels of optional: no PathChoice means the menu was dismissed, while a
 * PathChoice without a path means Automatic. chooseSessionPath runs the whole sequence and waits
 * twice, first for the menu and then for the switch.
 */
#include "ui/screens/session/path_menu.h"

#include "l10n/app_localizations.h"
#include "ssh/session/terminal_session.h"
#include "ui/shell/session_actions.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_toasts.h"

#include <exception>

namespace quorindal {
namespace {

const Text kAutomatic{"pathMenu.automatic", "Automatic", "Automatique"};

}  // namespace

VoMenuEntries<PathChoice> pathMenuEntries(const AppLocalizations& l10n, const std::optional<HostPath>& current,
                                          const std::optional<HostPath>& forced, const QList<HostPath>& paths,
                                          bool withAutomatic) {
  VoMenuEntries<PathChoice> items;
  if (withAutomatic) {
    items.push_back(
        VoMenuItem<PathChoice>{PathChoice{}, l10n.text(kAutomatic), forced ? VoIcon() : VoIcon(VoGlyph::check)});
    // An entry without a value is the divider.
    items.push_back(std::nullopt);
  }
  // A forced path hides the current one, so at most one of the two decides the check mark.
  const std::optional<HostPath> reference = forced ? forced : current;
  for (const HostPath& path : paths) {
    // A label of blanks counts as none: "  " shows the path's key as the entry's text, while "
    // Office " shows "Office" with the key beside it as the shortcut.
    const bool named = !path.label().trimmed().isEmpty();
    VoMenuItem<PathChoice> item{PathChoice{path}, named ? path.label().trimmed() : path.key()};
    if (reference && reference->sameEndpoint(path)) item.icon = VoGlyph::check;
    if (named) item.shortcut = path.key();
    items.push_back(item);
  }
  return items;
}

// The arguments are taken by value because the coroutine's frame may outlive the caller's own
// objects while the menu is open.
QCoro::Task<std::optional<PathChoice>> showPathMenu(QWidget* context, std::optional<HostPath> current,
                                                    std::optional<HostPath> forced, QList<HostPath> paths,
                                                    QPoint position, bool withAutomatic) {
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  VoMenuEntries<PathChoice> items = pathMenuEntries(l10n, current, forced, paths, withAutomatic);
  QCoro::Task<std::optional<PathChoice>> choosing = showVoMenu(context, std::move(items), position);
  co_return co_await std::move(choosing);
}

QCoro::Task<void> chooseSessionPath(QWidget* context, std::shared_ptr<TerminalSession> session, QPoint position) {
  if (!context || !session) co_return;
  const LifetimeGuard guard = viewGuard(context);
  QCoro::Task<std::optional<PathChoice>> choosing =
      showPathMenu(context, session->link().forcedPath, session->forcedPath(), session->paths(), position, true);
  const std::optional<PathChoice> choice = co_await std::move(choosing);
  // The view may have closed while the menu was open, so the guard is tested before context is
  // used again.
  if (guard.gone() || !choice) co_return;
  // Taken before the second wait, because context is not checked again after it.
  const std::function<void(const QString&)> toast = viewToast(context);
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  try {
    // An empty path is passed on as it is and gives the choice back to the session.
    QCoro::Task<void> switching = session->usePath(choice->path);
    co_await std::move(switching);
  } catch (const std::exception& error) {
    // Usually the host's paths changed while the menu was open.
    toast(somethingWentWrong(l10n, QString::fromUtf8(error.what())));
  }
}

}  // namespace quorindal
