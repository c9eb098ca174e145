/*
 * Opens terminal sessions, or brings them forward, as coroutines. focusOrOpenHostSession looks for
 * a usable session first and otherwise hands over to openHostSession, which requires an unlocked
 * vault; openLocalTerminal does not consult the vault. A successful call navigates to the session
 * and returns it, while a refused or failed opening yields a null pointer that callers must
 * expect. The context is taken by value, so its shared pointers stay alive across each co_await,
 * but l10n is a raw pointer whose target must outlive the coroutine.
 */
#include "ui/shell/session_actions.h"

#include "core/coded_exception.h"
#include "l10n/app_localizations.h"
#include "ui/app/nav_controller.h"
#include "vault/vault_repository.h"

#include <QGuiApplication>

namespace quorindal {
namespace {

const Text kSomethingWentWrong{"sessionActions.somethingWentWrong", "Something went wrong: {detail}",
                               "Une erreur est survenue : {detail}"};
const Text kActionsVaultLocked{
    "sessionActions.vaultLocked",
    "No new connection while the vault is locked. Open sessions stay alive, their reconnection "
    "waits for the unlock.",
    "Aucune nouvelle connexion tant que le coffre est verrouillé. Les sessions ouvertes restent "
    "vivantes, leur reconnexion attend le déverrouillage."};

void toast(const SessionActionContext& context, const QString& message) {
  // The callback is optional, and calling an empty std::function would throw.
  if (context.toast) context.toast(message);
}

// The demo engine reports a host key the user refused this way; nothing is shown for it.
bool refusedHostKey(const std::exception& error) {
  // The pointer form of dynamic_cast gives null for other exception types, which then count as
  // ordinary failures.
  const auto* coded = dynamic_cast<const CodedException*>(&error);
  return coded && coded->code() == QLatin1String("host_key_refused");
}

}  // namespace

QString somethingWentWrong(const AppLocalizations& l10n, const QString& detail) {
  return l10n.text(kSomethingWentWrong, {{"detail", detail}});
}

QString vaultLockedNoNewConnection(const AppLocalizations& l10n) { return l10n.text(kActionsVaultLocked); }

bool newSessionModifierPressed() {
  return QGuiApplication::queryKeyboardModifiers() & (Qt::MetaModifier | Qt::ControlModifier);
}

bool waitingBetweenAttempts(const LinkStatus& status) {
  switch (status.state) {
    case LinkState::connecting:
    case LinkState::reconnecting:
      // A scheduled retry is what tells waiting apart from an attempt in progress, for which this
      // returns false.
      return status.nextRetryAt.has_value();
    case LinkState::offline:
    case LinkState::failed:
      return true;
    case LinkState::connected:
    case LinkState::closed:
      return false;
  }
  return false;
}

TerminalSessionPtr openSessionForHost(const TerminalSessions& sessions, const QString& hostId) {
  for (const TerminalSessionPtr& session : sessions) {
    // Closed sessions can still be in the list; skipping them lets a host with only closed
    // sessions get a new one.
    if (session->hostId() == hostId && session->state() != LinkState::closed) return session;
  }
  return nullptr;
}

QCoro::Task<TerminalSessionPtr> focusOrOpenHostSession(SessionActionContext context, QString hostId, bool forceNew,
                                                       std::optional<HostPath> viaPath) {
  // A callback in the context replaces the keyboard query entirely.
  const bool modifier = context.newSessionModifier ? context.newSessionModifier() : newSessionModifierPressed();
  if (!forceNew && !modifier) {
    // Showing an existing session does not check the vault; only the path through openHostSession
    // does.
    if (TerminalSessionPtr session = openSessionForHost(context.sessions->sessions().value(), hostId)) {
      // Navigation comes before the awaits, so the session is requested on screen while the path
      // switch or reconnection is still running.
      context.nav->openSession(session->id());
      // A requested path takes precedence: the session is then switched, without a separate
      // reconnectNow() call.
      if (viaPath) {
        QCoro::Task<void> switching = session->usePath(viaPath);
        co_await std::move(switching);
      } else if (waitingBetweenAttempts(session->link())) {
        QCoro::Task<void> reconnecting = session->reconnectNow();
        co_await std::move(reconnecting);
      }
      co_return session;
    }
  }
  QCoro::Task<TerminalSessionPtr> opening = openHostSession(context, std::move(hostId), std::move(viaPath));
  co_return co_await std::move(opening);
}

QCoro::Task<TerminalSessionPtr> openHostSession(SessionActionContext context, QString hostId,
                                                std::optional<HostPath> viaPath) {
  // Any status other than unlocked stops here, before the session manager is asked for anything.
  if (context.vault->status().value() != VaultStatus::unlocked) {
    toast(context, vaultLockedNoNewConnection(*context.l10n));
    context.nav->openVault();
    co_return TerminalSessionPtr();
  }
  try {
    QCoro::Task<TerminalSessionPtr> opening = context.sessions->openHost(std::move(hostId), std::move(viaPath));
    TerminalSessionPtr session = co_await std::move(opening);
    context.nav->openSession(session->id());
    co_return session;
  } catch (const std::exception& error) {
    // A refused host key shows no toast but still ends in the null result below, like other
    // failures.
    if (!refusedHostKey(error)) toast(context, somethingWentWrong(*context.l10n, QString::fromUtf8(error.what())));
  }
  co_return TerminalSessionPtr();
}

QCoro::Task<TerminalSessionPtr> openLocalTerminal(SessionActionContext context) {
  // An unsupported platform gives a null result without a toast.
  if (!context.sessions->localTerminalSupported()) co_return TerminalSessionPtr();
  try {
    QCoro::Task<std::shared_ptr<LocalTerminalSession>> opening = context.sessions->openLocalTerminal();
    // The local session pointer converts to the general one here, so callers handle local and host
    // sessions alike.
    TerminalSessionPtr session = co_await std::move(opening);
    context.nav->openSession(session->id());
    co_return session;
  } catch (const std::exception& error) {
    toast(context, somethingWentWrong(*context.l10n, QString::fromUtf8(error.what())));
  }
  co_return TerminalSessionPtr();
}

}  // namespace quorindal
