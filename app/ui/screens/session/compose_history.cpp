#include "ui/screens/session/compose_history.h"

#include "ssh/session/terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorindal {

void ComposeHistory::add(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  const QString command = text.left(end);
  if (command.trimmed().isEmpty()) return;
  QStringList next = value();
  next.removeAll(command);
  next << command;
  while (next.size() > kLimit) next.removeFirst();
  set(std::move(next));
}

const Provider<ComposeHistory> composeHistoryProvider("composeHistory",
                                                      [](ProviderRef&) { return std::make_shared<ComposeHistory>(); });

bool endsInSecretPrompt(const QString& line) {
  // "Password: ", "[sudo] password for me: ", "Enter passphrase for key '…': ", "Mot de passe : ".
  static const QRegularExpression prompt(QStringLiteral("(password|passphrase|mot de passe)[^\\n]{0,200}:\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
  return prompt.match(line.right(400)).hasMatch();
}

bool composeInputIsSecret(TerminalSession& session) {
  if (const std::optional<bool> echo = session.echoesInput()) return !*echo;
  const QString line = session.terminal().read(
      [](const TerminalModel& model) { return model.lineText(model.cursorLine()).left(model.cursorPosition().x()); });
  return endsInSecretPrompt(line);
}

std::optional<QString> ComposeRecall::step(const QStringList& history, const QString& current, int step) {
  if (history.isEmpty()) return std::nullopt;
  if (!position_) {
    if (step > 0) return std::nullopt;
    saved_ = current;
    position_ = history.size() - 1;
  } else {
    *position_ += step;
  }
  if (*position_ < history.size()) {
    position_ = std::max<qsizetype>(*position_, 0);
    return history.at(*position_);
  }
  position_.reset();
  return saved_;
}

void ComposeRecall::stop() {
  position_.reset();
  saved_.clear();
}

}  // namespace quorindal
