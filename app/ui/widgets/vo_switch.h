#pragma once

#include "ui/widgets/vo_interactive.h"

#include <optional>

class QVariantAnimation;

namespace quorindal {

class VoText;

// A settings row with a switch. Controlled: a click anywhere on the row, or Enter/Space on the
// focused track, calls onChanged with the negated value; no onChanged disables it.
class VoSwitch : public VoInteractive {
  Q_OBJECT

 public:
  VoSwitch(bool value, std::function<void(bool)> onChanged, const QString& label,
           const std::optional<QString>& description = std::nullopt, QWidget* parent = nullptr);

  void setValue(bool value);
  void setOnChanged(std::function<void(bool)> onChanged);
  // A switch made with a description keeps one; a language change.
  void setTexts(const QString& label, const std::optional<QString>& description = std::nullopt);
  bool value() const { return value_; }
  bool isSwitchEnabled() const { return bool(onChanged_); }
  VoInteractive* track() const { return track_; }
  // Knob position from 0 (off, left) to 1 (on, right), animated.
  double knobPosition() const { return knob_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void toggle();
  void layoutParts();
  QSize trackSize() const;

  bool value_;
  std::function<void(bool)> onChanged_;
  VoInteractive* track_;
  VoText* label_;
  VoText* description_ = nullptr;
  double knob_;
  QVariantAnimation* animation_;

  friend class SwitchTrack;
};

}  // namespace quorindal
