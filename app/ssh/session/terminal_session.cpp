#include "ssh/session/terminal_session.h"

namespace quorindal {

std::optional<QString> customSessionName(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace quorindal
