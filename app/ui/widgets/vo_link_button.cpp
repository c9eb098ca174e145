#include "ui/widgets/vo_link_button.h"

#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {
constexpr int kLinkPadX = 2;
constexpr int kLinkPadY = 4;
}  // namespace

VoLinkButton::VoLinkButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : VoInteractive(parent), label_(label) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setShowFocusRing(false);  // the underline shows the focus
  setSemanticLabel(label);
  voWatch(this, [this] { updateGeometry(); });
  setOnPressed(std::move(onPressed));
}

void VoLinkButton::setLabel(const QString& label) {
  label_ = label;
  setSemanticLabel(label);
  updateGeometry();
  update();
}

void VoLinkButton::setOnPressed(std::function<void()> onPressed) { setOnTap(std::move(onPressed)); }

void VoLinkButton::setMuted(bool on) {
  muted_ = on;
  update();
}

VoTextStyle VoLinkButton::style() const { return muted_ ? vo().type.smallMuted() : vo().type.small(); }

QSize VoLinkButton::sizeHint() const {
  const VoTextStyle s = style();
  return {int(std::ceil(voTextWidth(label_, s))) + 2 * kLinkPadX, int(voLineHeight(s)) + 2 * kLinkPadY};
}

void VoLinkButton::paintContent(QPainter& painter, const VoInteractionState& state) {
  const VoTextStyle s = style();
  const QRectF textRect = QRectF(rect()).adjusted(kLinkPadX, kLinkPadY, -kLinkPadX, -kLinkPadY);
  voDrawLine(painter, textRect, label_, s);
  if (state.hovered || state.focused) {
    const qreal w = std::min(textRect.width(), voTextWidth(label_, s));
    const qreal y = textRect.center().y() + s.size * 0.55;
    painter.save();
    painter.setPen(QPen(vo().colors.ink, 1));
    painter.drawLine(QPointF(textRect.left(), y), QPointF(textRect.left() + w, y));
    painter.restore();
  }
}

}  // namespace quorindal
