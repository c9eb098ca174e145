#include "ui/widgets/vo_button.h"

#include "ui/widgets/vo_focus_highlight.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

VoButton::VoButton(const QString& label, std::function<void()> onPressed, VoButtonVariant variant, QWidget* parent)
    : VoInteractive(parent), label_(label), onPressed_(std::move(onPressed)), variant_(variant) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  voWatch(this, [this] { updateGeometry(); });
  apply();
}

void VoButton::setLabel(const QString& label) {
  label_ = label;
  apply();
}

void VoButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  apply();
}

void VoButton::setVariant(VoButtonVariant variant) {
  variant_ = variant;
  update();
}

void VoButton::setIcon(const VoIcon& icon) {
  icon_ = icon;
  apply();
}

void VoButton::setSmall(bool on) {
  small_ = on;
  apply();
}

void VoButton::setBusy(bool on) {
  busy_ = on;
  apply();
}

void VoButton::setExpand(bool on) {
  expand_ = on;
  setSizePolicy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  apply();
}

QString VoButton::shownLabel() const { return busy_ ? label_ + QStringLiteral("…") : label_; }

void VoButton::apply() {
  if (isActionEnabled()) {
    setOnTap([this] {
      // Through a copy: the handler may set a new one (and so end this one) while it runs.
      if (!onPressed_) return;
      const std::function<void()> pressed = onPressed_;
      pressed();
    });
  } else {
    setOnTap({});
  }
  setSemanticLabel(label_);
  updateGeometry();
  update();
}

VoButton::Look VoButton::look() const {
  const VoColors c = vo().colors;
  const VoInteractionState& s = interactionState();
  const bool enabled = isActionEnabled();
  auto stateFill = [&](QColor idle, QColor hovered, QColor pressed) {
    if (s.pressed) return pressed;
    if (s.hovered) return hovered;
    return idle;
  };
  const QColor none(Qt::transparent);
  Look look;
  switch (variant_) {
    case VoButtonVariant::primary:
      look.fill = enabled ? stateFill(c.accent, voLerpColor(c.accent, c.background, 0.08),
                                      voLerpColor(c.accent, c.background, 0.18))
                          : voWithAlpha(c.accent, 0.45);
      look.text = enabled ? c.onAccent : voWithAlpha(c.onAccent, 0.6);
      break;
    case VoButtonVariant::secondary:
      look.fill = stateFill(none, c.hover(), c.pressed());
      look.text = enabled ? c.ink : voWithAlpha(c.inkMuted, 0.55);
      look.border = enabled ? c.lineStrong() : c.line;
      break;
    case VoButtonVariant::ghost:
      look.fill = stateFill(none, c.hover(), c.pressed());
      look.text = enabled ? c.ink : voWithAlpha(c.inkMuted, 0.55);
      break;
    case VoButtonVariant::danger:
      look.fill = stateFill(none, voWithAlpha(c.danger, 0.10), voWithAlpha(c.danger, 0.18));
      look.text = enabled ? c.danger : voWithAlpha(c.inkMuted, 0.55);
      look.border = enabled ? voWithAlpha(c.danger, 0.6) : c.line;
      break;
  }
  return look;
}

QSize VoButton::sizeHint() const {
  const Vo v = vo();
  const int height = small_ ? v.space.controlSmall() : v.space.control();
  const int padding = small_ ? 10 : 12;
  const VoTextStyle style = small_ ? v.type.smallStrong() : v.type.bodyStrong();
  qreal content = voTextWidth(shownLabel(), style);
  if (!icon_.isNull()) content += (small_ ? 14 : 16) + (label_.isEmpty() ? 0 : 6);
  const int width = std::max(height, int(std::ceil(content)) + 2 * padding);
  return {width, height};
}

QSize VoButton::minimumSizeHint() const {
  const QSize hint = sizeHint();
  return expand_ ? QSize(hint.height(), hint.height()) : hint;
}

void VoButton::paintContent(QPainter& painter, const VoInteractionState&) {
  const Vo v = vo();
  const Look l = look();
  voDrawBox(painter, QRectF(rect()), VoRadius::control, l.fill, l.border, 1);
  if (variant_ == VoButtonVariant::primary && interactionState().focused && voFocusRingsShown()) {
    // The focus ring has the accent's colour, as this fill has: a line of the background inside
    // it keeps the ring visible.
    voDrawBox(painter, QRectF(rect()).adjusted(2, 2, -2, -2), VoRadius::control - 2, QColor(), v.colors.background,
              1.5);
  }
  const int padding = small_ ? 10 : 12;
  const VoTextStyle style = (small_ ? v.type.smallStrong() : v.type.bodyStrong()).withColor(l.text);
  const int iconSize = small_ ? 14 : 16;
  const QString text = shownLabel();
  const qreal available = width() - 2 * padding;
  const qreal iconPart = icon_.isNull() ? 0 : iconSize + (text.isEmpty() ? 0 : 6);
  const qreal textWidth = std::min(voTextWidth(text, style), std::max<qreal>(0, available - iconPart));
  qreal x = (width() - (iconPart + textWidth)) / 2;
  if (!icon_.isNull()) {
    icon_.paint(painter, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), l.text);
    x += iconPart;
  }
  voDrawLine(painter, QRectF(x, 0, textWidth + 1, height()), text, style);
}

}  // namespace quorindal
