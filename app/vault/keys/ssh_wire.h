#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace quorindal {

// Reads the SSH wire encoding (RFC 4251: uint32, string). Reads past the end set ok() to
// false and give zero or empty values, so a parser checks ok() once at the end.
class SshWireReader {
 public:
  explicit SshWireReader(QByteArrayView data) : data_(data) {}

  uint32_t u32();
  QByteArray string();
  QByteArrayView stringView();
  QByteArrayView bytes(qsizetype count);

  bool ok() const { return ok_; }
  qsizetype position() const { return pos_; }
  qsizetype remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ == data_.size(); }

 private:
  QByteArrayView data_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

// Builds the SSH wire encoding.
class SshWireWriter {
 public:
  SshWireWriter& u32(uint32_t value);
  SshWireWriter& string(QByteArrayView value);
  // An mpint from an unsigned big-endian magnitude (a leading zero byte keeps it positive).
  SshWireWriter& mpint(QByteArrayView magnitude);
  SshWireWriter& raw(QByteArrayView bytes);

  QByteArray& data() { return out_; }

 private:
  QByteArray out_;
};

// Overwrites the bytes with zeros (the buffer itself, after detaching it from any copy).
void wipe(QByteArray& bytes);
void wipe(QString& text);

}  // namespace quorindal
