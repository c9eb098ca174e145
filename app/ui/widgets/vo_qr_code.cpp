#include "ui/widgets/vo_qr_code.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QPainter>
#include <QPainterPath>

namespace quorindal {

VoQrCode::VoQrCode(const QString& data, int size, const QString& semanticLabel, QWidget* parent)
    : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  setAccessibleName(semanticLabel);
  voWatch(this);
  setData(data);
}

void VoQrCode::setData(const QString& data) {
  if (data == data_ && !matrix_.isEmpty()) return;
  data_ = data;
  matrix_ = QrMatrix::encode(data);
  update();
}

QColor VoQrCode::lightColor() const {
  const VoColors c = Vo::of(this).colors;
  return c.isDark() ? c.ink : c.surface;
}

QColor VoQrCode::darkColor() const {
  const VoColors c = Vo::of(this).colors;
  return c.isDark() ? c.background : c.ink;
}

qreal VoQrCode::moduleSize() const { return matrix_.isEmpty() ? 0 : qreal(size_) / (matrix_.size() + 8); }

void VoQrCode::setClipRadius(qreal radius) {
  clipRadius_ = radius;
  update();
}

void VoQrCode::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (clipRadius_ > 0) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size_, size_), clipRadius_, clipRadius_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
  }
  painter.fillRect(QRectF(0, 0, size_, size_), lightColor());
  if (matrix_.isEmpty()) return;
  const qreal m = moduleSize();
  const QColor dark = darkColor();
  for (int r = 0; r < matrix_.size(); ++r) {
    for (int c = 0; c < matrix_.size(); ++c) {
      // The 0.2 overlap hides hairline seams between neighbouring modules.
      if (matrix_.dark(r, c)) painter.fillRect(QRectF((c + 4) * m, (r + 4) * m, m + 0.2, m + 0.2), dark);
    }
  }
}

}  // namespace quorindal
