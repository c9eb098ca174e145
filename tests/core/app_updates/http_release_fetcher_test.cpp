/*
 * Checks the release lookup from the request sent to the answer read. Most cases run a real
 * HttpReleaseFetcher against a local fake server and compare either the ReleaseCheck or the
 * failure's code and message. The timeout case uses a server that never answers and a clock moved
 * by hand, so it needn't wait in real time. The last case skips the network and feeds
 * parseReleaseReply thousands of generated, partly damaged bodies.
 */
#include "core/app_updates/http_release_fetcher.h"

#include "support/fake_release_server.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorindal::test {
namespace {

// The version is both sent in the query and compared with the answer, so 1.0.30 in a reply counts
// as newer.
const AppBuildInfo kBuild{"1.0.29", 30, "linux", StoreChannel::direct};

class HttpReleaseFetcherTest : public ::testing::Test {
 protected:
  ReleaseCheck fetch() { return fetchFrom(server.apiBase()); }
  // The fetcher lives only in this call. That is enough because runTask returns the finished
  // result, so no fetch outlives it.
  ReleaseCheck fetchFrom(const QString& base) {
    HttpReleaseFetcher fetcher(http, base, Clock::system());
    return runTask(fetcher.fetch(kBuild));
  }
  // The code of the failure of a fetch.
  QString failure(const QString& base) {
    // Gives "code: message", or the code alone when the message is empty. An unexpected success
    // becomes "no failure", which matches none of the expected texts.
    try {
      fetchFrom(base);
    } catch (const ReleaseCheckException& error) {
      return error.code() + (error.message().isEmpty() ? "" : ": " + error.message());
    }
    return "no failure";
  }

  QNetworkAccessManager http;
  FakeReleaseServer server;
};

TEST_F(HttpReleaseFetcherTest, AsksForThisBuildAndReadsTheAnswer) {
  server.answer(200, R"({"latest": {"version": "1.0.30", "url": "https://quorindal.app/dl",
                                    "notes": {"en": "Faster", "fr": "Plus rapide"}},
                         "current": {"version": "1.0.29"}, "minimum_supported": "1.0.20"})");
  const ReleaseCheck check = fetch();

  ASSERT_EQ(server.requestCount(), 1);
  // The build number, 30, isn't part of the query.
  EXPECT_EQ(server.requests()[0].toString(), "platform=linux&channel=direct&version=1.0.29");
  EXPECT_EQ(server.lastAcceptHeader(), "application/json");
  ASSERT_TRUE(check.latest.has_value());
  EXPECT_EQ(check.latest->version, "1.0.30");
  EXPECT_EQ(check.latest->url, "https://quorindal.app/dl");
  EXPECT_EQ(check.latest->notesFor("fr"), "Plus rapide");
  EXPECT_EQ(check.current->version, "1.0.29");
  EXPECT_TRUE(check.updateAvailable);
  // The minimum, 1.0.20, is below the running 1.0.29, so the update is offered but not required.
  EXPECT_FALSE(check.required);
  EXPECT_EQ(HttpReleaseFetcher(http, "https://api.quorindal.app/v1", Clock::system()).requestUrl(kBuild).toString(),
            "https://api.quorindal.app/v1/app/releases?platform=linux&channel=direct&version=1.0.29");
}

TEST_F(HttpReleaseFetcherTest, FailuresCarryTheirCause) {
  // The status is judged before the body: "{}" is valid JSON, yet with 503 or 404 the status is
  // reported. Valid JSON that isn't an object is a "format" failure, while text that can't be
  // parsed, including bytes that aren't UTF-8, is "bad_json".
  const QList<std::pair<std::pair<int, QByteArray>, QString>> cases{
      {{503, "{}"}, "http_status: HTTP 503"},
      {{404, "{}"}, "http_status: HTTP 404"},
      {{200, "[1, 2]"}, "format: not an object"},
      {{200, "\"latest\""}, "format: not an object"},
      {{200, "{\"latest\": "}, "bad_json"},
      {{200, "{\"a\": \"\xff\xfe\"}"}, "bad_json"},
      {{200, ""}, "bad_json"},
  };
  for (const auto& [answer, expected] : cases) {
    server.answer(answer.first, answer.second);
    // Only the start is compared, which leaves room for a further message after the code.
    EXPECT_TRUE(failure(server.apiBase()).startsWith(expected)) << answer.second.toStdString();
  }
  // Spaces before a JSON value are allowed, so this body would parse. Its size, 12 bytes over the
  // limit, is the only ground for refusing it.
  server.answer(200, QByteArray(HttpReleaseFetcher::kMaxBodyBytes + 10, ' ') + "{}");
  EXPECT_EQ(failure(server.apiBase()), "too_large");
}

TEST_F(HttpReleaseFetcherTest, NoServerIsANetworkFailure) {
  // Listening and closing again gives a port number on which nothing answers any more.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  EXPECT_TRUE(failure(QStringLiteral("http://127.0.0.1:%1/v1").arg(port)).startsWith("network")) << port;
}

TEST_F(HttpReleaseFetcherTest, PlainHttpToAnotherComputerSendsNothing) {
  // Every plain http request of this client goes to our server, whatever its host.
  http.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", QUrl(server.apiBase()).port()));
  // Proves that a plain request to this host does arrive here. Without it, the unchanged count at
  // the end could also mean that the proxy setting had no effect.
  std::unique_ptr<QNetworkReply> probe(http.get(QNetworkRequest(QUrl("http://api.quorindal.app/v1/app/releases"))));
  ASSERT_TRUE(waitUntil([&] { return probe->isFinished(); }));
  ASSERT_EQ(server.requestCount(), 1) << "the proxy reaches the server";

  // A usable answer is ready, so a fetch that did go out would show up as "no failure".
  server.answerRelease("9.9.9", {}, "9.9.9");
  EXPECT_EQ(failure("http://api.quorindal.app/v1"), "insecure_base: http://api.quorindal.app/v1");
  EXPECT_EQ(failure("http://10.0.0.5:8000/v1"), "insecure_base: http://10.0.0.5:8000/v1");
  // Still only the probe: both addresses were refused before anything was sent.
  EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(HttpReleaseFetcherTest, GivesUpAfterFifteenSecondsWithoutAnAnswer) {
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  ManualClock clock;
  HttpReleaseFetcher fetcher(http, QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()), clock);
  // Shared with the coroutine, which keeps its own reference and can write the outcome whenever it
  // ends.
  auto outcome = std::make_shared<std::optional<QString>>();
  // The lambda object is gone after this statement while the coroutine is still suspended, so
  // captures would dangle. Parameters are kept in the coroutine's frame instead, and the fetcher
  // passed by reference outlives the wait.
  auto run = [](HttpReleaseFetcher& f, std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<void> {
    try {
      QCoro::Task<ReleaseCheck> fetching = f.fetch(kBuild);
      co_await std::move(fetching);
      *out = "answered";
    } catch (const ReleaseCheckException& error) {
      *out = error.code();
    }
  }(fetcher, outcome);
  // The clock may only be moved once the request is under way, or the advance wouldn't measure the
  // wait for an answer.
  ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> accepted(silent.nextPendingConnection());

  // 14.9 seconds must not end the fetch. The 0.2 seconds added next make 15.1 and cross the limit.
  clock.advance(std::chrono::milliseconds(14900));
  QCoreApplication::processEvents();
  EXPECT_FALSE(outcome->has_value());
  clock.advance(std::chrono::milliseconds(200));
  ASSERT_TRUE(waitUntil([&] { return outcome->has_value(); }));
  EXPECT_EQ(**outcome, "timeout");
  // The request given up on is aborted; its wait ends on the next turn of the loop.
  QCoreApplication::processEvents();
}

// A random JSON value made of the reply's own members and odd values, nested a few levels.
Json randomValue(QRandomGenerator& random, int depth) {
  static const char* const names[] = {"latest", "current",           "version",          "url",      "notes", "fr",
                                      "en",     "minimum_supported", "update_available", "required", "build"};
  static const char* const texts[] = {"1.0.30",       "1.0.29", "1.0.28-rc.1",  "v2", "https://q.app/d",
                                      "http://q.app", "",       "\u00e9t\u00e9"};
  // Beyond depth 3 only the four plain kinds are drawn, which ends the recursion. Arrays and
  // objects can therefore be nested at most four deep.
  switch (depth > 3 ? random.bounded(4) : random.bounded(6)) {
    case 0:
      return texts[random.bounded(int(std::size(texts)))];
    case 1:
      return random.bounded(2) == 0;
    case 2:
      return random.bounded(-5, 5);
    case 3:
      return nullptr;
    case 4: {
      Json array = Json::array();
      for (int i = random.bounded(3); i > 0; --i) array.push_back(randomValue(random, depth + 1));
      return array;
    }
    default: {
      Json object = Json::object();
      for (int i = random.bounded(5); i > 0; --i) {
        // A name drawn twice overwrites its earlier value, so an object may end up with fewer
        // members than were drawn.
        object[names[random.bounded(int(std::size(names)))]] = randomValue(random, depth + 1);
      }
      return object;
    }
  }
}

// Bounded random input: the reply reader either answers or fails with its own exception.
TEST(ReleaseReplyFuzz, AnyBodyGivesACheckOrAReleaseCheckFailure) {
  // The fixed seed gives the same bodies on every run, so a failing round can be repeated.
  QRandomGenerator random(15);
  int answered = 0;
  for (int round = 0; round < 3000; ++round) {
    QByteArray body = QByteArray::fromStdString(randomValue(random, 0).dump());
    // Some rounds damage the text: a byte replaced, or the end cut off.
    if (round % 3 == 1 && !body.isEmpty()) body[random.bounded(int(body.size()))] = char(random.bounded(256));
    // The + 1 makes every length possible, from an empty body to the uncut text.
    if (round % 3 == 2) body.truncate(random.bounded(int(body.size()) + 1));
    // Only ReleaseCheckException is caught, so any other exception from the reader fails the case.
    try {
      parseReleaseReply(body, "1.0.29");
      ++answered;
    } catch (const ReleaseCheckException&) {
    }
  }
  // Guards against a reader that passes by refusing everything: over 100 of the 3000 rounds must
  // give an answer.
  EXPECT_GT(answered, 100);
  // Nesting of 5000 levels must end in the reader's own exception, while four levels in an unknown
  // member, as below, do no harm.
  const QByteArray deep = R"({"latest": )" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
  EXPECT_THROW(parseReleaseReply(deep, "1.0.29"), ReleaseCheckException);
  const ReleaseCheck nested = parseReleaseReply(R"({"latest": {"version": "1.0.30", "x": [[[[1]]]]}})", "1.0.29");
  EXPECT_TRUE(nested.updateAvailable);
}

}  // namespace
}  // namespace quorindal::test
