#pragma once

// The few operations that open terminals from anywhere in the interface: a click on a host
// brings its open session to the front or opens one, nothing new connects while the vault is
// locked, and a failure becomes one toast. Every screen that opens a session goes through here.

#include "ssh/manager/session_manager.h"
#include "vault/host_path.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class NavController;
class VaultRepository;

// What an action uses of the view that asked: the engine and navigation, the view's language,
// and a toast that shows only while the view is still shown.
struct SessionActionContext {
  std::shared_ptr<SessionManager> sessions;
  std::shared_ptr<VaultRepository> vault;
  std::shared_ptr<NavController> nav;
  const AppLocalizations* l10n = nullptr;
  std::function<void(const QString& message)> toast;
  // Whether Command or Control is held (a click that asks for a further session).
  std::function<bool()> newSessionModifier;
};

// True while Command (Meta) or Control is held on the keyboard.
bool newSessionModifierPressed();

// Waiting for its next attempt: connecting or reconnecting with a retry scheduled, offline or
// failed.
bool waitingBetweenAttempts(const LinkStatus& status);

// The first session of the host, in opening order, that is not closed.
TerminalSessionPtr openSessionForHost(const TerminalSessions& sessions, const QString& hostId);

// Shows the host's open session (reconnecting it at once when it waits between attempts, or
// switching it to `viaPath`), else opens a new one; `forceNew` or a held modifier always opens
// a new one. The session shown, or none.
QCoro::Task<TerminalSessionPtr> focusOrOpenHostSession(SessionActionContext context, QString hostId,
                                                       bool forceNew = false,
                                                       std::optional<HostPath> viaPath = std::nullopt);
// Always a new session, and only while the vault is unlocked (else a toast and the vault).
QCoro::Task<TerminalSessionPtr> openHostSession(SessionActionContext context, QString hostId,
                                                std::optional<HostPath> viaPath = std::nullopt);
// A new local shell; none at once where local terminals are not supported.
QCoro::Task<TerminalSessionPtr> openLocalTerminal(SessionActionContext context);

// "Something went wrong: " + detail, in the view's language.
QString somethingWentWrong(const AppLocalizations& l10n, const QString& detail);
QString vaultLockedNoNewConnection(const AppLocalizations& l10n);

}  // namespace quorindal
