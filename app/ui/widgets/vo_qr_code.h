#pragma once

#include "ui/widgets/qr_matrix.h"

#include <QColor>
#include <QWidget>

namespace quorindal {

// A text drawn as a QR code in the theme's colours: always dark modules on a light ground,
// with a quiet zone of four modules. Text too long for any version gives an empty square.
class VoQrCode : public QWidget {
  Q_OBJECT

 public:
  VoQrCode(const QString& data, int size = 168, const QString& semanticLabel = {}, QWidget* parent = nullptr);

  void setData(const QString& data);
  // Rounds the code's corners (a frame around it draws the border); 0: square.
  void setClipRadius(qreal radius);
  const QrMatrix& matrix() const { return matrix_; }
  // The light and dark colours for the current theme.
  QColor lightColor() const;
  QColor darkColor() const;
  // Side of one module in logical pixels.
  qreal moduleSize() const;

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString data_;
  int size_;
  qreal clipRadius_ = 0;
  QrMatrix matrix_;
};

}  // namespace quorindal
