#include "ssh/terminal/terminal_cell.h"

#include <algorithm>

namespace quorindal {

QString TerminalLine::textAt(int column) const {
  if (column < 0 || column >= width()) return QStringLiteral(" ");
  const TerminalCell& cell = cells[size_t(column)];
  if (cell.isWideTail()) return {};
  if (cell.codepoint == 0) return QStringLiteral(" ");
  QString text =
      cell.codepoint < 0x10000 ? QString(QChar(char16_t(cell.codepoint))) : QString::fromUcs4(&cell.codepoint, 1);
  for (const auto& [at, combining] : marks) {
    if (at == column) text += QString::fromStdU32String(combining);
  }
  return text;
}

QString TerminalLine::text(int from, int to) const {
  from = std::max(from, 0);
  to = std::min(to, width());
  QString text;
  text.reserve(std::max(to - from, 0));
  // A selection that starts on the right half of a wide character still takes the character.
  if (from > 0 && from < to && cells[size_t(from)].isWideTail()) --from;
  for (int column = from; column < to; ++column) {
    const TerminalCell& cell = cells[size_t(column)];
    if (cell.isWideTail()) continue;
    if (cell.codepoint == 0) {
      text += QLatin1Char(' ');
    } else if (cell.codepoint < 0x10000 && marks.empty()) {
      text += QChar(char16_t(cell.codepoint));
    } else {
      text += textAt(column);
    }
  }
  return text;
}

QString TerminalLine::text() const {
  int end = width();
  while (end > 0 && (cells[size_t(end - 1)].isBlank())) --end;
  return text(0, end);
}

}  // namespace quorindal
