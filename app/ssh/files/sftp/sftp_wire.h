#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace quorindal {

// The SFTP version 3 wire format: packet types, file attributes, and the reading and writing
// of packets. What the server sends is outside input: every length is checked against what
// is left of its packet, and packets are bounded.
namespace sftp {

enum Type : quint8 {
  INIT = 1,
  VERSION = 2,
  OPEN = 3,
  CLOSE = 4,
  READ = 5,
  WRITE = 6,
  LSTAT = 7,
  FSTAT = 8,
  SETSTAT = 9,
  FSETSTAT = 10,
  OPENDIR = 11,
  READDIR = 12,
  REMOVE = 13,
  MKDIR = 14,
  RMDIR = 15,
  REALPATH = 16,
  STAT = 17,
  RENAME = 18,
  READLINK = 19,
  SYMLINK = 20,
  STATUS = 101,
  HANDLE = 102,
  DATA = 103,
  NAME = 104,
  ATTRS = 105,
  EXTENDED = 200,
  EXTENDED_REPLY = 201,
};

enum Status : quint32 {
  OK = 0,
  END_OF_FILE = 1,
  NO_SUCH_FILE = 2,
  PERMISSION_DENIED = 3,
  FAILURE = 4,
  BAD_MESSAGE = 5,
  OP_UNSUPPORTED = 8,
};

enum OpenFlags : quint32 {
  READ_FLAG = 0x1,
  WRITE_FLAG = 0x2,
  CREATE_FLAG = 0x8,
  TRUNCATE_FLAG = 0x10,
  EXCLUSIVE_FLAG = 0x20,
};

// A packet (length, type and all) is at most this long: the largest any server sends, with
// room for a read of 256 KiB and its header.
constexpr qsizetype kMaxPacket = 256 * 1024 + 1024;
constexpr quint32 kVersion = 3;

}  // namespace sftp

// The server broke the protocol; the channel cannot be trusted any more.
class SftpProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SftpAttrs {
  std::optional<quint64> size;
  std::optional<quint32> uid;
  std::optional<quint32> gid;
  std::optional<quint32> permissions;  // file type bits included
  std::optional<quint32> atime;
  std::optional<quint32> mtime;
  bool operator==(const SftpAttrs&) const = default;
};

struct SftpName {
  QByteArray filename;
  SftpAttrs attrs;
};

// One reply of the server, by its type.
struct SftpReply {
  quint8 type = 0;
  quint32 id = 0;
  quint32 status = 0;     // STATUS
  QString message;        // STATUS
  QByteArray bytes;       // HANDLE: the handle; DATA: the data; EXTENDED_REPLY: the rest
  QList<SftpName> names;  // NAME
  SftpAttrs attrs;        // ATTRS
};

// The server's VERSION: its version and extensions (name, data).
struct SftpVersion {
  quint32 version = 0;
  QList<std::pair<QByteArray, QByteArray>> extensions;
  bool has(const QByteArray& name) const;
};

// Builds one packet: the type, the request id (unless INIT) and the fields in order.
class SftpWriter {
 public:
  SftpWriter() = default;  // fields only, for a request whose type and id come later
  explicit SftpWriter(quint8 type);
  SftpWriter& id(quint32 id) { return u32(id); }
  SftpWriter& u8(quint8 value);
  SftpWriter& u32(quint32 value);
  SftpWriter& u64(quint64 value);
  SftpWriter& string(const QByteArray& value);
  SftpWriter& string(const QString& value) { return string(value.toUtf8()); }
  SftpWriter& attrs(const SftpAttrs& value);
  // The fields written so far, without a length.
  const QByteArray& fields() const { return body_; }
  // The packet with its length in front.
  QByteArray packet() const;

 private:
  QByteArray body_;
};

// Reads the fields of one packet; throws SftpProtocolError past its end.
class SftpReader {
 public:
  explicit SftpReader(const QByteArray& packet) : packet_(packet) {}
  quint8 u8();
  quint32 u32();
  quint64 u64();
  QByteArray string();
  // Whether the next string ends exactly where the packet does.
  bool stringRunsToTheEnd() const;
  SftpAttrs attrs();
  qsizetype remaining() const { return packet_.size() - at_; }
  QByteArray rest();

 private:
  void need(qsizetype bytes) const;
  const QByteArray& packet_;
  qsizetype at_ = 0;
};

// Cuts the server's byte stream into packets (without their length field).
class SftpFramer {
 public:
  void append(const char* data, size_t length) { buffer_.append(data, qsizetype(length)); }
  // The next whole packet, if one has come; SftpProtocolError for a packet too long or empty.
  std::optional<QByteArray> next();
  qsizetype buffered() const { return buffer_.size() - at_; }

 private:
  QByteArray buffer_;
  qsizetype at_ = 0;
};

// A reply packet (without its length) read into its parts. An empty handle is refused: no
// request could name it again.
SftpReply parseReply(QByteArray packet);
// Whether a name a server listed in a folder names one entry of it: not empty, not "." or
// "..", without "/" or NUL. Anything else would lead the client out of the folder or back
// into it.
bool isSoundEntryName(const QByteArray& name);
SftpVersion parseVersion(const QByteArray& packet);

}  // namespace quorindal
