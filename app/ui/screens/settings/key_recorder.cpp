/*
 * Turns key presses into the combination waiting to be saved, and a closing result into the
 * override text for its action.
 */
#include "ui/screens/settings/key_recorder.h"

#include <QKeyEvent>

namespace quorindal {

KeyRecorder::Outcome KeyRecorder::handle(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return Outcome::ignored;
  if (event.key() == Qt::Key_Escape) return Outcome::cancel;
  std::optional<KeyCombo> combo = KeyCombo::fromEvent(event);
  // A modifier pressed after a capture ends here too, so the earlier combination stays and can
  // still be saved.
  if (!combo) return Outcome::ignored;
  captured_ = combo;
  return Outcome::captured;
}

std::optional<QString> overrideTextOf(const RecordResult& result) {
  switch (result.kind) {
    case RecordKind::set:
      return result.combo ? std::optional(result.combo->encode()) : std::nullopt;
    case RecordKind::disable:
      return QString();
    case RecordKind::reset:
      break;
  }
  return std::nullopt;
}

}  // namespace quorindal
