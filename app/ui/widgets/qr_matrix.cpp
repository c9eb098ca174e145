#include "ui/widgets/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace quorindal {

QrMatrix QrMatrix::encode(const QString& data) {
  QrMatrix matrix;
  const QByteArray bytes = data.toUtf8();
  // Version 0 lets the encoder pick the smallest version that holds the data.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) return matrix;
  matrix.size_ = code->width;
  matrix.modules_.resize(std::size_t(code->width) * std::size_t(code->width));
  for (std::size_t i = 0; i < matrix.modules_.size(); ++i) matrix.modules_[i] = (code->data[i] & 1) != 0;
  return matrix;
}

}  // namespace quorindal
