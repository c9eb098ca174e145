/*
 * Turns the account server's JSON answers into the relay structs, and the caller's decisions into
 * requests. Each member coroutine sends one call through api_, waits for it, then either passes
 * the answer to one of the free parsing functions or drops it. Those functions keep no state and
 * take the current time as an argument, so the same answer and time give the same result.
 */
#include "api/mcp_relay_client.h"

#include "api/api_client.h"
#include "core/clock.h"

#include <QUrl>

namespace quorindal {
namespace {

// Stays in force when poll_after is missing, is not an integer or is below 1.
constexpr std::chrono::seconds kDefaultPollAfter{30};
// A request without a readable expiry gets 20 seconds, which run out before the default next poll
// at 30.
constexpr std::chrono::seconds kUnknownExpiry{20};
const QString kClaude = QStringLiteral("Claude");

// A value as text: a string as it is, anything else in its JSON form.
QString textOf(const Json* value) {
  // JSON null counts as a missing field; dump() would turn it into the text "null".
  if (!value || value->is_null()) return QString();
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

// Unlike textOf, a number or an object gives none here, so the caller's fallback applies. An empty
// string is still a value: a client_name of "" stays empty and does not become kClaude.
std::optional<QString> stringOf(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

// Missing, empty and unparsable dates all give none, which leaves the choice of fallback to the
// caller.
std::optional<QDateTime> timeOf(const Json* value) {
  const QString text = textOf(value);
  if (text.isEmpty()) return std::nullopt;
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

// One id as one path segment.
QString segment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

}  // namespace

McpRelayPoll mcpPollFromJson(const Json& answer, const QDateTime& now) {
  McpRelayPoll poll;
  // Without a requests array the list stays empty, but poll_after below is still read.
  if (const Json* requests = memberOf(answer, "requests"); requests && requests->is_array()) {
    for (const Json& item : *requests) {
      // Only entries that are not objects are skipped. An object lacking its id or tool is kept
      // with empty text there.
      if (!item.is_object()) continue;
      McpRelayRequest request;
      request.id = textOf(memberOf(item, "id"));
      request.tool = textOf(memberOf(item, "tool"));
      // Arguments of another type leave the struct's empty object in place, so the field holds an
      // object either way.
      if (const Json* arguments = memberOf(item, "arguments"); arguments && arguments->is_object())
        request.arguments = *arguments;
      request.clientName = stringOf(memberOf(item, "client_name")).value_or(kClaude);
      request.grantId = stringOf(memberOf(item, "grant_id"));
      // With no usable expiry and now at 12:00:00, the request expires at 12:00:20.
      request.expiresAt = timeOf(memberOf(item, "expires_at")).value_or(now.addSecs(kUnknownExpiry.count()));
      poll.requests.append(std::move(request));
    }
  }
  poll.pollAfter = kDefaultPollAfter;
  if (const Json* after = memberOf(answer, "poll_after"); after && after->is_number_integer()) {
    // The JSON parser stores non-negative integers as unsigned, so large values are capped before
    // the cast to signed: 5000000000 becomes 2147483647. A value of -5 takes the other branch,
    // fails the test below and leaves the 30 seconds.
    const qint64 seconds = after->is_number_unsigned() ? qint64(std::min<quint64>(after->get<quint64>(), INT32_MAX))
                                                       : after->get<qint64>();
    if (seconds >= 1) poll.pollAfter = std::chrono::seconds(seconds);
  }
  return poll;
}

QList<McpGrantInfo> mcpGrantsFromJson(const Json& answer, const QDateTime& now) {
  QList<McpGrantInfo> grants;
  const Json* list = memberOf(answer, "grants");
  if (!list || !list->is_array()) return grants;
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    McpGrantInfo grant;
    grant.id = textOf(memberOf(item, "id"));
    grant.clientName = stringOf(memberOf(item, "client_name")).value_or(kClaude);
    grant.approvedOn = stringOf(memberOf(item, "approved_on"));
    // The creation time is not optional and falls back to now, while a missing last use stays
    // none.
    grant.createdAt = timeOf(memberOf(item, "created_at")).value_or(now);
    grant.lastUsedAt = timeOf(memberOf(item, "last_used_at"));
    grants.append(std::move(grant));
  }
  return grants;
}

McpAuthorizationInfo mcpAuthorizationFromJson(const Json& answer) {
  return McpAuthorizationInfo{textOf(memberOf(answer, "id")),
                              stringOf(memberOf(answer, "client_name")).value_or(kClaude),
                              stringOf(memberOf(answer, "redirect_host"))};
}

// The error code alone decides the shape: without one, errorMessage is ignored; with one, result
// is ignored. A code "x" without a message gives ok false and an error object holding only that
// code.
Json mcpAnswerBody(const Json& result, const std::optional<QString>& errorCode,
                   const std::optional<QString>& errorMessage) {
  if (!errorCode) return Json{{"ok", true}, {"result", result}};
  Json error{{"code", errorCode->toStdString()}};
  // The cut counts UTF-16 units before the conversion, so the UTF-8 text sent can take more than
  // 2000 bytes.
  if (errorMessage) error["message"] = errorMessage->left(McpRelayClient::kMaxErrorMessage).toStdString();
  return Json{{"ok", false}, {"error", error}};
}

QCoro::Task<McpRelayPoll> McpRelayClient::poll() {
  QCoro::Task<Json> asking = api_.get(QStringLiteral("/mcp/requests"));
  const Json answer = co_await std::move(asking);
  // The clock is read after the wait, so a fallback expiry counts from the answer's arrival and
  // not from the sending.
  co_return mcpPollFromJson(answer, clock_.now());
}

QCoro::Task<void> McpRelayClient::answer(QString requestId, Json result, std::optional<QString> errorCode,
                                         std::optional<QString> errorMessage) {
  // The id is escaped to stay one path segment: "a/b" goes in as "a%2Fb".
  QCoro::Task<Json> sending =
      api_.post(QStringLiteral("/mcp/requests/") + segment(requestId) + QStringLiteral("/result"),
                mcpAnswerBody(result, errorCode, errorMessage), true);
  co_await std::move(sending);
}

QCoro::Task<QList<McpGrantInfo>> McpRelayClient::grants() {
  QCoro::Task<Json> asking = api_.get(QStringLiteral("/mcp/grants"));
  const Json answer = co_await std::move(asking);
  co_return mcpGrantsFromJson(answer, clock_.now());
}

QCoro::Task<McpAuthorizationInfo> McpRelayClient::lookupAuthorization(QString userCode) {
  // The user code travels in the body, so it needs no path escaping.
  QCoro::Task<Json> asking =
      api_.post(QStringLiteral("/mcp/authorizations/lookup"), Json{{"user_code", userCode.toStdString()}}, true);
  const Json answer = co_await std::move(asking);
  co_return mcpAuthorizationFromJson(answer);
}

// Takes the id found by lookupAuthorization, not the user code.
QCoro::Task<void> McpRelayClient::approveAuthorization(QString authorizationId) {
  QCoro::Task<Json> sending =
      api_.post(QStringLiteral("/mcp/authorizations/") + segment(authorizationId) + QStringLiteral("/approve"),
                Json::object(), true);
  co_await std::move(sending);
}

QCoro::Task<void> McpRelayClient::denyAuthorization(QString authorizationId) {
  QCoro::Task<Json> sending =
      api_.post(QStringLiteral("/mcp/authorizations/") + segment(authorizationId) + QStringLiteral("/deny"),
                Json::object(), true);
  co_await std::move(sending);
}

QCoro::Task<void> McpRelayClient::revokeGrant(QString grantId) {
  QCoro::Task<Json> sending = api_.del(QStringLiteral("/mcp/grants/") + segment(grantId));
  co_await std::move(sending);
}

QCoro::Task<void> McpRelayClient::revokeAllGrants() {
  // The path without an id addresses the whole collection of grants.
  QCoro::Task<Json> sending = api_.del(QStringLiteral("/mcp/grants"));
  co_await std::move(sending);
}

}  // namespace quorindal
