#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorindal {

// One step of a SOCKS5 client's opening (RFC 1928, no authentication, CONNECT only), read
// from the start of what the client sent so far.
struct Socks5Step {
  enum class Kind {
    incomplete,  // more bytes are needed
    greeting,    // a greeting offering "no authentication": answer {5, 0}, then read the request
    connect,     // a CONNECT request to `host`:`port`
    refused,     // answer `reply` when set, then drop the client
  };
  Kind kind = Kind::incomplete;
  qsizetype length = 0;  // bytes of the input this step used (greeting, connect)
  QString host;
  int port = 0;
  std::optional<QByteArray> reply;
};

// The longest opening a client may send before its step is complete.
inline constexpr qsizetype kMaxSocks5Step = 4 + 1 + 255 + 2;

Socks5Step parseSocks5Greeting(const QByteArray& in);
Socks5Step parseSocks5Request(const QByteArray& in);

// The answer to a CONNECT request: granted, or refused with a SOCKS reply code.
QByteArray socks5ConnectReply(char code);

}  // namespace quorindal
