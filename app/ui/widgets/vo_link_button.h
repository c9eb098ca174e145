#pragma once

#include "ui/widgets/vo_interactive.h"

namespace quorindal {

// An inline text action, underlined while hovered or focused.
class VoLinkButton : public VoInteractive {
  Q_OBJECT

 public:
  explicit VoLinkButton(const QString& label = {}, std::function<void()> onPressed = {}, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  QString label() const { return label_; }
  void setOnPressed(std::function<void()> onPressed);
  void setMuted(bool on);

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  VoTextStyle style() const;

  QString label_;
  bool muted_ = false;
};

}  // namespace quorindal
