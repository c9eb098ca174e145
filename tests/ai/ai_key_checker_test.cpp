// The key check against fake providers on 127.0.0.1: the status decides, the key travels in the
// provider's own header only, and silence or a closed port reads as unreachable.

#include "ai/ai_key_checker.h"

#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Answers every request with the status set for it, and keeps what it was sent.
class FakeProvider {
 public:
  FakeProvider() {
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
      path = request.url().path() + (request.url().hasQuery() ? "?" + request.url().query() : QString());
      headers.clear();
      for (const auto& [name, value] : request.headers()) headers.insert(name.toLower(), value);
      responder.write(QByteArray("{}"), "application/json", QHttpServerResponder::StatusCode(status));
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

  int status = 200;
  QString path;
  QMap<QByteArray, QByteArray> headers;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

TEST(AiKeyCheckerTest, TheStatusDecidesAndTheKeyGoesInTheProvidersHeader) {
  FakeProvider provider;
  ManualClock clock;
  AiKeyChecker checker(clock, [&](AiProvider) { return provider.address(); });
  const std::pair<int, AiKeyCheck> statuses[] = {{200, AiKeyCheck::valid},   {401, AiKeyCheck::invalid},
                                                 {403, AiKeyCheck::invalid}, {429, AiKeyCheck::unknown},
                                                 {500, AiKeyCheck::unknown}, {302, AiKeyCheck::unknown}};
  for (const auto& [status, outcome] : statuses) {
    provider.status = status;
    EXPECT_EQ(runTask(checker.check(AiProvider::openai, "sk-test")), outcome) << status;
  }
  provider.status = 200;
  struct Case {
    AiProvider provider;
    const char* path;
    QMap<QByteArray, QByteArray> headers;
  };
  const Case cases[] = {
      {AiProvider::anthropic, "/v1/models?limit=1", {{"x-api-key", "k1"}, {"anthropic-version", "2023-06-01"}}},
      {AiProvider::openai, "/v1/models", {{"authorization", "Bearer k1"}}},
      {AiProvider::gemini, "/v1beta/models?pageSize=1", {{"x-goog-api-key", "k1"}}},
      {AiProvider::zai,
       "/api/anthropic/v1/models",
       {{"x-api-key", "k1"}, {"authorization", "Bearer k1"}, {"anthropic-version", "2023-06-01"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runTask(checker.check(c.provider, "k1")), AiKeyCheck::valid);
    EXPECT_EQ(provider.path, c.path);
    EXPECT_EQ(provider.headers.value("user-agent"), "Quorindal");
    int carrying = 0;
    for (auto it = provider.headers.cbegin(); it != provider.headers.cend(); ++it) {
      if (it.value().contains("k1")) {
        ++carrying;
        EXPECT_EQ(c.headers.value(it.key()), it.value()) << it.key().toStdString();
      }
    }
    for (auto it = c.headers.cbegin(); it != c.headers.cend(); ++it)
      EXPECT_EQ(provider.headers.value(it.key()), it.value());
    EXPECT_EQ(carrying, int(std::count_if(c.headers.cbegin(), c.headers.cend(),
                                          [](const QByteArray& v) { return v.contains("k1"); })));
  }
}

TEST(AiKeyCheckerTest, SilenceForFifteenSecondsOrAClosedPortIsUnreachable) {
  QTcpServer silent;  // takes the connection and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  QList<QTcpSocket*> held;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
  ManualClock clock;
  AiKeyChecker checker(clock,
                       [&](AiProvider) { return QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()); });
  QCoro::Task<AiKeyCheck> checking = checker.check(AiProvider::anthropic, "k");
  ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); }));
  clock.advance(14s);
  clock.advance(1s);
  EXPECT_EQ(runTask(std::move(checking)), AiKeyCheck::unreachable);

  const quint16 closed = silent.serverPort();
  silent.close();
  for (QTcpSocket* socket : held) socket->abort();
  AiKeyChecker refused(clock, [&](AiProvider) { return QStringLiteral("http://127.0.0.1:%1").arg(closed); });
  EXPECT_EQ(runTask(refused.check(AiProvider::gemini, "k")), AiKeyCheck::unreachable);
}

}  // namespace
}  // namespace quorindal::test
