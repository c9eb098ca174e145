// The SOCKS5 opening a dynamic forward reads from its clients, step by step.
#include "ssh/transport/socks5_request.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using Kind = Socks5Step::Kind;

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int value : values) out.append(char(value));
  return out;
}

struct GreetingCase {
  const char* name;
  QByteArray in;
  Kind kind;
  qsizetype length;
  std::optional<QByteArray> reply;
};

TEST(Socks5Greeting, ReadsOnlyAWholeGreetingThatOffersNoAuthentication) {
  const GreetingCase cases[] = {
      {"empty", {}, Kind::incomplete, 0, std::nullopt},
      {"version only", bytes({5}), Kind::incomplete, 0, std::nullopt},
      {"methods cut short", bytes({5, 2, 0}), Kind::incomplete, 0, std::nullopt},
      {"no authentication offered", bytes({5, 1, 0}), Kind::greeting, 3, std::nullopt},
      {"among others, request bytes after it", bytes({5, 2, 2, 0, 5, 1}), Kind::greeting, 4, std::nullopt},
      {"only a password offered", bytes({5, 1, 2}), Kind::refused, 0, bytes({5, 0xFF})},
      {"no method at all", bytes({5, 0}), Kind::refused, 0, bytes({5, 0xFF})},
      {"SOCKS4", bytes({4, 1, 0, 80}), Kind::refused, 0, std::nullopt},
  };
  for (const GreetingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Socks5Step step = parseSocks5Greeting(c.in);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.length, c.length);
    EXPECT_EQ(step.reply, c.reply);
  }
}

struct RequestCase {
  const char* name;
  QByteArray in;
  Kind kind;
  QString host;
  int port;
  qsizetype length;
  std::optional<char> replyCode;
};

TEST(Socks5Request, ReadsConnectRequestsToEachAddressTypeAndRefusesTheRest) {
  const RequestCase cases[] = {
      {"IPv4", bytes({5, 1, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}), Kind::connect, "127.0.0.1", 8080, 10, std::nullopt},
      {"IPv4 with early data", bytes({5, 1, 0, 1, 10, 1, 2, 3, 0, 22, 'h', 'i'}), Kind::connect, "10.1.2.3", 22, 10,
       std::nullopt},
      {"IPv4 cut short", bytes({5, 1, 0, 1, 127, 0, 0}), Kind::incomplete, "", 0, 0, std::nullopt},
      {"name", bytes({5, 1, 0, 3, 4, 'h', 'o', 's', 't', 0, 80}), Kind::connect, "host", 80, 11, std::nullopt},
      {"name without its port", bytes({5, 1, 0, 3, 4, 'h', 'o', 's', 't', 0}), Kind::incomplete, "", 0, 0,
       std::nullopt},
      {"empty name", bytes({5, 1, 0, 3, 0, 0, 80}), Kind::refused, "", 0, 0, char(1)},
      {"name with a NUL", bytes({5, 1, 0, 3, 3, 'a', 0, 'b', 0, 80}), Kind::refused, "", 0, 0, char(1)},
      {"name with a space", bytes({5, 1, 0, 3, 3, 'a', ' ', 'b', 0, 80}), Kind::refused, "", 0, 0, char(1)},
      {"IPv6", bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xBB}), Kind::connect,
       "0:0:0:0:0:0:0:1", 443, 22, std::nullopt},
      {"BIND", bytes({5, 2, 0, 1, 127, 0, 0, 1, 0, 80}), Kind::refused, "", 0, 0, char(7)},
      {"UDP ASSOCIATE", bytes({5, 3, 0, 1, 127, 0, 0, 1, 0, 80}), Kind::refused, "", 0, 0, char(7)},
      {"unknown address type", bytes({5, 1, 0, 9, 1, 2}), Kind::refused, "", 0, 0, char(8)},
      {"wrong version", bytes({4, 1, 0, 1, 127, 0, 0, 1, 0, 80}), Kind::refused, "", 0, 0, std::nullopt},
      {"header cut short", bytes({5, 1, 0}), Kind::incomplete, "", 0, 0, std::nullopt},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Socks5Step step = parseSocks5Request(c.in);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.host, c.host);
    EXPECT_EQ(step.port, c.port);
    EXPECT_EQ(step.length, c.length);
    if (c.replyCode) {
      ASSERT_TRUE(step.reply);
      EXPECT_EQ(*step.reply, socks5ConnectReply(*c.replyCode));
    } else {
      EXPECT_FALSE(step.reply);
    }
  }
}

// Random openings never read past their end, and a complete step never claims more bytes
// than it was given.
TEST(Socks5Request, RandomInputStaysWithinItsBytes) {
  QRandomGenerator random(1928);
  for (int round = 0; round < 20000; ++round) {
    QByteArray in(random.bounded(0, 300), Qt::Uninitialized);
    for (char& c : in) c = char(random.bounded(256));
    if (!in.isEmpty() && random.bounded(2)) in[0] = 5;
    if (in.size() > 3 && random.bounded(2)) in[3] = char(random.bounded(1, 5));
    for (const Socks5Step& step : {parseSocks5Greeting(in), parseSocks5Request(in)}) {
      EXPECT_LE(step.length, in.size());
      EXPECT_LE(step.length, kMaxSocks5Step);
      if (step.kind == Kind::connect) {
        EXPECT_FALSE(step.host.isEmpty());
      }
    }
  }
}

}  // namespace
}  // namespace quorindal
