/*
 * Builds the context menu of a session view and carries out the chosen entry. The entries come
 * from a plain struct of facts, so which ones appear is decided apart from the widgets; the
 * strings used as entry ids are what tie a menu item to its branch in showSessionViewMenu. The
 * actions are coroutines that hold the session by shared pointer, while the view is a bare pointer
 * that may be destroyed at a suspension, so its guard is checked before the view is used again.
 * Closing and terminating follow one path: ask where needed, remember the window, end the session,
 * then report the outcome over that window.
 */
#include "ui/screens/session/session_view_menu.h"

#include "l10n/app_localizations.h"
#include "ssh/links/session_linker.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/device_settings.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/link_toasts.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/session/path_menu.h"
#include "ui/screens/session/rename_session_dialog.h"
#include "ui/screens/session/session_context_menu.h"
#include "ui/screens/session/session_texts.h"
#include "ui/shell/host_menu_model.h"
#include "ui/shell/session_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_platform.h"
#include "vault/vault_repository.h"

#include <QPainterPath>
#include <QPointer>

namespace quorindal {
namespace {

const Text kReconnect{"sessionMenu.reconnect", "Reconnect now", "Reconnecter maintenant"};
const Text kSplit{"sessionMenu.split", "Split", "Diviser"};
const Text kZoomIn{"sessionMenu.zoomIn", "Larger text", "Texte plus grand"};
const Text kZoomOut{"sessionMenu.zoomOut", "Smaller text", "Texte plus petit"};
const Text kZoomReset{"sessionMenu.zoomReset", "Default size", "Taille par défaut"};
const Text kComposition{"sessionMenu.composition", "Composition mode", "Mode composition"};
const Text kDirect{"sessionMenu.direct", "Direct mode", "Mode direct"};
const Text kCloseLocal{"sessionMenu.closeLocal", "Close this terminal and end the local shell?",
                       "Fermer ce terminal et terminer la coquille locale ?"};
const Text kCloseRemote{"sessionMenu.closeRemote", "Close the tab and terminate the remote session?",
                        "Fermer l'onglet et terminer la session distante ?"};

// The arc starts at three o'clock and sweeps 300 degrees counterclockwise, which leaves a gap at
// the lower right. The arrowhead has its corner at (13, 8), the point where the arc begins.
VoIcon refreshIcon() {
  QPainterPath p;
  p.moveTo(13, 8), p.arcTo(QRectF(3, 3, 10, 10), 0, 300);
  p.moveTo(13, 3.5), p.lineTo(13, 8), p.lineTo(8.8, 8);
  return VoIcon::drawing(p);
}

// A capital A beside a plus, a minus, or a smaller A.
VoIcon letterIcon(int sign) {
  QPainterPath p;
  p.moveTo(1.5, 13.5), p.lineTo(5.5, 2.5), p.lineTo(9.5, 13.5);
  p.moveTo(3, 9.5), p.lineTo(8, 9.5);
  // The horizontal bar serves both the plus and the minus; only a positive sign adds the vertical
  // stroke. Zero skips both and gets the smaller A, drawn without a crossbar.
  if (sign != 0) p.moveTo(10.5, 5), p.lineTo(14.5, 5);
  if (sign > 0) p.moveTo(12.5, 3), p.lineTo(12.5, 7);
  if (sign == 0) p.moveTo(10.5, 13.5), p.lineTo(12.5, 7.5), p.lineTo(14.5, 13.5);
  return VoIcon::drawing(p);
}

// Three left-aligned strokes of 12, 9 and 6 units, shown on the entry that switches to composition
// mode.
VoIcon shortTextIcon() {
  QPainterPath p;
  p.moveTo(2, 4), p.lineTo(14, 4), p.moveTo(2, 8), p.lineTo(11, 8), p.moveTo(2, 12), p.lineTo(8, 12);
  return VoIcon::drawing(p);
}

VoIcon keyboardIcon() {
  QPainterPath p;
  p.addRoundedRect(QRectF(1.5, 4, 13, 8.5), 1.5, 1.5);
  // Four key caps, each a dash 0.8 units wide centred on x; the longer stroke below them is the
  // space bar.
  for (const qreal x : {4.5, 7.0, 9.5, 12.0}) p.moveTo(x - 0.4, 7), p.lineTo(x + 0.4, 7);
  p.moveTo(5, 10), p.lineTo(11, 10);
  return VoIcon::drawing(p);
}

std::shared_ptr<DeviceSettingsController> deviceSettingsOf(QWidget* view) {
  return ProviderScope::of(view).read(deviceSettingsProvider);
}

// Without touch density the stored mode is not consulted at all. An unset mode is an empty
// optional, which compares unequal to composition and so counts as direct.
bool inComposition(QWidget* view) {
  if (!Vo::of(view).touch()) return false;
  const std::optional<TerminalInputMode> mode = deviceSettingsOf(view)->settings().inputMode;
  return mode == TerminalInputMode::composition;
}

// The cast gives null for any other kind of session, and the pointer turns into the bool.
bool isLocal(const TerminalSession& session) { return dynamic_cast<const LocalTerminalSession*>(&session); }

}  // namespace

// An empty optional in the list is a divider. The facts alone decide what is present, so a new
// condition belongs in SessionViewMenuFacts and must be filled in by showSessionViewMenu. An id
// added here also needs a branch there, otherwise choosing it does nothing.
VoMenuEntries<QString> sessionViewMenuEntries(const AppLocalizations& l10n, const SessionViewMenuFacts& facts,
                                              const QString& modifier) {
  VoMenuEntries<QString> items;
  const auto add = [&](const char* id, const QString& label, VoIcon icon, std::optional<QString> shortcut = {},
                       bool danger = false) {
    items.push_back(VoMenuItem<QString>{QString::fromLatin1(id), label, std::move(icon), std::nullopt, danger,
                                        std::nullopt, std::move(shortcut)});
  };
  // A modifier named "Ctrl" and the key "W" give "Ctrl W". This is only the text shown beside the
  // entry; no shortcut is registered here.
  const auto hint = [&](const char* key) { return modifier + QLatin1Char(' ') + QLatin1String(key); };
  add("rename", l10n.text(session_texts::renameSession), shellIcon(ShellIcon::pencil));
  // Opening another session goes through the saved host's id, so a remote session without one gets
  // no such entry.
  if (!facts.local && facts.hasHostId)
    add("new_session", l10n.text(session_texts::newSessionOnHost), shellIcon(ShellIcon::plusBox));
  if (!facts.local) add("reconnect", l10n.text(kReconnect), refreshIcon());
  if (facts.severalPaths) add("via", hostMenuLabel(l10n, HostMenuAction::connectVia), shellIcon(ShellIcon::route));
  add("split", l10n.text(kSplit), shellIcon(ShellIcon::splitVertical));
  if (!facts.local && facts.canLink) add("link", l10n.text(links_texts::linkMenu), links_icons::addLink());
  items.push_back(std::nullopt);
  add("zoom_in", l10n.text(kZoomIn), letterIcon(1), hint("+"));
  add("zoom_out", l10n.text(kZoomOut), letterIcon(-1), hint("-"));
  add("zoom_reset", l10n.text(kZoomReset), letterIcon(0), hint("0"));
  if (facts.touch) {
    // The label names the mode the entry switches to, not the one in effect.
    if (facts.composition)
      add("input_mode", l10n.text(kDirect), keyboardIcon());
    else
      add("input_mode", l10n.text(kComposition), shortTextIcon());
  }
  items.push_back(std::nullopt);
  // Closing is marked as dangerous only for a session that is not persistent. A persistent one
  // gets a separate terminate entry that carries the mark instead.
  add("close", l10n.text(session_texts::close), VoGlyph::close, hint("W"), !facts.persistent);
  if (facts.persistent)
    add("terminate", l10n.text(shell_texts::terminateSessionTitle), shellIcon(ShellIcon::stop), std::nullopt, true);
  return items;
}

QString closeSessionQuestion(const AppLocalizations& l10n, bool local) {
  return l10n.text(local ? kCloseLocal : kCloseRemote);
}

QCoro::Task<void> showSessionViewMenu(QWidget* view, std::shared_ptr<TerminalSession> session, QPoint position) {
  if (!view || !session) co_return;
  // Taken before the first suspension, while the view is known to exist. The session needs no such
  // guard: the by-value shared pointer lives in the coroutine frame until the end.
  const LifetimeGuard guard = viewGuard(view);
  const AppLocalizations& l10n = AppLocalizations::inEffect(view);
  // Read once before the menu opens and used again after the choice, so the toggle matches the
  // label the user saw even if the setting changed meanwhile.
  const bool composition = inComposition(view);
  const SessionViewMenuFacts facts{.local = isLocal(*session),
                                   .hasHostId = session->hostId().has_value(),
                                   .severalPaths = session->paths().size() >= 2,
                                   .touch = Vo::of(view).touch(),
                                   .composition = composition,
                                   .persistent = session->isPersistent(),
                                   .canLink = ProviderScope::of(view).read(sessionLinkerProvider) != nullptr};
  VoMenuEntries<QString> items = sessionViewMenuEntries(l10n, facts, primaryModifierLabel(view));
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(view, std::move(items), position);
  const std::optional<QString> choice = co_await std::move(choosing);
  // The view may have been destroyed while the menu was open, so this check must stay ahead of
  // every use of it below. An empty choice means the menu was dismissed.
  if (guard.gone() || !choice) co_return;

  const QString& id = *choice;
  // At most one branch runs, and none touches the view after its own await, which is why the guard
  // is not checked again. A branch that did more with the view after waiting would need another
  // check.
  if (id == QLatin1String("rename")) {
    QCoro::Task<bool> renaming = showRenameSessionDialog(view, session, ProviderScope::of(view).read(vaultProvider));
    co_await std::move(renaming);
  } else if (id == QLatin1String("new_session")) {
    // The id is read again rather than carried over from the facts, so the optional is never
    // dereferenced empty.
    if (const std::optional<QString> hostId = session->hostId()) {
      QCoro::Task<TerminalSessionPtr> opening = focusOrOpenHostSession(sessionActionContext(view), *hostId, true);
      co_await std::move(opening);
    }
  } else if (id == QLatin1String("reconnect")) {
    QCoro::Task<void> reconnecting = session->reconnectNow();
    co_await std::move(reconnecting);
  } else if (id == QLatin1String("via")) {
    QCoro::Task<void> switching = chooseSessionPath(view, session, position);
    co_await std::move(switching);
  } else if (id == QLatin1String("link")) {
    QCoro::Task<std::optional<SessionLink>> linking = showLinkSheet(view, session);
    co_await std::move(linking);
  } else if (id == QLatin1String("split")) {
    ProviderScope::of(view).read(navProvider)->splitWith(session->id());
  } else if (id == QLatin1String("zoom_in") || id == QLatin1String("zoom_out") || id == QLatin1String("zoom_reset") ||
             id == QLatin1String("input_mode")) {
    // Held in the coroutine frame so that the controller outlives the change being awaited.
    const std::shared_ptr<DeviceSettingsController> device = deviceSettingsOf(view);
    // Only the selected call is made. What is left for the last arm is "input_mode", which flips
    // the mode read earlier: composition true sets direct, false sets composition.
    QCoro::Task<void> changing =
        id == QLatin1String("zoom_in")    ? device->zoomIn()
        : id == QLatin1String("zoom_out") ? device->zoomOut()
        : id == QLatin1String("zoom_reset")
            ? device->resetFontSize()
            : device->setInputMode(composition ? TerminalInputMode::direct : TerminalInputMode::composition);
    co_await std::move(changing);
  } else if (id == QLatin1String("close")) {
    QCoro::Task<void> closing = closeSessionFromView(view, session);
    co_await std::move(closing);
  } else if (id == QLatin1String("terminate")) {
    QCoro::Task<void> ending = terminateSessionFromView(view, session);
    co_await std::move(ending);
  }
}

QCoro::Task<void> closeSessionFromView(QWidget* view, std::shared_ptr<TerminalSession> session) {
  if (!view || !session) co_return;
  const LifetimeGuard guard = viewGuard(view);
  // Both conditions are needed to skip the question: a persistent session with closeKeepsSession
  // off is still asked about, and so is one that is not persistent whatever the setting says.
  const bool keeps =
      session->isPersistent() && ProviderScope::of(view).read(settingsProvider)->settings().closeKeepsSession;
  if (!keeps) {
    QCoro::Task<bool> asking = confirmVo(
        view, {wordsOf(shell_texts::cancel), wordsOf(session_texts::close), wordsOf(session_texts::close),
               [local = isLocal(*session)](const AppLocalizations& t) { return closeSessionQuestion(t, local); }});
    const bool confirmed = co_await std::move(asking);
    // The guard matters only on this path: when no question is asked, nothing has suspended since
    // the null check and the view is still there.
    if (guard.gone() || !confirmed) co_return;
  }
  // The view may go with the session: the toast is shown over its window.
  const QPointer<QWidget> window = view->window();
  QCoro::Task<void> closing = session->close();
  co_await std::move(closing);
  toastLinkOutcomeAfterClose(window, *session);
}

// Unlike closing, this asks every time and does not look at the closeKeepsSession setting.
QCoro::Task<void> terminateSessionFromView(QWidget* view, std::shared_ptr<TerminalSession> session) {
  if (!view || !session) co_return;
  const LifetimeGuard guard = viewGuard(view);
  QCoro::Task<bool> asking = confirmVo(
      view,
      {wordsOf(shell_texts::cancel), wordsOf(shell_texts::terminate), wordsOf(shell_texts::terminateSessionTitle),
       [devices = session->alsoOpenOn()](const AppLocalizations& t) { return terminateSessionQuestion(t, devices); }});
  const bool confirmed = co_await std::move(asking);
  if (guard.gone() || !confirmed) co_return;
  // Fetched after the guard check and before ending the session, since the view may not survive
  // the await; the QPointer turns null if the window goes too.
  const QPointer<QWidget> window = view->window();
  QCoro::Task<void> ending = session->terminate();
  co_await std::move(ending);
  toastLinkOutcomeAfterClose(window, *session);
}

}  // namespace quorindal
