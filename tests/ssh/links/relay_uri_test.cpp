// The relay's addresses and tickets as read off the server.

#include "api/remote_relay_client.h"
#include "ssh/links/relay_web_socket.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(RelayUriTest, TheVerbIsAppendedAndTheQueryReplaced) {
  // A slash is added only where the path doesn't end in one: an empty path gives /listen, and /r//
  // stays as it is and gives /r//accept.
  const struct {
    const char* url;
    const char* verb;
    std::optional<QString> session;
    const char* expected;
  } cases[] = {
      {"wss://relay.example.com/", "dial", std::nullopt, "wss://relay.example.com/dial?t=a%2Bb%2F%3D%26c"},
      {"wss://relay.example.com", "listen", std::nullopt, "wss://relay.example.com/listen?t=a%2Bb%2F%3D%26c"},
      {"wss://relay.example.com/r//", "accept", QString("s 1&x"),
       "wss://relay.example.com/r//accept?t=a%2Bb%2F%3D%26c&s=s%201%26x"},
      {"wss://relay.example.com/r?old=1&t=x", "dial", std::nullopt, "wss://relay.example.com/r/dial?t=a%2Bb%2F%3D%26c"},
  };
  for (const auto& c : cases) {
    // The ticket is made of characters that mean something in a query. Left bare, the & would end
    // the value after "a+b/=", so it must come out as %26.
    const RelayTicket ticket{"a+b/=&c", QString::fromLatin1(c.url), {}};
    EXPECT_EQ(relayUri(ticket, c.verb, c.session).toString(QUrl::FullyEncoded), c.expected) << c.url;
  }
}

TEST(RelayTicketTest, TicketsReadTheirFieldsAndGetThirtySecondsWithoutAnExpiry) {
  // The time is fixed at 09:00, which makes the fallback expiry exactly 09:00:30.
  const QDateTime now(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
  const RelayTicket full = relayTicketOf(
      Json{{"ticket", "tk"}, {"url", "wss://r/"}, {"expires_at", "2026-03-01T09:05:00Z"}, {"session", "x"}}, now);
  EXPECT_EQ(full.ticket, "tk");
  EXPECT_EQ(full.url, "wss://r/");
  EXPECT_EQ(full.expiresAt, QDateTime(QDate(2026, 3, 1), QTime(9, 5), Qt::UTC));
  EXPECT_EQ(relayTicketOf(Json{{"ticket", 1234}}, now).ticket, "1234");  // taken as text
  // An expiry that is missing, unreadable or not a string is no error; each case gets the same 30
  // s.
  for (const Json& answer : {Json{{"ticket", "tk"}}, Json{{"ticket", "tk"}, {"expires_at", "soon"}},
                             Json{{"ticket", "tk"}, {"expires_at", 7}}}) {
    EXPECT_EQ(relayTicketOf(answer, now).expiresAt, now.addSecs(30)) << answer.dump();
  }
  // Only both ends of the text are compared, so the format of the expiry between them stays open.
  const QString text = toString(full);
  EXPECT_TRUE(text.startsWith("RelayTicket(url: wss://r/, expiresAt: ")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(", ticket: redacted)"));
}

}  // namespace
}  // namespace quorindal::test
