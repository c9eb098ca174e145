/*
 * Reads a SOCKS5 client's opening from the bytes gathered so far and keeps nothing between calls.
 * A default step asks for more input, so the caller tries again with the same bytes and whatever
 * has followed them. The greeting comes first; its length must be dropped from the input before
 * the request is parsed, since each parser expects a version byte at the start. A client that
 * sends another version is refused without a reply, as it would not understand one.
 */
#include "ssh/transport/socks5_request.h"

#include <QStringList>
#include <QtEndian>

namespace quorindal {
namespace {

constexpr char kVersion = 5;
constexpr char kNoAuthentication = 0;
constexpr char kNoAcceptableMethod = char(0xFF);
constexpr char kSocksConnect = 1;
constexpr char kGeneralFailure = 1;
constexpr char kCommandNotSupported = 7;
constexpr char kAddressTypeNotSupported = 8;

Socks5Step refused(std::optional<QByteArray> reply = std::nullopt) {
  Socks5Step step;
  step.kind = Socks5Step::Kind::refused;
  step.reply = std::move(reply);
  return step;
}

// A name the host could be asked to reach: printable, without spaces or NULs, which would
// cut it short or change it on its way through C strings.
bool isPlainName(const QByteArray& name) {
  if (name.isEmpty()) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

QByteArray socks5ConnectReply(char code) {
  // The length is given because the literal holds NULs: read as a C string it would end after one
  // byte.
  QByteArray reply("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
  reply[1] = code;
  return reply;
}

Socks5Step parseSocks5Greeting(const QByteArray& in) {
  if (in.isEmpty()) return {};
  if (in[0] != kVersion) return refused();
  if (in.size() < 2) return {};
  // The cast keeps counts above 127 from turning negative where char is signed.
  const int methods = static_cast<unsigned char>(in[1]);
  if (in.size() < 2 + methods) return {};
  if (!in.mid(2, methods).contains(kNoAuthentication))
    return refused(QByteArray(1, kVersion).append(kNoAcceptableMethod));
  Socks5Step step;
  step.kind = Socks5Step::Kind::greeting;
  step.length = 2 + methods;
  return step;
}

Socks5Step parseSocks5Request(const QByteArray& in) {
  if (in.isEmpty()) return {};
  if (in[0] != kVersion) return refused();
  if (in.size() < 4) return {};
  QString host;
  qsizetype portAt = 0;
  switch (in[3]) {
    case 1:
      if (in.size() < 10) return {};
      host = QStringLiteral("%1.%2.%3.%4")
                 .arg(static_cast<unsigned char>(in[4]))
                 .arg(static_cast<unsigned char>(in[5]))
                 .arg(static_cast<unsigned char>(in[6]))
                 .arg(static_cast<unsigned char>(in[7]));
      portAt = 8;
      break;
    case 3: {
      if (in.size() < 5) return {};
      const int length = static_cast<unsigned char>(in[4]);
      // A name of 11 bytes needs 18 in all: five before it, the name, then the port at offset 16.
      if (in.size() < 5 + length + 2) return {};
      const QByteArray name = in.mid(5, length);
      if (!isPlainName(name)) return refused(socks5ConnectReply(kGeneralFailure));
      host = QString::fromLatin1(name);
      portAt = 5 + length;
      break;
    }
    case 4: {
      if (in.size() < 22) return {};
      QStringList groups;
      for (int i = 0; i < 8; ++i) groups << QString::number(qFromBigEndian<quint16>(in.constData() + 4 + 2 * i), 16);
      host = groups.join(':');
      portAt = 20;
      break;
    }
    default:
      return refused(socks5ConnectReply(kAddressTypeNotSupported));
  }
  // Checked after the address, so an unsupported command is answered only once the whole request
  // has arrived.
  if (in[1] != kSocksConnect) return refused(socks5ConnectReply(kCommandNotSupported));
  Socks5Step step;
  step.kind = Socks5Step::Kind::connect;
  step.host = host;
  // The port is in network order: bytes 0x01 0xBB give 443.
  step.port = qFromBigEndian<quint16>(in.constData() + portAt);
  step.length = portAt + 2;
  return step;
}

}  // namespace quorindal
