#include "ssh/session/terminal_session.h"

namespace quorindal {

std::optional<QString> customSessionName(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  // A pasted name may carry newlines and escapes: they would break one-line labels here and on
  // the other devices that show the session.
  QString cleaned = *name;
  for (QChar& c : cleaned) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) c = QChar(u' ');
  }
  QString trimmed = cleaned.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace quorindal
