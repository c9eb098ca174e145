#pragma once

#include <QString>

#include <vector>

namespace quorindal {

// The modules of a QR code: level M, smallest version, the standard mask choice.
class QrMatrix {
 public:
  // An empty matrix when the text does not fit any version.
  static QrMatrix encode(const QString& data);

  bool isEmpty() const { return size_ == 0; }
  int size() const { return size_; }
  bool dark(int row, int column) const { return modules_[std::size_t(row) * std::size_t(size_) + std::size_t(column)]; }
  bool operator==(const QrMatrix&) const = default;

 private:
  int size_ = 0;
  std::vector<bool> modules_;
};

}  // namespace quorindal
