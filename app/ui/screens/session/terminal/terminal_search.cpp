/*
 * Scans a terminal's newest lines backwards for a query, either straight from the model or from
 * text kept per terminal. Both ways share searchLines and the same line range, so they give the
 * same hits for the same content. The cache is filled lazily: a change only marks an entry stale,
 * and the next search or warm-up reads the lines again.
 */
#include "ui/screens/session/terminal/terminal_search.h"

#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include <algorithm>
#include <utility>

namespace quorindal {

const Provider<TerminalJumpNotifier> terminalJumpProvider("terminalJumpProvider", [](ProviderRef&) {
  return std::make_shared<TerminalJumpNotifier>();
});

namespace {

// Absolute lines `oldest` to `newest` (inclusive), newest first; `textOf` gives a line's text.
template <class TextOf>
QList<TerminalMatch> searchLines(const QString& query, qint64 oldest, qint64 newest, TextOf textOf) {
  const QString needle = query.trimmed();
  QList<TerminalMatch> hits;
  if (needle.isEmpty()) return hits;
  // An empty range has newest one below oldest, so the loop does not run.
  for (qint64 index = newest; index >= oldest && hits.size() < kTerminalSearchHits; --index) {
    const QString& text = textOf(index);
    const qsizetype start = text.indexOf(needle, 0, Qt::CaseInsensitive);
    if (start < 0) continue;
    const int end = int(std::min(start + needle.size(), text.size()));
    hits.append({index, int(start), end, text.trimmed(), int(hits.size())});
  }
  return hits;
}

// The first of the lines the search looks at and the one past the newest.
std::pair<qint64, qint64> searchedLines(const TerminalModel& terminal) {
  const qint64 end = terminal.firstLine() + terminal.lineCount();
  return {std::max(terminal.firstLine(), end - kTerminalSearchLines), end};
}

}  // namespace

QList<TerminalMatch> searchTerminalText(const TerminalModel& terminal, const QString& query) {
  const auto [oldest, end] = searchedLines(terminal);
  // One string is reused for each line read; searchLines is done with the reference before it asks
  // for the next line.
  QString text;
  return searchLines(query, oldest, end - 1,
                     [&terminal, &text](qint64 index) -> const QString& { return text = terminal.lineText(index); });
}

QList<TerminalMatch> searchTerminalText(const TerminalEmulator& terminal, const QString& query) {
  return terminal.read([&](const TerminalModel& model) { return searchTerminalText(model, query); });
}

QList<TerminalMatch> TerminalTextCache::search(const TerminalEmulator& terminal, const QString& query) {
  const Lines& lines = linesOf(terminal);
  return searchLines(query, lines.first, lines.first + lines.texts.size() - 1,
                     [&lines](qint64 index) -> const QString& { return lines.texts.at(index - lines.first); });
}

const TerminalTextCache::Lines& TerminalTextCache::linesOf(const TerminalEmulator& terminal) {
  // A new entry starts stale, so it is filled below. The map keeps references to its entries valid
  // when others are added.
  const auto [it, added] = lines_.try_emplace(&terminal);
  Lines& lines = it->second;
  if (added) {
    // The address serves only as a key here, and the connections are made once, when the entry is
    // added.
    connect(&terminal, &TerminalEmulator::changed, this, [this, key = &terminal] { lines_[key].stale = true; });
    connect(&terminal, &QObject::destroyed, this, [this, key = &terminal] { lines_.erase(key); });
  }
  if (lines.stale) {
    terminal.read([&lines](const TerminalModel& model) {
      const auto [oldest, end] = searchedLines(model);
      lines.first = oldest;
      lines.texts.clear();
      lines.texts.reserve(end - oldest);
      for (qint64 index = oldest; index < end; ++index) lines.texts.append(model.lineText(index));
    });
    lines.stale = false;
  }
  return lines;
}

}  // namespace quorindal
