#pragma once

// Finding text in an open terminal (the command palette's terminal hits) and the one pending
// request to show such a hit, which the pane of that session takes.

#include "core/notifier.h"
#include "ui/app/provider_container.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

class TerminalModel;

struct TerminalMatch {
  int line = 0;  // in the terminal's current buffer, scrollback included
  int startColumn = 0;
  int endColumn = 0;
  QString text;   // the line, trimmed
  int order = 0;  // 0 for the first hit of the search
  bool operator==(const TerminalMatch&) const = default;
};

// The newest lines that contain the trimmed query, case ignored: at most 3 hits, one per line,
// among the last 2000 lines, newest first.
QList<TerminalMatch> searchTerminalText(const TerminalModel& terminal, const QString& query);

inline constexpr int kTerminalSearchLines = 2000;
inline constexpr int kTerminalSearchHits = 3;

struct TerminalJump {
  QString sessionId;
  int line = 0;
  int startColumn = 0;
  int endColumn = 0;
  bool operator==(const TerminalJump&) const = default;
};

// The pending jump; the pane of the named session takes it and clears it.
class TerminalJumpNotifier : public Notifier<std::optional<TerminalJump>> {
 public:
  void clear() { set(std::nullopt); }
};

// One for the whole application.
extern const Provider<TerminalJumpNotifier> terminalJumpProvider;

}  // namespace quorindal
