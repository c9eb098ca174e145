#pragma once

// The commands sent from the compose bars: the last 50 distinct ones, oldest first, shared by
// every session and kept in memory only. Nothing typed at a password prompt goes in.

#include "core/notifier.h"
#include "ui/app/provider_container.h"

#include <QStringList>

#include <optional>

namespace quorindal {

class TerminalSession;

class ComposeHistory : public Notifier<QStringList> {
 public:
  static constexpr int kLimit = 50;

  // Records a sent command: trailing blanks go, a blank text is not kept, an earlier equal
  // entry moves to the newest place, and the oldest go past the limit.
  void add(const QString& text);
};

extern const Provider<ComposeHistory> composeHistoryProvider;

// Whether what is sent to the session now is a secret: the local pseudo-terminal's echo is off,
// or, where echo cannot be read (over SSH), the cursor's line ends in a password or passphrase
// prompt.
bool composeInputIsSecret(TerminalSession& session);
// The prompt test on one line of text, up to the cursor.
bool endsInSecretPrompt(const QString& line);

// Browsing the history from the compose field with the arrow keys.
class ComposeRecall {
 public:
  // The text the field shows after a step (−1 older, +1 newer), or none when it stays.
  std::optional<QString> step(const QStringList& history, const QString& current, int step);
  void stop();
  bool browsing() const { return position_.has_value(); }

 private:
  std::optional<qsizetype> position_;
  QString saved_;
};

}  // namespace quorindal
