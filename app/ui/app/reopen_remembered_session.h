#pragma once

// Reopens a session remembered from an earlier run: the kept shell when its host still keeps
// it, else a local terminal or a fresh session to the host.

#include "ui/app/remembered_session.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace quorindal {

class AppLocalizations;
class NavController;
class RememberedSessions;
class SessionManager;
class TerminalSession;
class VaultRepository;

struct ReopenContext {
  SessionManager& sessions;
  VaultRepository& vault;
  NavController& nav;
  RememberedSessions& remembered;
  const AppLocalizations& texts;  // the language of the toasts
  // Shows a toast while the screen that asked is still shown.
  std::function<void(const QString&)> toast;
};

// The opened session, or none: the vault is locked (the user is taken to the vault), the user
// refused the host key, or the open failed (a toast says why). The record stays in every case.
QCoro::Task<std::shared_ptr<TerminalSession>> reopenRememberedSession(ReopenContext context, RememberedSession record);

}  // namespace quorindal
