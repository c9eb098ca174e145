#include "ui/widgets/vo_icon_button.h"

#include "ui/widgets/vo_paint.h"

#include <QPainter>

namespace quorindal {

VoIconButton::VoIconButton(const VoIcon& icon, const QString& tooltip, std::function<void()> onPressed, QWidget* parent)
    : VoInteractive(parent), icon_(icon) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  voWatch(this, [this] { updateGeometry(); });
  setTip(tooltip);
  setOnPressed(std::move(onPressed));
}

void VoIconButton::setIcon(const VoIcon& icon) {
  icon_ = icon;
  update();
}

void VoIconButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  if (onPressed_) {
    setOnTap([this] {
      // Through a copy: the handler may set a new one (and so end this one) while it runs.
      if (!onPressed_) return;
      const std::function<void()> pressed = onPressed_;
      pressed();
    });
  } else {
    setOnTap({});
  }
}

void VoIconButton::setTip(const QString& tooltip) {
  setTooltip(tooltip);
  setSemanticLabel(tooltip);
}

void VoIconButton::setSide(std::optional<int> size) {
  size_ = size;
  updateGeometry();
}

void VoIconButton::setIconSize(std::optional<int> size) {
  iconSize_ = size;
  update();
}

void VoIconButton::setActive(bool on) {
  active_ = on;
  setSelected(on);
  update();
}

void VoIconButton::setDanger(bool on) {
  danger_ = on;
  update();
}

int VoIconButton::side() const { return size_.value_or(vo().space.control()); }

int VoIconButton::glyphSize() const { return iconSize_.value_or(vo().touch() ? 20 : 17); }

QColor VoIconButton::glyphColor() const {
  const VoColors c = vo().colors;
  if (!onPressed_) return voWithAlpha(c.inkMuted, 0.55);
  if (danger_) return c.danger;
  if (active_ || interactionState().hovered) return c.ink;
  return c.inkMuted;
}

QColor VoIconButton::fillColor() const {
  const VoColors c = vo().colors;
  if (active_) return c.selection();
  if (interactionState().pressed) return c.pressed();
  if (interactionState().hovered) return c.hover();
  return Qt::transparent;
}

QSize VoIconButton::sizeHint() const { return {side(), side()}; }

void VoIconButton::paintContent(QPainter& painter, const VoInteractionState&) {
  voDrawBox(painter, QRectF(rect()), VoRadius::control, fillColor());
  const qreal g = glyphSize();
  icon_.paint(painter, QRectF((width() - g) / 2.0, (height() - g) / 2.0, g, g), glyphColor());
}

}  // namespace quorindal
