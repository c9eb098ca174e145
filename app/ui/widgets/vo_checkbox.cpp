#include "ui/widgets/vo_checkbox.h"

#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {
constexpr int kLabelGap = 10;
VoTextStyle labelStyle(const Vo& vo) { return vo.type.ui(vo.type.sizeBase()); }
}  // namespace

VoCheckbox::VoCheckbox(bool value, std::function<void(bool)> onChanged, const std::optional<QString>& label,
                       QWidget* parent)
    : VoInteractive(parent), value_(value), label_(label) {
  setFocusRingRadius(4);
  if (label_) setSemanticLabel(*label_);
  setSelected(value);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setOnChanged(std::move(onChanged));
}

void VoCheckbox::setValue(bool value) {
  value_ = value;
  setSelected(value);
  update();
}

void VoCheckbox::setOnChanged(std::function<void(bool)> onChanged) {
  onChanged_ = std::move(onChanged);
  if (onChanged_) {
    setOnTap([this] { onChanged_(!value_); });
  } else {
    setOnTap({});
  }
}

void VoCheckbox::setLabel(const QString& label) {
  if (!label_) return;
  label_ = label;
  setSemanticLabel(label);
  updateGeometry();
  update();
}

int VoCheckbox::boxSize() const { return vo().touch() ? 20 : 16; }

int VoCheckbox::heightForWidth(int width) const {
  const int s = boxSize();
  if (!label_) return s + 1;
  const int textWidth = std::max(0, width - s - kLabelGap);
  const int text = int(std::ceil(voWrappedHeight(*label_, labelStyle(vo()), textWidth)));
  return 2 * verticalPadding() + std::max(s + 1, text);
}

QSize VoCheckbox::sizeHint() const {
  const int s = boxSize();
  if (!label_) return {s, s + 1};
  const int width = s + kLabelGap + int(std::ceil(voTextWidth(*label_, labelStyle(vo()))));
  return {width, heightForWidth(width)};
}

void VoCheckbox::paintContent(QPainter& painter, const VoInteractionState&) {
  const Vo v = vo();
  const int s = boxSize();
  const QRectF box(0, verticalPadding() + 1, s, s);
  if (value_) {
    voDrawBox(painter, box, 4, v.colors.accent);
    voDrawGlyph(painter, VoGlyph::check, box.adjusted(2, 2, -2, -2), v.colors.onAccent);
  } else {
    voDrawBox(painter, box, 4, QColor(), v.colors.lineStrong(), 1.5);
  }
  if (label_) {
    voDrawWrapped(&painter, QRectF(s + kLabelGap, verticalPadding(), width() - s - kLabelGap, height()), *label_,
                  labelStyle(v));
  }
}

}  // namespace quorindal
