/*
 * Puts a public key on a host through one connected session, either with the installer, which
 * answers with a result, or by typing a shell command into the terminal. candidates() filters the
 * session list anew on each call, and sessionUsed() resolves the choice against it, so neither can
 * go stale. run() stores the outcome in state_, from which isSuccess() and installResultText()
 * derive what is shown.
 */
#include "ui/screens/parc/keychain/install_key_controller.h"

#include "l10n/app_localizations.h"
#include "ssh/manager/remote_command_runner.h"
#include "ssh/session/terminal_session.h"
#include "ui/screens/parc/keychain/keychain_texts.h"

namespace quorindal {

QString installResultText(const AppLocalizations& t, const InstallKeyState& state) {
  if (!state.result) return {};
  const QString host = state.resultHost.value_or(QString());
  // Tested before the outcome: the typed command is recorded as installed, and the switch would
  // present that as confirmed.
  if (state.unverified) return t.text(keychain_texts::sentNotVerified, {{"host", host}});
  switch (state.result->outcome) {
    case KeyInstallOutcome::installed:
      return t.text(keychain_texts::installed, {{"host", host}});
    case KeyInstallOutcome::alreadyPresent:
      return t.text(keychain_texts::alreadyPresent, {{"host", host}});
    case KeyInstallOutcome::failed:
      // Leaves the switch for the refusal text below. Without a default label, compilers can warn
      // when an outcome is added but not handled.
      break;
  }
  const QString cause = state.result->message.value_or(t.text(keychain_texts::unknownCause));
  return t.text(keychain_texts::refused, {{"host", host}, {"cause", cause}});
}

QString installByTypingCommand(const QString& publicKeyLine) {
  QString quoted = publicKeyLine;
  // Inside single quotes a quote must be closed, escaped and reopened: a key comment "ann's"
  // becomes ann'\''s, which the shell reads back as ann's.
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  // umask 077 makes a new directory 700 and a new file 600; the chmod calls bring existing ones to
  // the same modes. grep -qxF compares whole lines as plain text, and when it finds the key the
  // echo is skipped, so a second run adds no duplicate. The final newline submits the command.
  return QStringLiteral(
             "(umask 077; mkdir -p ~/.ssh && chmod 700 ~/.ssh && touch ~/.ssh/authorized_keys && chmod 600 "
             "~/.ssh/authorized_keys && grep -qxF '") +
         quoted + QStringLiteral("' ~/.ssh/authorized_keys || echo '") + quoted +
         QStringLiteral("' >> ~/.ssh/authorized_keys)\n");
}

InstallKeyController::InstallKeyController(SshKeyItemPtr key, std::shared_ptr<const Notifier<SessionList>> sessions,
                                           std::shared_ptr<KeyInstaller> installer, QObject* parent)
    : QObject(parent), key_(std::move(key)), sessions_(std::move(sessions)), installer_(std::move(installer)) {
  connect(sessions_.get(), &NotifierSignals::changed, this, [this] {
    watchSessions();
    Q_EMIT candidatesChanged();
  });
  // Sessions already open cause no list change, so their links are hooked up here.
  watchSessions();
}

void InstallKeyController::watchSessions() {
  // Deleting the context object drops the connections made with it. Without that, each list change
  // would connect the sessions still open once more, and one link change would emit several
  // signals.
  delete sessionWatch_;
  sessionWatch_ = new QObject(this);
  for (const std::shared_ptr<TerminalSession>& session : sessions_->value()) {
    connect(session.get(), &TerminalSession::linkChanged, sessionWatch_, [this] { Q_EMIT candidatesChanged(); });
  }
}

SessionList InstallKeyController::candidates() const {
  SessionList connected;
  for (const std::shared_ptr<TerminalSession>& session : sessions_->value()) {
    if (session->link().state == LinkState::connected) connected.append(session);
  }
  return connected;
}

std::shared_ptr<TerminalSession> InstallKeyController::sessionUsed() const {
  const SessionList connected = candidates();
  if (connected.isEmpty()) return nullptr;
  // The choice is kept when its session drops: with A and B connected and B chosen, losing B
  // yields A, and B is used again once it reconnects.
  if (const std::optional<QString>& chosen = current().chosenId) {
    for (const std::shared_ptr<TerminalSession>& session : connected) {
      if (session->id() == *chosen) return session;
    }
  }
  return connected.first();
}

bool InstallKeyController::isSuccess() const {
  const std::optional<KeyInstallResult>& result = current().result;
  // A key that was already present counts as success, and so does a typed, unverified command.
  return result && result->outcome != KeyInstallOutcome::failed;
}

void InstallKeyController::choose(const QString& sessionId) {
  state_.update([&](InstallKeyState& state) {
    state.chosenId = sessionId;
    // The old result belongs to the previous target and would otherwise be shown beside the new
    // one.
    state.result.reset();
    state.unverified = false;
  });
}

// The session is taken by value, so the coroutine keeps it alive until the host has answered.
QCoro::Task<void> InstallKeyController::run(std::shared_ptr<TerminalSession> session) {
  if (!session || current().busy) co_return;
  state_.update([](InstallKeyState& state) {
    state.busy = true;
    state.result.reset();
    state.unverified = false;
  });
  const LifetimeGuard guard = life_.guard();
  // Held by this run: the sheet may close while the host answers.
  const SshKeyItemPtr key = key_;
  const std::shared_ptr<KeyInstaller> installer = installer_;
  KeyInstallResult result;
  bool unverified = false;
  if (installer) {
    // Only the engine's own SSH sessions can run the install script beside their shell.
    if (auto* runner = dynamic_cast<RemoteCommandRunner*>(session.get())) {
      QCoro::Task<KeyInstallResult> installing = installer->install(*key, *runner);
      result = co_await std::move(installing);
    } else {
      result = KeyInstallResult{KeyInstallOutcome::failed, QStringLiteral("not an engine session")};
    }
  } else {
    // Nothing is awaited on this path, so the outcome is assumed and the flag marks it as such.
    session->sendText(installByTypingCommand(key->publicKey()));
    result = KeyInstallResult{KeyInstallOutcome::installed, std::nullopt};
    unverified = true;
  }
  if (guard.gone()) co_return;
  const QString title = session->title();
  // One update for all four, so no observer sees busy cleared while the result is still missing.
  state_.update([&](InstallKeyState& state) {
    state.busy = false;
    state.result = result;
    state.unverified = unverified;
    state.resultHost = title;
  });
}

}  // namespace quorindal
