#include "ui/widgets/vo_select.h"

#include "ui/widgets/vo_paint.h"

#include <QPainter>

namespace quorindal {

VoSelectBase::VoSelectBase(QWidget* parent) : VoInteractive(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  voWatch(this, [this] { updateGeometry(); });
}

void VoSelectBase::setPlaceholder(const std::optional<QString>& placeholder) {
  placeholder_ = placeholder;
  refresh();
}

void VoSelectBase::setEnabledSelect(bool on) {
  enabled_ = on;
  refresh();
}

void VoSelectBase::setSmall(bool on) {
  small_ = on;
  refresh();
}

void VoSelectBase::setMono(bool on) {
  mono_ = on;
  refresh();
}

void VoSelectBase::refresh() {
  if (enabled_) {
    setOnTap([this] { open(); });
  } else {
    setOnTap({});
  }
  setSemanticLabel(displayText());
  updateGeometry();
  update();
}

QString VoSelectBase::displayText() const {
  const int row = chosenRow();
  if (row >= 0) return menuRows()[std::size_t(row)].label;
  return placeholder_.value_or(QString());
}

QColor VoSelectBase::textColor() const {
  const VoColors c = vo().colors;
  if (!enabled_) return voWithAlpha(c.inkMuted, 0.55);
  return showsChoice() ? c.ink : c.inkMuted;
}

QColor VoSelectBase::borderColor() const {
  const VoColors c = vo().colors;
  if (enabled_ && interactionState().hovered) return voLerpColor(c.lineStrong(), c.ink, 0.25);
  return c.lineStrong();
}

QSize VoSelectBase::sizeHint() const {
  const Vo v = vo();
  const int height = small_ ? v.space.controlSmall() : v.space.control();
  return {160, height};
}

void VoSelectBase::paintContent(QPainter& painter, const VoInteractionState&) {
  const Vo v = vo();
  voDrawBox(painter, QRectF(rect()), VoRadius::control, enabled_ ? v.colors.surface : v.colors.background,
            borderColor(), 1);
  qreal x = 12;
  const qreal right = width() - 8;
  const int row = chosenRow();
  if (row >= 0) {
    const VoMenuRow chosen = menuRows()[std::size_t(row)];
    if (!chosen.icon.isNull()) {
      const qreal size = chosen.dotColor ? 10 : 16;
      chosen.icon.paint(painter, QRectF(x, (height() - size) / 2.0, size, size),
                        chosen.dotColor ? *chosen.dotColor : v.colors.inkMuted);
      x += size + 8;
    }
  }
  const VoTextStyle style =
      mono_ ? v.type.mono(v.type.sizeBase(), textColor()) : v.type.ui(v.type.sizeBase(), textColor());
  voDrawLine(painter, QRectF(x, 0, right - 16 - x, height()), displayText(), style);
  const QColor chevron = enabled_ ? v.colors.inkMuted : voWithAlpha(v.colors.inkMuted, 0.55);
  voDrawGlyph(painter, VoGlyph::unfold, QRectF(right - 16, (height() - 16) / 2.0, 16, 16), chevron);
}

QCoro::Task<void> VoSelectBase::open() {
  const LifetimeGuard guard = life_.guard();
  const QPoint at = mapToGlobal(QPoint(0, height() + 2));
  // The chosen row starts under the keyboard, so that Down goes to the next one.
  VoModalRoute* route = openVoMenu(this, menuRows(), at, chosenRow());
  const std::optional<int> row = co_await voTypedRouteResult<int>(route);
  // Nothing on dismissal, nor when the select went away meanwhile.
  if (!row || guard.gone()) co_return;
  chooseRow(*row);
}

}  // namespace quorindal
