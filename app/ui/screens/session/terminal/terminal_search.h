#pragma once

// Finding text in an open terminal (the command palette's terminal hits) and the one pending
// request to show such a hit, which the pane of that session takes.

#include "core/notifier.h"
#include "ui/app/provider_container.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>

namespace quorindal {

class TerminalEmulator;
class TerminalModel;

struct TerminalMatch {
  qint64 line = 0;  // absolute line number (terminal_snapshot.h): it names the same text after trimming
  int startColumn = 0;
  int endColumn = 0;
  QString text;   // the line, trimmed
  int order = 0;  // 0 for the first hit of the search
  bool operator==(const TerminalMatch&) const = default;
};

// The newest lines that contain the trimmed query, case ignored: at most 3 hits, one per line,
// among the last 2000 lines, newest first.
QList<TerminalMatch> searchTerminalText(const TerminalModel& terminal, const QString& query);
QList<TerminalMatch> searchTerminalText(const TerminalEmulator& terminal, const QString& query);

inline constexpr int kTerminalSearchLines = 2000;
inline constexpr int kTerminalSearchHits = 3;

// The same search over terminals whose recent lines are read as text once and again only after
// the terminal changed: a palette that searches at every keystroke reads a quiet terminal once.
// Each terminal is forgotten when it is destroyed.
class TerminalTextCache : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  QList<TerminalMatch> search(const TerminalEmulator& terminal, const QString& query);
  // Reads the terminal's lines now, so that the first search does not.
  void warm(const TerminalEmulator& terminal) { linesOf(terminal); }

 private:
  struct Lines {
    qint64 first = 0;  // the absolute line number of texts.first()
    QStringList texts;
    bool stale = true;
  };
  const Lines& linesOf(const TerminalEmulator& terminal);

  std::unordered_map<const TerminalEmulator*, Lines> lines_;
};

struct TerminalJump {
  QString sessionId;
  qint64 line = 0;  // absolute line number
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
