#pragma once

// The public-key installation sheet's state: the connected sessions to choose from, the one a
// run goes through, busy while the host answers, and the last answer.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ssh/keys/key_installer.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class TerminalSession;
using SessionList = QList<std::shared_ptr<TerminalSession>>;

struct InstallKeyState {
  std::optional<QString> chosenId;
  bool busy = false;
  std::optional<KeyInstallResult> result;
  // The result only says the command was typed into the terminal; nothing was read back.
  bool unverified = false;
  std::optional<QString> resultHost;  // the title of the session the last run went through
  bool operator==(const InstallKeyState&) const = default;
};

// The line under the choice: installed, already present, refused with its cause, or sent
// without verification.
QString installResultText(const AppLocalizations& t, const InstallKeyState& state);

// The command the terminal fallback types: in a subshell, so that its umask stays there.
QString installByTypingCommand(const QString& publicKeyLine);

class InstallKeyController : public QObject {
  Q_OBJECT

 public:
  // `installer` null: the terminal fallback.
  InstallKeyController(SshKeyItemPtr key, std::shared_ptr<const Notifier<SessionList>> sessions,
                       std::shared_ptr<KeyInstaller> installer, QObject* parent = nullptr);

  const Notifier<InstallKeyState>& state() const { return state_; }
  const InstallKeyState& current() const { return state_.value(); }
  const SshKeyItemPtr& key() const { return key_; }

  // The open sessions whose link is connected, in the list's order.
  SessionList candidates() const;
  // The chosen candidate, else the first one; null without candidates.
  std::shared_ptr<TerminalSession> sessionUsed() const;
  bool isSuccess() const;

  void choose(const QString& sessionId);
  // Installs through `session`, which stays the one named in the result even if it drops.
  QCoro::Task<void> run(std::shared_ptr<TerminalSession> session);

 Q_SIGNALS:
  // A session connected, dropped, opened or closed.
  void candidatesChanged();

 private:
  void watchSessions();

  SshKeyItemPtr key_;
  std::shared_ptr<const Notifier<SessionList>> sessions_;
  std::shared_ptr<KeyInstaller> installer_;
  QObject* sessionWatch_ = nullptr;
  Notifier<InstallKeyState> state_;
  Lifetime life_;
};

}  // namespace quorindal
