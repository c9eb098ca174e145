#include "ui/screens/session/terminal_search.h"

#include "ssh/terminal/terminal_model.h"

#include <algorithm>

namespace quorindal {

const Provider<TerminalJumpNotifier> terminalJumpProvider("terminalJumpProvider", [](ProviderRef&) {
  return std::make_shared<TerminalJumpNotifier>();
});

QList<TerminalMatch> searchTerminalText(const TerminalModel& terminal, const QString& query) {
  const QString needle = query.trimmed().toLower();
  QList<TerminalMatch> hits;
  if (needle.isEmpty()) return hits;
  const int lines = terminal.lineCount();
  const int oldest = std::max(0, lines - kTerminalSearchLines);
  for (int index = lines - 1; index >= oldest && hits.size() < kTerminalSearchHits; --index) {
    const QString text = terminal.lineText(index);
    const qsizetype start = text.indexOf(needle, 0, Qt::CaseInsensitive);
    if (start < 0) continue;
    const int end = int(std::min(start + needle.size(), text.size()));
    hits.append({index, int(start), end, text.trimmed(), int(hits.size())});
  }
  return hits;
}

}  // namespace quorindal
