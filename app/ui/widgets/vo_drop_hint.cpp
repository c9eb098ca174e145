#include "ui/widgets/vo_drop_hint.h"

#include "ui/theme/vo.h"
#include "ui/widgets/vo_text.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorindal {

VoDropHint::VoDropHint(qreal inset, qreal surfaceAlpha, QWidget* target)
    : QWidget(target), inset_(inset), surfaceAlpha_(surfaceAlpha), fade_(new QVariantAnimation(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(this);
  text_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.bodyStrong(); }, this);
  text_->setAlignment(Qt::AlignCenter);
  column->addWidget(text_, 0, Qt::AlignCenter);
  hide();
  fade_->setEasingCurve(QEasingCurve::OutCubic);
  connect(fade_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setOpacity(value.toDouble()); });
}

void VoDropHint::setOpacity(double opacity) {
  opacity_ = opacity;
  text_->setVisible(opacity_ > 0);
  setVisible(opacity_ > 0);
  update();
}

void VoDropHint::fadeTo(bool shown) {
  const double target = shown ? 1.0 : 0.0;
  const int duration = Vo::of(this).motion.duration(160);
  fade_->stop();
  raise();
  if (duration == 0) {
    setOpacity(target);
    return;
  }
  show();
  fade_->setDuration(duration);
  fade_->setStartValue(opacity_);
  fade_->setEndValue(target);
  fade_->start();
}

void VoDropHint::paintEvent(QPaintEvent*) {
  if (opacity_ <= 0) return;
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setOpacity(opacity_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(vo.colors.ink, 1.5));
  painter.setBrush(voWithAlpha(vo.colors.surface, surfaceAlpha_));
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_), 6, 6);
}

}  // namespace quorindal
