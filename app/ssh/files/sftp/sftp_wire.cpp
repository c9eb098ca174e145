/*
 * Turns request fields into SFTP packets and the server's bytes back into replies. Outgoing fields
 * are appended to one body, and the length is put in front only when the packet is asked for.
 * Incoming bytes collect in the framer, which hands out whole packets without their length field;
 * parseVersion or parseReply then walks each one with a reader whose position only moves forward.
 * Fields must therefore be read in the order they were written. Malformed input throws
 * SftpProtocolError, while a packet that is merely incomplete yields nothing until more bytes
 * arrive.
 */
#include "ssh/files/sftp/sftp_wire.h"

#include <QtEndian>

#include <utility>

namespace quorindal {
namespace {

constexpr quint32 kAttrSize = 0x1;
constexpr quint32 kAttrUidGid = 0x2;
constexpr quint32 kAttrPermissions = 0x4;
constexpr quint32 kAttrTimes = 0x8;
constexpr quint32 kAttrExtended = 0x80000000;
// The smallest name record: two empty strings and attributes without flags.
constexpr qsizetype kMinNameRecord = 12;

}  // namespace

bool SftpVersion::has(const QByteArray& name) const {
  for (const auto& [extension, data] : extensions) {
    if (extension == name) return true;
  }
  return false;
}

SftpWriter::SftpWriter(quint8 type) { u8(type); }

SftpWriter& SftpWriter::u8(quint8 value) {
  body_.append(char(value));
  return *this;
}

SftpWriter& SftpWriter::u32(quint32 value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  body_.append(bytes, 4);
  return *this;
}

SftpWriter& SftpWriter::u64(quint64 value) {
  char bytes[8];
  qToBigEndian(value, bytes);
  body_.append(bytes, 8);
  return *this;
}

SftpWriter& SftpWriter::string(const QByteArray& value) {
  u32(quint32(value.size()));
  body_.append(value);
  return *this;
}

// The flags word tells the other side which fields follow, so it goes first and the fields keep
// this fixed order. Owner and times travel only as pairs: a uid without a gid sets no flag and is
// left out. With just permissions set, the result is the flags 0x4 and one u32, 8 bytes.
SftpWriter& SftpWriter::attrs(const SftpAttrs& value) {
  quint32 flags = 0;
  if (value.size) flags |= kAttrSize;
  if (value.uid && value.gid) flags |= kAttrUidGid;
  if (value.permissions) flags |= kAttrPermissions;
  if (value.atime && value.mtime) flags |= kAttrTimes;
  u32(flags);
  if (flags & kAttrSize) u64(*value.size);
  if (flags & kAttrUidGid) u32(*value.uid).u32(*value.gid);
  if (flags & kAttrPermissions) u32(*value.permissions);
  if (flags & kAttrTimes) u32(*value.atime).u32(*value.mtime);
  return *this;
}

// The length counts the body but not its own four bytes: a type and an id make a body of 5 and a
// packet of 9.
QByteArray SftpWriter::packet() const {
  QByteArray packet;
  packet.reserve(body_.size() + 4);
  char length[4];
  qToBigEndian(quint32(body_.size()), length);
  packet.append(length, 4).append(body_);
  return packet;
}

void SftpReader::need(qsizetype bytes) const {
  if (bytes < 0 || remaining() < bytes) throw SftpProtocolError("SFTP packet cut short");
}

quint8 SftpReader::u8() {
  need(1);
  return quint8(packet_[at_++]);
}

quint32 SftpReader::u32() {
  need(4);
  const quint32 value = qFromBigEndian<quint32>(packet_.constData() + at_);
  at_ += 4;
  return value;
}

quint64 SftpReader::u64() {
  need(8);
  const quint64 value = qFromBigEndian<quint64>(packet_.constData() + at_);
  at_ += 8;
  return value;
}

QByteArray SftpReader::string() {
  const quint32 length = u32();
  // Checked before the cut because mid() would quietly return a shorter value, and at_ would then
  // pass the packet's end.
  if (length > quint32(remaining())) throw SftpProtocolError("SFTP string longer than its packet");
  const QByteArray value = packet_.mid(at_, qsizetype(length));
  at_ += qsizetype(length);
  return value;
}

bool SftpReader::stringRunsToTheEnd() const {
  return remaining() >= 4 && qFromBigEndian<quint32>(packet_.constData() + at_) == quint64(remaining() - 4);
}

QByteArray SftpReader::rest() {
  const QByteArray value = packet_.mid(at_);
  at_ = packet_.size();
  return value;
}

SftpAttrs SftpReader::attrs() {
  SftpAttrs value;
  const quint32 flags = u32();
  if (flags & kAttrSize) value.size = u64();
  if (flags & kAttrUidGid) {
    value.uid = u32();
    value.gid = u32();
  }
  if (flags & kAttrPermissions) value.permissions = u32();
  if (flags & kAttrTimes) {
    value.atime = u32();
    value.mtime = u32();
  }
  // Extended pairs are read and dropped; in a name list the next record starts right behind them,
  // so they cannot be left unread.
  if (flags & kAttrExtended) {
    const quint32 count = u32();
    // Each pair takes at least two length fields.
    if (count > quint32(remaining() / 8)) throw SftpProtocolError("SFTP attributes list more than they hold");
    for (quint32 i = 0; i < count; ++i) {
      string();
      string();
    }
  }
  return value;
}

// Returning nothing leaves at_ where it is, so the same length is read again after the next
// append. The length is judged before the body has come, so an oversized packet is refused without
// buffering it; the largest accepted is 263164.
std::optional<QByteArray> SftpFramer::next() {
  if (buffered() < 4) return std::nullopt;
  const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + at_);
  if (length == 0 || length > quint32(sftp::kMaxPacket - 4))
    throw SftpProtocolError("SFTP packet of a length no server sends");
  if (buffered() < 4 + qsizetype(length)) return std::nullopt;
  QByteArray packet = buffer_.mid(at_ + 4, qsizetype(length));
  at_ += 4 + qsizetype(length);
  // Drop what was read once it is most of the buffer, so it neither grows nor moves much.
  if (at_ > 64 * 1024 && at_ * 2 > buffer_.size()) {
    buffer_.remove(0, at_);
    at_ = 0;
  }
  return packet;
}

// Unlike other replies, this packet has no request id: the version number follows the type
// directly.
SftpVersion parseVersion(const QByteArray& packet) {
  SftpReader reader(packet);
  if (reader.u8() != sftp::VERSION) throw SftpProtocolError("SFTP server did not answer with its version");
  SftpVersion version;
  version.version = reader.u32();
  while (reader.remaining() > 0) {
    QByteArray name = reader.string();
    QByteArray data = reader.string();
    version.extensions.append({std::move(name), std::move(data)});
  }
  return version;
}

bool isSoundEntryName(const QByteArray& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

SftpReply parseReply(QByteArray packet) {
  SftpReader reader(packet);
  SftpReply reply;
  reply.type = reader.u8();
  reply.id = reader.u32();
  switch (reply.type) {
    case sftp::STATUS:
      reply.status = reader.u32();
      // Servers of version 3 may leave out the message and language.
      if (reader.remaining() > 0) reply.message = QString::fromUtf8(reader.string());
      if (reader.remaining() > 0) reader.string();
      break;
    case sftp::HANDLE:
      reply.bytes = reader.string();
      if (reply.bytes.isEmpty()) throw SftpProtocolError("SFTP server answered with an empty handle");
      break;
    case sftp::DATA:
      if (reader.stringRunsToTheEnd()) {
        // The payload is nearly all of the packet: it keeps the packet's memory, whose start
        // Qt moves past the header instead of copying what follows.
        const qsizetype header = packet.size() - reader.remaining() + 4;
        reply.bytes = std::move(packet);
        reply.bytes.remove(0, header);
      } else {
        reply.bytes = reader.string();
      }
      break;
    case sftp::NAME: {
      const quint32 count = reader.u32();
      // Bounds the count before memory is reserved for it: with 100 bytes left, at most 8 records
      // are accepted.
      if (count > quint32(reader.remaining() / kMinNameRecord))
        throw SftpProtocolError("SFTP name list longer than its packet");
      reply.names.reserve(qsizetype(count));
      for (quint32 i = 0; i < count; ++i) {
        SftpName name;
        name.filename = reader.string();
        reader.string();  // the long name, meant for people
        name.attrs = reader.attrs();
        reply.names.append(std::move(name));
      }
      break;
    }
    case sftp::ATTRS:
      reply.attrs = reader.attrs();
      break;
    case sftp::EXTENDED_REPLY:
      reply.bytes = reader.rest();
      break;
    default:
      throw SftpProtocolError("SFTP reply of an unknown type " + std::to_string(reply.type));
  }
  return reply;
}

}  // namespace quorindal
