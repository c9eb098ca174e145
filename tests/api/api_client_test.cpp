// The account server client: its address, how it reads answers and errors, and how it renews
// an expired session once for every caller.

#include "api/api_client.h"
#include "api/secure_account_state_store.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Covers the account server client from its base address to its session handling. The first two
// tests call withApiPrefix and decodeApiBody alone, with tables of inputs. The session tests run a
// real ApiClient against a fake server, with tokens in a store over a fake keychain and time on a
// manual clock. There, an expired access token leads to a refresh and a resend, and the tests
// check the server's request counts, the error the caller gets and the state left in the store.
TEST(ApiClientPrefixTest, TheApiPrefixIsAddedOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://api.example.com/", "https://api.example.com/v1"},
      {"https://api.example.com/v1", "https://api.example.com/v1"},
      {"https://api.example.com/v1/", "https://api.example.com/v1"},
      {"https://example.com/api", "https://example.com/api/v1"},
      {"https://example.com//", "https://example.com//v1"},
  };
  for (const auto& [base, expected] : cases) EXPECT_EQ(ApiClient::withApiPrefix(base), expected) << base;
}

TEST(ApiClientDecodeTest, AnswersAndErrorBodiesBecomeValuesOrCodes) {
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    QByteArray type = "application/json";
    std::optional<QByteArray> retryAfter;
    const char* code;  // empty: a success
    std::optional<QString> message;
    Json value = Json::object();
  };
  // Successful answers that are not objects are wrapped under "data", so [1,2] becomes
  // {"data":[1,2]}. An error without a usable code takes one from its status: 401, 413, 422 and
  // 429 have names of their own, while 400, 500 and 503 become http_ plus the number. The wait is
  // added only where the body was a JSON error, so the HTML 429 has no message despite its header.
  // The hundred nested brackets are well-formed JSON and are refused for their depth.
  const Case cases[] = {
      {"empty 204", 204, "", "", std::nullopt, "", std::nullopt, Json::object()},
      {"a list", 200, "[1,2]", "application/json", std::nullopt, "", std::nullopt, Json{{"data", {1, 2}}}},
      {"not json", 200, "<html>", "text/html", std::nullopt, "protocol", QString("invalid json")},
      {"too deep", 200, QByteArray(100, '[') + QByteArray(100, ']'), "application/json", std::nullopt, "protocol",
       QString("invalid json")},
      {"rate limited with a message", 429, R"({"error":{"code":"rate_limited","message":"slow down"}})",
       "application/json", "30", "rate_limited", QString("slow down (retry after 30s)")},
      {"rate limited without a message", 429, R"({"error":{"code":"rate_limited"}})", "application/json", "30",
       "rate_limited", QString("rate limited (retry after 30s)")},
      {"rate limited in html", 429, "<html>busy</html>", "text/html", "30", "rate_limited", std::nullopt},
      {"a message without a code", 400, R"({"error":{"message":"bad field"}})", "application/json", std::nullopt,
       "http_400", QString("bad field")},
      {"an error that is text", 500, R"({"error":"boom"})", "application/json", std::nullopt, "http_500", std::nullopt},
      {"a code that is a number", 422, R"({"error":{"code":7}})", "application/json", std::nullopt, "validation_failed",
       std::nullopt},
      {"413 without body", 413, "", "", std::nullopt, "payload_too_large", std::nullopt},
      {"401 without body", 401, "", "", std::nullopt, "invalid_credentials", std::nullopt},
      {"503 without body", 503, "", "", std::nullopt, "http_503", std::nullopt},
      {"latin-1 without a type", 200, "\"caf\xe9\"", "", std::nullopt, "", std::nullopt, Json{{"data", "caf\xc3\xa9"}}},
      {"bad utf-8", 200, "\"\xff\xfe\"", "application/json", std::nullopt, "protocol", QString("invalid json")},
  };
  for (const Case& c : cases) {
    ApiResponse response{c.status, c.body, c.type, c.retryAfter};
    try {
      const Json value = decodeApiBody(response);
      // Reached only when decoding succeeded, so a row that expects a code fails here; a row that
      // expects success but throws fails on the code in the handler.
      EXPECT_STREQ(c.code, "") << c.name;
      EXPECT_EQ(value, c.value) << c.name;
    } catch (const AccountException& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      // An exception without a message holds an empty string, which is turned into nullopt to
      // match the table.
      EXPECT_EQ(error.message().isEmpty() ? std::nullopt : std::optional<QString>(error.message()), c.message)
          << c.name;
    }
  }
}

// Gives each test a client with its own server, clock and keychain. Nobody is signed in until
// signedIn() is called, so a test can also start without a session.
class ApiClientSessionTest : public ::testing::Test {
 protected:
  ApiClientSessionTest() : store(keychain), api(server.baseUrl(), store, clock, QStringLiteral("fr")) {}

  // An account on the server and a session for it in the store.
  void signedIn() {
    // The order matters: the verification code exists only once the account is registered.
    runTask(api.post("/auth/register", placeholderRegistration("ada@example.com")));
    runTask(api.post("/auth/verify-email",
                     Json{{"email", "ada@example.com"}, {"code", server.codeFor("ada@example.com").toStdString()}}));
    const Json answer = runTask(
        api.post("/auth/login", Json{{"email", "ada@example.com"}, {"auth_key", "a2V5"}, {"device", {{"id", "d1"}}}}));
    // The login answer is written to the store by hand, since the client takes its bearer from
    // there.
    AccountState state;
    state.deviceId = "d1";
    state.email = "ada@example.com";
    state.emailVerified = true;
    state.accessToken = QString::fromStdString(answer["access_token"].get<std::string>());
    state.refreshToken = QString::fromStdString(answer["refresh_token"].get<std::string>());
    runTask(store.write(state));
    // Forgets the requests made while signing in, so that the tests count only their own.
    server.clearRequests();
  }

  // Reads through the store every time, so it shows what the client last wrote. It needs a stored
  // state: without one the optional is empty and must not be dereferenced.
  AccountState stored() { return *runTask(store.read()); }

  // The store refers to the keychain, and the client to the store and the clock, so they are
  // declared in this order: built before their users and destroyed after them.
  FakeAccountServer server;
  ManualClock clock;
  FakeKeychain keychain;
  SecureAccountStateStore store;
  ApiClient api;
};

TEST_F(ApiClientSessionTest, RequestsCarryTheHeadersAndTheStoredBearer) {
  signedIn();
  runTask(api.get("/account"));
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].authorization, "Bearer " + stored().accessToken->toUtf8());
  EXPECT_EQ(server.requests()[0].acceptLanguage, "fr");
}

TEST_F(ApiClientSessionTest, TwoRequestsMeetingAnExpiredTokenShareOneRenewal) {
  signedIn();
  const QString before = *stored().accessToken;
  server.expireAccessTokens();
  // Both tasks start here, before either is awaited, so both requests go out with the expired
  // token.
  QCoro::Task<Json> first = api.get("/account");
  QCoro::Task<Json> second = api.get("/account/devices");
  runTask(std::move(first));
  runTask(std::move(second));
  EXPECT_EQ(server.count("POST", "/auth/refresh"), 1);
  EXPECT_NE(*stored().accessToken, before);
  EXPECT_EQ(server.count("GET", "/account"), 2);  // sent, refused, sent again
  EXPECT_EQ(server.count("GET", "/account/devices"), 2);
}

TEST_F(ApiClientSessionTest, AReusedRefreshTokenEndsTheSession) {
  signedIn();
  int lost = 0;
  // The callback gets the reason the renewal was refused, while the caller of get() sees only
  // token_expired without a message.
  api.setOnSessionLost([&](AccountException error) -> QCoro::Task<void> {
    EXPECT_EQ(error.code(), "token_reused");
    ++lost;
    co_return;
  });
  server.failNext("POST", "/auth/refresh", 401, R"({"error":{"code":"token_reused"}})");
  server.expireAccessTokens();
  try {
    runTask(api.get("/account"));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "token_expired");
    EXPECT_TRUE(error.message().isEmpty());
  }
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(stored().accessToken);
  EXPECT_FALSE(stored().refreshToken);
  EXPECT_TRUE(stored().sessionLost);
  // The lost session is also written to the keychain, so it outlasts this store object.
  EXPECT_TRUE(keychain.entries().value("quorindal.account").contains("\"session_lost\":true"));
}

TEST_F(ApiClientSessionTest, ARenewalFailingOtherwiseKeepsTheTokens) {
  signedIn();
  const AccountState before = stored();
  server.failNext("POST", "/auth/refresh", 503, "");
  server.expireAccessTokens();
  try {
    runTask(api.get("/account"));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    // The caller gets the renewal's own failure here, not token_expired, because the session may
    // still be good.
    EXPECT_EQ(error.code(), "http_503");
  }
  // Compares the whole state, so a sessionLost flag set by mistake would show up too.
  EXPECT_EQ(stored(), before);
}

TEST_F(ApiClientSessionTest, WithoutASessionOrWithAnExplicitBearerNothingIsRenewed) {
  try {
    runTask(api.get("/account"));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "token_expired");
    EXPECT_EQ(error.message(), "not signed in");
  }
  // Without a stored session the call fails before anything is sent.
  EXPECT_TRUE(server.requests().isEmpty());

  signedIn();
  server.expireAccessTokens();
  try {
    // The token is passed explicitly, so its refusal goes straight to the caller, although the
    // store holds a refresh token that could renew it.
    runTask(api.post("/auth/logout", Json::object(), false, stored().accessToken));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "token_expired");
  }
  EXPECT_EQ(server.count("POST", "/auth/refresh"), 0);
}

TEST_F(ApiClientSessionTest, TransportFailuresAreNetworkFailures) {
  signedIn();
  // A single drop could be hidden by that resend, and the call would then succeed.
  server.dropNext("GET", "/account", 3);  // the HTTP client resends once on its own
  try {
    runTask(api.get("/account"));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "network");
  }

  // No answer within 20 s on the clock.
  server.hold("GET", "/account");
  QCoro::Task<Json> waiting = api.get("/account");
  // The clock may move only once the request has reached the server, so that the time passes while
  // the client is waiting for the answer.
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  try {
    // Each tick moves the manual clock by one second, so the limit is reached without waiting for
    // it in real time.
    runTaskTicking(
        std::move(waiting), [&] { clock.advance(1s); }, 100);
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "network");
    // A timeout shares the code of a dropped connection; only the message tells them apart.
    EXPECT_EQ(error.message(), "timeout");
  }
  server.releaseHeld();
}

}  // namespace
}  // namespace quorindal::test
