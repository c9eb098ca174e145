#pragma once

// The MCP connector's calls to the account server, over the shared ApiClient: fetching the
// assistant's queued tool calls, answering them, and the grants and authorizations of assistant
// clients. Every failure reaches the caller as the ApiClient's AccountException; a malformed
// field inside a successful answer takes its default instead.

#include "api/mcp_relay_actions.h"

namespace quorindal {

class ApiClient;
class Clock;

class McpRelayClient final : public McpRelayActions {
 public:
  // An error message longer than this is cut before it is sent.
  static constexpr int kMaxErrorMessage = 2000;

  McpRelayClient(ApiClient& api, Clock& clock) : api_(api), clock_(clock) {}

  QCoro::Task<McpRelayPoll> poll() override;
  QCoro::Task<void> answer(QString requestId, Json result, std::optional<QString> errorCode,
                           std::optional<QString> errorMessage) override;
  QCoro::Task<QList<McpGrantInfo>> grants() override;
  QCoro::Task<McpAuthorizationInfo> lookupAuthorization(QString userCode) override;
  QCoro::Task<void> approveAuthorization(QString authorizationId) override;
  QCoro::Task<void> denyAuthorization(QString authorizationId) override;
  QCoro::Task<void> revokeGrant(QString grantId) override;
  QCoro::Task<void> revokeAllGrants() override;

 private:
  ApiClient& api_;
  Clock& clock_;
};

// What the client reads from the server's answers; `now` stands in for a missing time.
McpRelayPoll mcpPollFromJson(const Json& answer, const QDateTime& now);
QList<McpGrantInfo> mcpGrantsFromJson(const Json& answer, const QDateTime& now);
McpAuthorizationInfo mcpAuthorizationFromJson(const Json& answer);
// The body of an answer to one request.
Json mcpAnswerBody(const Json& result, const std::optional<QString>& errorCode,
                   const std::optional<QString>& errorMessage);

}  // namespace quorindal
