/*
 * Builds the description of the login shell that a local terminal starts, lets a coroutine wait
 * for a pseudo-terminal process to end, and supplies the spawner that refuses every request. The
 * wait relies on the `finished` signal and exit status of the concrete process class.
 */
#include "ssh/local/pty.h"

#include <QFileInfo>
#include "core/signal_or_gone.h"

namespace quorindal {

PtyException::PtyException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

UnsupportedOperation::UnsupportedOperation(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

LocalShell LocalShell::resolve(const std::map<QString, QString>& environment, const QString& home) {
  LocalShell shell;
  shell.environment = environment;
  if (!home.isEmpty()) shell.environment[QStringLiteral("HOME")] = home;
  shell.environment[QStringLiteral("TERM")] = QStringLiteral("xterm-256color");
  shell.environment[QStringLiteral("COLORTERM")] = QStringLiteral("truecolor");
  shell.environment[QStringLiteral("TERM_PROGRAM")] = QStringLiteral("Quorindal");
  // Unlike the assignments above, this keeps an inherited LANG, even an empty one, and adds the
  // default only when the key is absent.
  shell.environment.try_emplace(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));

  QStringList candidates;
  if (auto found = environment.find(QStringLiteral("SHELL")); found != environment.end()) {
    const QString trimmed = found->second.trimmed();
    if (!trimmed.isEmpty()) candidates.append(trimmed);
  }
  candidates << QStringLiteral("/bin/zsh") << QStringLiteral("/bin/sh");
  shell.path = QStringLiteral("/bin/sh");
  // The first candidate that is a file wins: a SHELL of /opt/gone that does not exist falls
  // through to /bin/zsh, and with no match /bin/sh stands.
  for (const QString& candidate : candidates) {
    if (QFileInfo(candidate).isFile()) {
      shell.path = candidate;
      break;
    }
  }
  shell.args = {QStringLiteral("-l")};
  if (!home.isEmpty()) shell.home = home;
  return shell;
}

QCoro::Task<std::optional<int>> PtyProcess::exitCode() {
  // An ended process answers at once, since its `finished` may already have gone by and the wait
  // would not end.
  if (!hasExited()) {
    QCoro::Task<bool> finishing = signalOrGone(this, &PtyProcess::finished);
    if (!co_await std::move(finishing)) co_return std::nullopt;  // destroyed while waited for
  }
  co_return exitStatus();
}

QCoro::Task<std::shared_ptr<PtyProcess>> NoPty::spawn(int, std::optional<LocalShell>, int) {
  throw UnsupportedOperation(QStringLiteral("no local PTY on this platform"));
  // Never reached, but it makes the function a coroutine, so the exception surfaces where the task
  // is awaited.
  co_return std::shared_ptr<PtyProcess>();
}

}  // namespace quorindal
