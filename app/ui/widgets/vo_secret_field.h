#pragma once

#include "core/clock.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quorindal {

class VoButton;
class VoText;

// A stored secret shown masked, with Reveal/Hide and Copy that work only while the vault is
// unlocked. The mask never depends on the secret's length. A copy clears the clipboard 30 s
// later (if it still holds the secret), even when the field is gone by then.
class VoSecretField : public QWidget {
  Q_OBJECT

 public:
  VoSecretField(const QString& label, const std::optional<QString>& value, bool canReveal, bool mono = false,
                bool multiline = false, const std::optional<QString>& revealNote = std::nullopt,
                QWidget* parent = nullptr);

  void setValue(const std::optional<QString>& value);
  // Another language: the label and the warning shown while revealed.
  void setLabel(const QString& label);
  void setRevealNote(const std::optional<QString>& note);
  void setCanReveal(bool canReveal);
  void setClock(Clock* clock) { clock_ = clock; }

  bool hasValue() const { return value_ && !value_->isEmpty(); }
  bool isActive() const { return canReveal_ && hasValue(); }
  bool isShown() const { return revealed_ && canReveal_; }
  // The text in the value box: the secret while shown, else the mask.
  QString shownText() const;
  VoButton* revealButton() const { return reveal_; }
  VoButton* copyButton() const { return copy_; }

  void toggleReveal();
  void copy();

 private:
  void refresh();

  std::optional<QString> value_;
  bool canReveal_;
  bool mono_;
  bool multiline_;
  std::optional<QString> revealNote_;
  bool revealed_ = false;
  Clock* clock_ = nullptr;
  ScheduledCallHandle pendingClear_;
  VoText* label_ = nullptr;
  VoButton* reveal_ = nullptr;
  VoButton* copy_ = nullptr;
  QWidget* box_ = nullptr;
  VoText* masked_ = nullptr;
  QLabel* shown_ = nullptr;
  VoText* note_ = nullptr;
};

}  // namespace quorindal
