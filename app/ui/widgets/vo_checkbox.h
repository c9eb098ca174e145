#pragma once

#include "ui/widgets/vo_interactive.h"

#include <optional>

namespace quorindal {

// A checkbox with an optional wrapping label. Controlled: onChanged gets the negated value;
// without onChanged it only stops reacting (the look stays).
class VoCheckbox : public VoInteractive {
  Q_OBJECT

 public:
  VoCheckbox(bool value, std::function<void(bool)> onChanged, const std::optional<QString>& label = std::nullopt,
             QWidget* parent = nullptr);

  void setValue(bool value);
  void setOnChanged(std::function<void(bool)> onChanged);
  // Another language: the label of a checkbox made with one.
  void setLabel(const QString& label);
  bool value() const { return value_; }
  int verticalPadding() const { return label_ ? 4 : 0; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  int boxSize() const;

  bool value_;
  std::function<void(bool)> onChanged_;
  std::optional<QString> label_;
};

}  // namespace quorindal
