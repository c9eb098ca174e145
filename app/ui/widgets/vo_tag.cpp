#include "ui/widgets/vo_tag.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {

constexpr int kCloseSide = 12 + 2 * 2;

class TagClose : public VoInteractive {
 public:
  using VoInteractive::VoInteractive;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const VoColors c = vo().colors;
    voDrawGlyph(painter, VoGlyph::close, QRectF(2, (height() - 12) / 2.0, 12, 12), state.hovered ? c.ink : c.inkMuted);
  }
};

}  // namespace

VoTextStyle voTagTextStyle(const Vo& vo) { return vo.type.ui(11, std::nullopt, 400, 1.2); }

int voTagHeight(const Vo& vo) { return vo.touch() ? 26 : 20; }

qreal voTagWidth(const QString& text, const Vo& vo) {
  return 2 * kVoTagPadding + std::ceil(voTextWidth(text, voTagTextStyle(vo)));
}

void voPaintTag(QPainter& painter, const QRectF& chip, const QString& text, const Vo& vo, qreal trailing) {
  voDrawBox(painter, chip, 4, QColor(), vo.colors.lineStrong(), 1);
  voDrawLine(painter, chip.adjusted(kVoTagPadding, 0, -trailing, 0), text, voTagTextStyle(vo));
}

VoTag::VoTag(const QString& text, std::function<void()> onRemove, QWidget* parent) : QWidget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text);
  if (onRemove) {
    remove_ = new TagClose(this);
    remove_->setShowFocusRing(false);
    remove_->setOnTap(std::move(onRemove));
    remove_->setObjectName("tag-remove");
  }
  voWatch(this, [this] { updateGeometry(); });
}

QSize VoTag::sizeHint() const {
  const Vo vo = Vo::of(this);
  const int height = voTagHeight(vo);
  int width = kVoTagPadding + int(std::ceil(voTextWidth(text_, voTagTextStyle(vo)))) + rightPadding();
  if (remove_) width += kCloseSide;
  return {width, height};
}

void VoTag::resizeEvent(QResizeEvent*) {
  if (remove_) remove_->setGeometry(width() - rightPadding() - kCloseSide, 0, kCloseSide, height());
}

void VoTag::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  voPaintTag(painter, QRectF(rect()), text_, Vo::of(this), rightPadding() + (remove_ ? kCloseSide : 0));
}

}  // namespace quorindal
