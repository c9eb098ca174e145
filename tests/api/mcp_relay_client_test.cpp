// The MCP connector's calls to the account server: how the answers are read when fields are
// missing or of another kind, the body of an answer, and the routes over real HTTP.

#include "api/mcp_relay_client.h"
#include "api/api_client.h"
#include "api/secure_account_state_store.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Readings take the current time as an argument, so a fixed moment lets fallback dates be compared
// exactly, without a tolerance.
const QDateTime kNow = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);

TEST(McpRelayClientReadingTest, PollAnswersOfAnyShapeGiveRequestsAndAWait) {
  struct Case {
    const char* answer;
    qsizetype requests;
    std::chrono::seconds pollAfter;
  };
  // A wait that is missing, zero, negative or fractional becomes 30 seconds, while 600 is kept as
  // sent. In the list, entries that aren't objects are dropped but an empty object still counts:
  // [1,"a",{}] gives one request.
  const Case cases[] = {
      {R"({"requests":"x"})", 0, std::chrono::seconds(30)},
      {R"({})", 0, std::chrono::seconds(30)},
      {R"({"requests":[],"poll_after":0})", 0, std::chrono::seconds(30)},
      {R"({"requests":[1,"a",{}],"poll_after":2.5})", 1, std::chrono::seconds(30)},
      {R"({"poll_after":600})", 0, std::chrono::seconds(600)},
      {R"({"poll_after":-4})", 0, std::chrono::seconds(30)},
  };
  for (const Case& c : cases) {
    const McpRelayPoll poll = mcpPollFromJson(Json::parse(c.answer), kNow);
    EXPECT_EQ(poll.requests.size(), c.requests) << c.answer;
    EXPECT_EQ(poll.pollAfter, c.pollAfter) << c.answer;
  }

  // The first request has members of the wrong kind, the second is complete, and the third has a
  // date that can't be read. None of the three is dropped for its faults.
  const McpRelayPoll poll = mcpPollFromJson(Json::parse(R"({"requests":[
        {"id":42,"tool":"list_hosts","arguments":[1],"client_name":7,"grant_id":9},
        {"id":"r2","tool":"run_command","arguments":{"host":"db"},"client_name":"Claude Desktop",
         "grant_id":"g1","expires_at":"2026-03-01T10:01:10Z"},
        {"id":"r3","tool":"list_hosts","expires_at":"soon"}]})"),
                                            kNow);
  ASSERT_EQ(poll.requests.size(), 3);
  const McpRelayRequest& first = poll.requests[0];
  // A numeric id is turned into text, so the request can still be answered under it.
  EXPECT_EQ(first.id, "42");
  EXPECT_EQ(first.arguments, Json::object());
  EXPECT_EQ(first.clientName, "Claude");
  // Unlike the id, a numeric grant id isn't converted: it reads as no grant at all.
  EXPECT_EQ(first.grantId, std::nullopt);
  // Without an expiry in the answer, a request lasts 20 seconds from the time of reading.
  EXPECT_EQ(first.expiresAt, kNow.addSecs(20));
  const McpRelayRequest& second = poll.requests[1];
  EXPECT_EQ(second.arguments, Json({{"host", "db"}}));
  EXPECT_EQ(second.clientName, "Claude Desktop");
  EXPECT_EQ(second.grantId, "g1");
  // 10:01:10 is 70 seconds after kNow, so a readable expiry replaces the 20 second fallback even
  // when it is later.
  EXPECT_EQ(second.expiresAt, kNow.addSecs(70));
  // "soon" is treated like a missing expiry, not like one already past.
  EXPECT_EQ(poll.requests[2].expiresAt, kNow.addSecs(20));
}

TEST(McpRelayClientReadingTest, GrantsAuthorizationsAndAnswerBodies) {
  // The bare "x" between the two objects is skipped, so three entries give two grants.
  const QList<McpGrantInfo> grants = mcpGrantsFromJson(Json::parse(R"({"grants":[{"id":5,"created_at":"yesterday"},"x",
        {"id":"g2","client_name":"Claude","approved_on":"laptop","created_at":"2026-02-01T00:00:00Z",
         "last_used_at":"2026-02-02T00:00:00Z"}]})"),
                                                       kNow);
  ASSERT_EQ(grants.size(), 2);
  EXPECT_EQ(grants[0].id, "5");
  EXPECT_EQ(grants[0].clientName, "Claude");
  EXPECT_EQ(grants[0].approvedOn, std::nullopt);
  EXPECT_EQ(grants[0].createdAt, kNow);
  EXPECT_EQ(grants[0].lastUsedAt, std::nullopt);
  EXPECT_EQ(grants[1].approvedOn, "laptop");
  EXPECT_EQ(grants[1].lastUsedAt, QDateTime::fromString("2026-02-02T00:00:00Z", Qt::ISODate));
  // An object where the list belongs gives no grants and doesn't throw.
  EXPECT_TRUE(mcpGrantsFromJson(Json::parse(R"({"grants":{}})"), kNow).isEmpty());

  // The unreadable expiry doesn't stop the other members from being read, and the missing client
  // name gets the same "Claude" default as requests and grants.
  const McpAuthorizationInfo found = mcpAuthorizationFromJson(Json::parse(R"({"id":3,"expires_at":"x"})"));
  EXPECT_EQ(found.id, "3");
  EXPECT_EQ(found.clientName, "Claude");
  EXPECT_EQ(found.redirectHost, std::nullopt);

  // A success keeps "result" even when it is null. With an error code the body has no "result",
  // and "message" is left out when none is given.
  EXPECT_EQ(mcpAnswerBody(Json(nullptr), std::nullopt, std::nullopt), Json::parse(R"({"ok":true,"result":null})"));
  EXPECT_EQ(mcpAnswerBody(Json(nullptr), QString("denied"), std::nullopt),
            Json::parse(R"({"ok":false,"error":{"code":"denied"}})"));
  // 2001 characters go in and 2000 come out: an overlong error message is cut, not refused.
  const Json cut = mcpAnswerBody(Json(nullptr), QString("failed"), QString(2001, QChar('m')));
  EXPECT_EQ(cut["error"]["message"].get<std::string>(), std::string(2000, 'm'));
}

// Signs an account in against the fake server before each case. The member order matters: the
// constructors of store, api and client are given members declared above them, and destruction
// runs the other way, so client goes before the api it was built on.
class McpRelayClientServerTest : public ::testing::Test {
 protected:
  McpRelayClientServerTest() : store(keychain), api(server.baseUrl(), store, clock, "en"), client(api, clock) {
    runTask(api.post("/auth/register", placeholderRegistration(kEmail)));
    // Registration has to come first, because the code is looked up on the server under the
    // address just registered.
    runTask(api.post("/auth/verify-email", Json{{"email", kEmail}, {"code", server.codeFor(kEmail).toStdString()}}));
    const Json answer =
        runTask(api.post("/auth/login", Json{{"email", kEmail}, {"auth_key", "a2V5"}, {"device", {{"id", "d1"}}}}));
    // The login went through post, so its tokens are put in the store by hand. The device id is
    // the one sent with the login.
    AccountState state;
    state.deviceId = "d1";
    state.email = kEmail;
    state.emailVerified = true;
    state.accessToken = QString::fromStdString(answer["access_token"].get<std::string>());
    state.refreshToken = QString::fromStdString(answer["refresh_token"].get<std::string>());
    runTask(store.write(state));
    // The sign-in calls were made before the store held a token. Clearing them lets a case check
    // the authorization of every request left in the log.
    server.clearRequests();
  }

  static constexpr const char* kEmail = "ada@example.com";
  FakeAccountServer server;
  ManualClock clock;
  FakeKeychain keychain;
  SecureAccountStateStore store;
  ApiClient api;
  McpRelayClient client;
};

TEST_F(McpRelayClientServerTest, RequestsAreFetchedOnceAndAnsweredUnderTheirId) {
  server.setMcpPollAfter(Json(5));
  // Queued with a number as its id, yet answered and found again below as the text "42".
  server.queueMcpRequest(kEmail, Json{{"id", 42}, {"tool", "list_hosts"}});
  // The space in this id must survive the trip to the server, or the result wouldn't be found
  // under "a b" below.
  server.queueMcpRequest(kEmail, Json{{"id", "a b"}, {"tool", "list_sessions"}});
  const McpRelayPoll poll = runTask(client.poll());
  ASSERT_EQ(poll.requests.size(), 2);
  EXPECT_EQ(poll.pollAfter, std::chrono::seconds(5));
  // The first poll took both requests, so a second one must not hand them out again.
  EXPECT_TRUE(runTask(client.poll()).requests.isEmpty());

  runTask(client.answer(poll.requests[0].id, Json{{"hosts", Json::array()}}, std::nullopt, std::nullopt));
  runTask(client.answer(poll.requests[1].id, Json(nullptr), QString("denied"), std::nullopt));
  EXPECT_EQ(server.mcpResultOf("42"), Json::parse(R"({"ok":true,"result":{"hosts":[]}})"));
  EXPECT_EQ(server.mcpResultOf("a b"), Json::parse(R"({"ok":false,"error":{"code":"denied"}})"));
  for (const auto& request : server.requests()) EXPECT_TRUE(request.authorization.startsWith("Bearer "));
}

TEST_F(McpRelayClientServerTest, GrantsAndAuthorizationsGoThroughTheirRoutes) {
  const QString first = server.addMcpGrant(kEmail, "Claude", QString("laptop"));
  server.addMcpGrant(kEmail, "Claude Code");
  QList<McpGrantInfo> grants = runTask(client.grants());
  ASSERT_EQ(grants.size(), 2);
  EXPECT_EQ(grants[0].approvedOn, "laptop");
  runTask(client.revokeGrant(first));
  // The second grant is still there, which leaves revokeAllGrants something to remove.
  EXPECT_EQ(server.mcpGrantIdsOf(kEmail).size(), 1);
  runTask(client.revokeAllGrants());
  EXPECT_TRUE(server.mcpGrantIdsOf(kEmail).isEmpty());

  server.addMcpAuthorization("ABCD-EFGH", "Claude", QString("claude.ai"));
  // Gives the code of an AccountException, or an empty text when the task succeeds. Other
  // exceptions pass through and fail the case. The task is taken by value because runTask is
  // handed it by move.
  const auto failureOf = [](auto task) -> QString {
    try {
      runTask(std::move(task));
    } catch (const AccountException& error) {
      return error.code();
    }
    return {};
  };
  EXPECT_EQ(failureOf(client.lookupAuthorization(" ABCD-EFGH")), "not_found");  // sent as given
  const McpAuthorizationInfo found = runTask(client.lookupAuthorization("ABCD-EFGH"));
  EXPECT_EQ(found.redirectHost, "claude.ai");
  // The refused approval leaves the authorization open, so the denial that follows still has
  // something to act on. Once denied, its code is no longer found.
  EXPECT_EQ(failureOf(client.approveAuthorization(found.id)), "totp_setup_required");
  runTask(client.denyAuthorization(found.id));
  EXPECT_EQ(failureOf(client.lookupAuthorization("ABCD-EFGH")), "not_found");
}

}  // namespace
}  // namespace quorindal::test
