#pragma once

// What the shortcut recorder does with each key event while it is open: Escape cancels, a
// modifier alone is not a combination, any other key replaces what was captured before.

#include "ui/app/key_combo.h"

#include <optional>

class QKeyEvent;

namespace quorindal {

class KeyRecorder {
 public:
  enum class Outcome { ignored, captured, cancel };

  // Only key presses count; releases and repeats are ignored.
  Outcome handle(const QKeyEvent& event);

  const std::optional<KeyCombo>& captured() const { return captured_; }
  bool canSave() const { return captured_.has_value(); }

 private:
  std::optional<KeyCombo> captured_;
};

// What the recorder closed with; closing without one is a cancel.
enum class RecordKind { set, disable, reset };

struct RecordResult {
  RecordKind kind = RecordKind::set;
  std::optional<KeyCombo> combo;  // for set
};

// The override the result stores for its action: the combination's stored text for set, ""
// (no shortcut) for disable, none (the default again) for reset.
std::optional<QString> overrideTextOf(const RecordResult& result);

}  // namespace quorindal
