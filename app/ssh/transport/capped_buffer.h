#pragma once

#include <QByteArray>
#include <QString>

namespace quorindal {

// Keeps the first `limit` bytes of a stream and notes whether more came; the rest is dropped
// so a chatty command costs no memory.
class CappedBuffer {
 public:
  static constexpr qsizetype kDefaultLimit = 65536;

  explicit CappedBuffer(qsizetype limit = kDefaultLimit) : limit_(limit) {}

  void add(const QByteArray& chunk);
  // The kept bytes as UTF-8; a character cut by the cap becomes U+FFFD.
  QString text() const { return QString::fromUtf8(bytes_); }
  bool truncated() const { return truncated_; }
  qsizetype size() const { return bytes_.size(); }

 private:
  qsizetype limit_;
  QByteArray bytes_;
  bool truncated_ = false;
};

}  // namespace quorindal
