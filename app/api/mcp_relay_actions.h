#pragma once

// The account server's MCP connector calls: the tool calls an outside AI assistant queued for
// this user, their answers, and the grants and authorizations of assistant clients. The
// implementation (McpRelayClient over the account server) comes with the MCP connector.

#include "core/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

struct McpRelayRequest {
  QString id;
  QString tool;
  Json arguments = Json::object();
  QString clientName;
  QDateTime expiresAt;
  std::optional<QString> grantId;
};

struct McpRelayPoll {
  QList<McpRelayRequest> requests;
  std::chrono::seconds pollAfter{30};
};

struct McpGrantInfo {
  QString id;
  QString clientName;
  std::optional<QString> approvedOn;
  QDateTime createdAt;
  std::optional<QDateTime> lastUsedAt;
  bool operator==(const McpGrantInfo&) const = default;
};

struct McpAuthorizationInfo {
  QString id;
  QString clientName;
  std::optional<QString> redirectHost;
};

class McpRelayActions {
 public:
  virtual ~McpRelayActions() = default;

  virtual QCoro::Task<McpRelayPoll> poll() = 0;
  // Without an error code the result is sent; with one, the error.
  virtual QCoro::Task<void> answer(QString requestId, Json result, std::optional<QString> errorCode,
                                   std::optional<QString> errorMessage) = 0;
  virtual QCoro::Task<QList<McpGrantInfo>> grants() = 0;
  virtual QCoro::Task<McpAuthorizationInfo> lookupAuthorization(QString userCode) = 0;
  virtual QCoro::Task<void> approveAuthorization(QString authorizationId) = 0;
  virtual QCoro::Task<void> denyAuthorization(QString authorizationId) = 0;
  virtual QCoro::Task<void> revokeGrant(QString grantId) = 0;
  virtual QCoro::Task<void> revokeAllGrants() = 0;
};

}  // namespace quorindal
