#include "vault/keys/ssh_wire.h"

#include <sodium.h>
#include <QtEndian>

namespace quorindal {

uint32_t SshWireReader::u32() {
  const QByteArrayView b = bytes(4);
  if (b.size() != 4) return 0;
  return qFromBigEndian<uint32_t>(b.data());
}

QByteArrayView SshWireReader::stringView() {
  const uint32_t length = u32();
  if (!ok_) return {};
  return bytes(qsizetype(length));
}

QByteArray SshWireReader::string() { return stringView().toByteArray(); }

QByteArrayView SshWireReader::bytes(qsizetype count) {
  if (!ok_ || count < 0 || count > remaining()) {
    ok_ = false;
    return {};
  }
  const QByteArrayView view = data_.sliced(pos_, count);
  pos_ += count;
  return view;
}

SshWireWriter& SshWireWriter::u32(uint32_t value) {
  char buffer[4];
  qToBigEndian(value, buffer);
  out_.append(buffer, 4);
  return *this;
}

SshWireWriter& SshWireWriter::string(QByteArrayView value) {
  u32(uint32_t(value.size()));
  out_.append(value);
  return *this;
}

SshWireWriter& SshWireWriter::mpint(QByteArrayView magnitude) {
  qsizetype start = 0;
  while (start < magnitude.size() && magnitude[start] == 0) ++start;
  const QByteArrayView trimmed = magnitude.sliced(start);
  const bool highBit = !trimmed.isEmpty() && (uint8_t(trimmed[0]) & 0x80);
  u32(uint32_t(trimmed.size() + (highBit ? 1 : 0)));
  if (highBit) out_.append('\0');
  out_.append(trimmed);
  return *this;
}

SshWireWriter& SshWireWriter::raw(QByteArrayView bytes) {
  out_.append(bytes);
  return *this;
}

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
}

void wipe(QString& text) {
  if (!text.isEmpty()) sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
}

}  // namespace quorindal
