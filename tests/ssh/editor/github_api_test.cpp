// The GitHub client against a fake GitHub on 127.0.0.1 over a real HTTP client: the headers it
// sends, how each answer becomes a failure kind, paging, and what it reads from the answers.
#include "ssh/editor/github_api.h"

#include "git_clone_printer.h"
#include "support/fake_github_server.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class GithubApiTest : public ::testing::Test {
 protected:
  // The failure a call ends with, as its text form.
  template <class T>
  QString failureOf(QCoro::Task<T> task) {
    try {
      runTask(std::move(task), 30s);
    } catch (const GithubException& error) {
      return error.toString();
    }
    return QStringLiteral("no failure");
  }

  FakeGithubServer server;
  QNetworkAccessManager http;
  GithubApi api{http, Clock::system(), {server.apiAddress(), server.webAddress()}};
  QString token = server.token();
};

TEST_F(GithubApiTest, SendsExactlyTheFourHeadersAndTheQueriesOfEachCall) {
  const GithubUser user = runTask(api.viewer(token));
  EXPECT_EQ(user, (GithubUser{"octo", QStringLiteral("Octo Cat"), QStringLiteral("https://avatars.example/octo")}));
  runTask(api.repositories(token));
  EXPECT_EQ(runTask(api.branches(token, "octo/demo", "main")), (QStringList{"main", "dev", "feature"}));

  ASSERT_EQ(server.apiRequests().size(), 3);
  for (const FakeGithubServer::Request& request : server.apiRequests()) {
    SCOPED_TRACE(request.path.toStdString());
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(request.header("Accept"), "application/vnd.github+json");
    EXPECT_EQ(request.header("X-GitHub-Api-Version"), "2022-11-28");
    EXPECT_EQ(request.header("User-Agent"), "Quorindal");
  }
  EXPECT_EQ(server.apiRequests()[0].path, "/user");
  EXPECT_TRUE(server.apiRequests()[0].query.isEmpty());
  EXPECT_EQ(server.apiRequests()[1].path, "/user/repos");
  EXPECT_EQ(server.apiRequests()[1].query.toString(),
            "per_page=100&page=1&sort=pushed&affiliation=owner,collaborator,organization_member");
  EXPECT_EQ(server.apiRequests()[2].path, "/repos/octo/demo/branches");
  EXPECT_EQ(server.apiRequests()[2].query.toString(), "per_page=100");
}

TEST_F(GithubApiTest, EachRefusalBecomesItsKindWithTheStatusAsMessage) {
  struct Case {
    int status;
    std::optional<QByteArray> rateLimitRemaining;
    const char* expected;
  };
  const Case cases[] = {
      {401, std::nullopt, "GithubException(invalidToken, HTTP 401)"},
      {403, std::nullopt, "GithubException(forbidden, HTTP 403)"},
      {403, QByteArray("12"), "GithubException(forbidden, HTTP 403)"},
      {403, QByteArray("0"), "GithubException(rateLimited, HTTP 403)"},
      {429, std::nullopt, "GithubException(rateLimited, HTTP 429)"},
      {429, QByteArray("7"), "GithubException(rateLimited, HTTP 429)"},
      {404, std::nullopt, "GithubException(notFound, HTTP 404)"},
      {201, std::nullopt, "GithubException(unexpected, HTTP 201)"},
      {204, std::nullopt, "GithubException(unexpected, HTTP 204)"},
      {500, std::nullopt, "GithubException(unexpected, HTTP 500)"},
      // A redirect is not followed: it would carry the token elsewhere.
      {302, std::nullopt, "GithubException(unexpected, HTTP 302)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server.answerApi(c.status, R"({"login":"octo"})", c.rateLimitRemaining);
    EXPECT_EQ(failureOf(api.viewer(token)), c.expected);
  }
  server.clearApiAnswer();
  EXPECT_EQ(failureOf(api.viewer(QStringLiteral("ghp_wrong"))), "GithubException(invalidToken, HTTP 401)");
}

TEST_F(GithubApiTest, ABodyThatIsNotBoundedJsonIsInvalidJsonAndAnUnexpectedShapeSaysWhy) {
  struct Case {
    QByteArray body;
    const char* viewer;
    const char* repositories;
  };
  const QByteArray deep = QByteArray(40, '[') + QByteArray(40, ']');
  const Case cases[] = {
      {"<html>rate limit</html>", "GithubException(unexpected, invalid json)",
       "GithubException(unexpected, invalid json)"},
      {"{\"login\":\"o\xff\"}", "GithubException(unexpected, invalid json)",
       "GithubException(unexpected, invalid json)"},
      {deep, "GithubException(unexpected, invalid json)", "GithubException(unexpected, invalid json)"},
      {"[]", "GithubException(unexpected, no login)", "no failure"},
      {R"({"login":7})", "GithubException(unexpected, no login)", "GithubException(unexpected, not a list)"},
      {"\"text\"", "GithubException(unexpected, no login)", "GithubException(unexpected, not a list)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    server.answerApi(200, c.body);
    EXPECT_EQ(failureOf(api.viewer(token)), c.viewer);
    EXPECT_EQ(failureOf(api.repositories(token)), c.repositories);
  }
  server.answerApi(200, R"({"login":"octo","name":"","avatar_url":null})");
  EXPECT_EQ(runTask(api.viewer(token)), (GithubUser{"octo", std::nullopt, std::nullopt}));
}

TEST_F(GithubApiTest, PagesOfAHundredUntilAShortPageOrFiveHundredRepositories) {
  struct Case {
    int repos;
    int requests;
    int listed;
  };
  const Case cases[] = {{0, 1, 0}, {99, 1, 99}, {100, 2, 100}, {250, 3, 250}, {1000, 5, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repos);
    FakeGithubServer own;
    own.setRepoCount(c.repos);
    GithubApi client{http, Clock::system(), {own.apiAddress(), own.webAddress()}};
    const QList<GithubRepo> repos = runTask(client.repositories(own.token()), 30s);
    EXPECT_EQ(own.apiRequests().size(), c.requests);
    ASSERT_EQ(repos.size(), c.listed);
    for (int i = 0; i < repos.size(); ++i) {
      ASSERT_EQ(repos[i].name, QStringLiteral("repo-%1").arg(i));  // the service's order
    }
    for (int page = 1; page <= own.apiRequests().size(); ++page) {
      EXPECT_EQ(own.apiRequests()[page - 1].query.queryItemValue("page"), QString::number(page));
    }
  }
}

TEST_F(GithubApiTest, RepositoryRecordsTakeTheirDefaultsAndSkipElementsWithoutTheNeededFields) {
  server.answerApi(200, R"([
    {"full_name":"a/one","name":"one","clone_url":"https://github.com/a/one.git","owner":{"login":"A"},
     "default_branch":"trunk","private":true,"description":"first"},
    {"full_name":"b/two","name":"two","clone_url":"https://github.com/b/two.git","private":"true",
     "owner":{"id":1},"description":null,"default_branch":7},
    {"full_name":"three","name":"three","clone_url":"https://github.com/three.git","owner":"c"},
    {"full_name":"d/four","name":"four"},
    {"full_name":"e/five","name":5,"clone_url":"x"},
    "six", 7, null, []
  ])");
  const QList<GithubRepo> repos = runTask(api.repositories(token));
  ASSERT_EQ(repos.size(), 3);
  EXPECT_EQ(repos[0], (GithubRepo{"a/one", "one", "A", "https://github.com/a/one.git", "trunk", true, "first"}));
  EXPECT_EQ(repos[1], (GithubRepo{"b/two", "two", "b", "https://github.com/b/two.git", "main", false, std::nullopt}));
  EXPECT_EQ(repos[2], (GithubRepo{"three", "three", "three", "https://github.com/three.git", "main", false, {}}));
  EXPECT_EQ(server.apiRequests().size(), 1);  // nine elements: a short page
}

TEST_F(GithubApiTest, BranchesPutTheDefaultFirstOnlyWhenItIsThere) {
  struct Case {
    QByteArray body;
    const char* defaultBranch;
    QStringList expected;
  };
  const Case cases[] = {
      {R"([{"name":"dev"},{"name":"main"},{"name":"x"},{"name":"main"}])", "main", {"main", "dev", "x", "main"}},
      {R"([{"name":"dev"},{"name":"x"}])", "main", {"dev", "x"}},
      {R"([{"name":"dev"},{"id":1},"main",{"name":3},{"name":"y"}])", "y", {"y", "dev"}},
      {"[]", "main", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    server.setBranchesJson(c.body);
    EXPECT_EQ(runTask(api.branches(token, "octo/demo", c.defaultBranch)), c.expected);
  }
  server.setBranchesJson(R"({"message":"x"})");
  EXPECT_EQ(failureOf(api.branches(token, "octo/demo", "main")), "GithubException(unexpected, not a list)");
}

TEST_F(GithubApiTest, NoAnswerIsANetworkFailureNamingOnlyTheErrorsType) {
  {  // a port where nobody listens
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    GithubApi client{http, Clock::system(), {QStringLiteral("http://127.0.0.1:%1").arg(port), server.webAddress()}};
    EXPECT_EQ(failureOf(client.viewer(token)), "GithubException(network, ConnectionRefusedError)");
  }
  {  // a server that takes the request and never answers: 20 s on the client's clock
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ManualClock clock;
    GithubApi client{
        http, clock, {QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), server.webAddress()}};
    QCoro::Task<GithubUser> asking = client.viewer(token);
    bool failed = false;
    QString message;
    // The lambda outlives its coroutine, whose captures live in it.
    auto watchingBody = [&]() -> QCoro::Task<void> {
      try {
        co_await std::move(asking);
      } catch (const GithubException& error) {
        message = error.toString();
      }
      failed = true;
    };
    QCoro::Task<void> watching = watchingBody();
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections() || silent.findChildren<QTcpSocket*>().size(); }));
    clock.advance(19s);
    waitUntil([] { return false; }, 100ms);
    EXPECT_FALSE(failed);
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_EQ(message, "GithubException(network, TimeoutException)");
  }
}

TEST(GithubAddressesTest, ATokenGoesOnlyOverHttpsOrToThisComputer) {
  struct Case {
    const char* address;
    bool safe;
  };
  const Case cases[] = {
      {"https://api.github.com", true},
      {"https://ghe.example.com/api/v3", true},
      {"http://127.0.0.1:8080", true},
      {"http://localhost/", true},
      {"http://[::1]:9", true},
      {"http://api.github.com", false},
      {"ftp://github.com", false},
      {"https://", false},
      {"", false},
      {" https://github.com", false},
      {"https://github.com/?x=1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(isTokenSafeAddress(QString::fromLatin1(c.address)), c.safe);
  }
  EXPECT_EQ(chooseGithubAddresses("http://evil.example", "http://evil.example/"), GithubAddresses{});
  EXPECT_EQ(chooseGithubAddresses("http://127.0.0.1:5", "http://127.0.0.1:5"),
            (GithubAddresses{"http://127.0.0.1:5", "http://127.0.0.1:5/"}));
  QNetworkAccessManager http;
  const GithubApi api{http, Clock::system(), {"http://api.example", "http://web.example/"}};
  EXPECT_EQ(api.addresses(), GithubAddresses{});
  EXPECT_EQ(api.newTokenUrl().toString(), "https://github.com/settings/tokens/new?scopes=repo&description=Quorindal");
  EXPECT_EQ(GithubAddresses{}.webHost(), "github.com");
}

}  // namespace
}  // namespace quorindal::test
