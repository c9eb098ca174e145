/*
 * Filters the page's console entries for display and keeps a recallable list of typed commands. A
 * submitted command passes through the history first, which trims it and turns blanks away, and
 * then goes to the page for evaluation. The entries are not stored here: each request for the
 * shown ones filters the page's current list afresh. One index, -1 when not browsing, drives the
 * Up and Down recall and is reset by every accepted command.
 */
#include "ui/screens/browser/browser_console_model.h"

#include "core/ignoring_failure.h"
#include "web/web_page.h"

namespace quorindal {

bool consoleFilterShows(ConsoleFilter filter, ConsoleLevel level) {
  switch (filter) {
    case ConsoleFilter::all:
      return true;
    case ConsoleFilter::errors:
      return level == ConsoleLevel::error;
    case ConsoleFilter::warnings:
      return level == ConsoleLevel::warn;
    case ConsoleFilter::info:
      return level == ConsoleLevel::info || level == ConsoleLevel::log || level == ConsoleLevel::debug;
  }
  return true;
}

QList<ConsoleEntry> consoleShown(const QList<ConsoleEntry>& entries, ConsoleFilter filter, const QString& text) {
  const QString needle = text.trimmed().toLower();
  QList<ConsoleEntry> out;
  for (const ConsoleEntry& entry : entries) {
    if (!consoleFilterShows(filter, entry.level)) continue;
    // An empty needle lets every message through, so a text of blanks filters nothing.
    if (!needle.isEmpty() && !entry.message.toLower().contains(needle)) continue;
    out.append(entry);
  }
  return out;
}

int consoleCount(const QList<ConsoleEntry>& entries, ConsoleLevel level) {
  return int(
      std::count_if(entries.begin(), entries.end(), [level](const ConsoleEntry& e) { return e.level == level; }));
}

QString consolePrefix(ConsoleLevel level) {
  switch (level) {
    case ConsoleLevel::error:
      return QStringLiteral("\u2715 ");
    case ConsoleLevel::warn:
      return QStringLiteral("! ");
    case ConsoleLevel::input:
      return QStringLiteral("> ");
    case ConsoleLevel::result:
      return QStringLiteral("< ");
    case ConsoleLevel::debug:
    case ConsoleLevel::info:
    case ConsoleLevel::log:
      break;
  }
  return QStringLiteral("  ");
}

std::optional<QString> ConsoleHistory::submit(const QString& text) {
  const QString command = text.trimmed();
  if (command.isEmpty()) return std::nullopt;
  // Dropping the earlier copy keeps each command once: running a, b, a leaves b, a.
  texts_.removeAll(command);
  texts_.append(command);
  while (texts_.size() > kConsoleHistoryLimit) texts_.removeFirst();
  position_ = -1;
  return command;
}

std::optional<QString> ConsoleHistory::up() {
  if (texts_.isEmpty()) return std::nullopt;
  // With three commands, repeated Up gives index 2, 1, 0 and then stays at 0.
  position_ = position_ < 0 ? int(texts_.size()) - 1 : std::max(0, position_ - 1);
  return texts_[position_];
}

std::optional<QString> ConsoleHistory::down() {
  if (texts_.isEmpty() || position_ < 0) return std::nullopt;
  // From index 2 of three, Down reaches 3 and browsing ends. The empty string returned tells the
  // input to clear itself, unlike nullopt, which leaves the key to others.
  if (++position_ >= texts_.size()) {
    position_ = -1;
    return QString();
  }
  return texts_[position_];
}

QList<ConsoleEntry> ConsoleModel::shown() const {
  return page_ ? consoleShown(page_->console.value(), filter, text) : QList<ConsoleEntry>{};
}

bool ConsoleModel::submit(const QString& command) {
  const std::optional<QString> run = history.submit(command);
  if (!run) return false;
  // Without a page the command is still recorded and counts as accepted.
  if (page_) ignoringFailure(page_->evaluate(*run));
  return true;
}

}  // namespace quorindal
