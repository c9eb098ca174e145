/*
 * Finds text in an open terminal's newest lines. Both entry points run the same backward scan: one
 * reads the lines from the terminal on each call, the other from a copy kept per terminal and
 * rebuilt only after that terminal has changed. The provider at the top makes the notifier that
 * holds the pending jump.
 */
#include "ui/screens/session/terminal_search.h"

#include "ssh/terminal/terminal_model.h"

#include <algorithm>

namespace quorindal {

const Provider<TerminalJumpNotifier> terminalJumpProvider("terminalJumpProvider", [](ProviderRef&) {
  return std::make_shared<TerminalJumpNotifier>();
});

namespace {

// Lines `oldest` to `newest` (inclusive), newest first; `textOf` gives a line's text.
template <class TextOf>
QList<TerminalMatch> searchLines(const QString& query, int oldest, int newest, TextOf textOf) {
  const QString needle = query.trimmed();
  QList<TerminalMatch> hits;
  if (needle.isEmpty()) return hits;
  for (int index = newest; index >= oldest && hits.size() < kTerminalSearchHits; --index) {
    const QString& text = textOf(index);
    const qsizetype start = text.indexOf(needle, 0, Qt::CaseInsensitive);
    if (start < 0) continue;
    // Columns count in the untrimmed line, while the stored text is trimmed: in "  Error: disk"
    // the needle "disk" gives 9 to 13, the end being exclusive.
    const int end = int(std::min(start + needle.size(), text.size()));
    hits.append({index, int(start), end, text.trimmed(), int(hits.size())});
  }
  return hits;
}

}  // namespace

QList<TerminalMatch> searchTerminalText(const TerminalModel& terminal, const QString& query) {
  const int lines = terminal.lineCount();
  QString text;
  // With 5000 lines this scans from 4999 down to 3000; with none the range is 0 to -1 and the loop
  // does not run. `text` lives out here because the callback returns a reference to it.
  return searchLines(query, std::max(0, lines - kTerminalSearchLines), lines - 1,
                     [&terminal, &text](int index) -> const QString& { return text = terminal.lineText(index); });
}

QList<TerminalMatch> TerminalTextCache::search(const TerminalModel& terminal, const QString& query) {
  const Lines& lines = linesOf(terminal);
  return searchLines(query, lines.first, lines.first + int(lines.texts.size()) - 1,
                     [&lines](int index) -> const QString& { return lines.texts.at(index - lines.first); });
}

const TerminalTextCache::Lines& TerminalTextCache::linesOf(const TerminalModel& terminal) {
  const auto [it, added] = lines_.try_emplace(&terminal);
  Lines& lines = it->second;
  if (added) {
    connect(&terminal, &TerminalModel::changed, this, [this, key = &terminal] { lines_[key].stale = true; });
    // Without the erase, a later terminal at the same address would find this entry and its old
    // lines.
    connect(&terminal, &QObject::destroyed, this, [this, key = &terminal] { lines_.erase(key); });
  }
  if (lines.stale) {
    const int count = terminal.lineCount();
    lines.first = std::max(0, count - kTerminalSearchLines);
    lines.texts.clear();
    lines.texts.reserve(count - lines.first);
    for (int index = lines.first; index < count; ++index) lines.texts.append(terminal.lineText(index));
    lines.stale = false;
  }
  return lines;
}

}  // namespace quorindal
