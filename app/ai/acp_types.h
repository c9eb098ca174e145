#pragma once

// The values of the Agent Client Protocol that the assistant reads and answers: what an agent
// streams during a turn, what it asks permission for, and how a turn ends.

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorindal {

// A JSON-RPC error, raised by the client and received from the agent. Its message is the
// agent's own text or ours; never a key.
class AcpException : public std::exception {
 public:
  static constexpr int kAuthRequired = -32000;
  static constexpr int kNotConnected = -32098;
  static constexpr int kAgentClosed = -32099;
  static constexpr int kNotOffered = -32601;
  static constexpr int kInvalidParams = -32602;
  static constexpr int kInternal = -32603;

  AcpException(int code, QString message, std::optional<Json> data = std::nullopt)
      : code_(code), message_(std::move(message)), data_(std::move(data)), what_(toString().toStdString()) {}

  int code() const { return code_; }
  const QString& message() const { return message_; }
  const std::optional<Json>& data() const { return data_; }
  QString toString() const {
    return QStringLiteral("AcpException(") + QString::number(code_) + QStringLiteral(", ") + message_ +
           QLatin1Char(')');
  }
  const char* what() const noexcept override { return what_.c_str(); }

  static AcpException agentClosed() { return {kAgentClosed, QStringLiteral("agent closed")}; }
  static AcpException notOffered() { return {kNotOffered, QStringLiteral("not offered")}; }

 private:
  int code_;
  QString message_;
  std::optional<Json> data_;
  std::string what_;
};

enum class AcpStopReason { endTurn, maxTokens, maxTurnRequests, refusal, cancelled, unknown };
enum class AcpToolStatus { pending, inProgress, completed, failed };
enum class AcpPermissionKind { allowOnce, allowAlways, rejectOnce, rejectAlways };

AcpStopReason acpStopReasonFrom(const Json& value);
std::optional<AcpToolStatus> acpToolStatusFrom(const Json& value);
AcpPermissionKind acpPermissionKindFrom(const Json& value);

struct AcpMessageChunk {
  QString text;
  bool isThought = false;
  bool isUser = false;
  bool operator==(const AcpMessageChunk&) const = default;
};

// Both the first announcement of a tool call and its later updates.
struct AcpToolCall {
  QString toolCallId;
  std::optional<QString> title;
  std::optional<QString> kind;  // the agent's tool kind: "read", "edit", "execute" …
  std::optional<AcpToolStatus> status;
  QStringList paths;
  bool operator==(const AcpToolCall&) const = default;
};

struct AcpPlanEntry {
  QString content;
  QString status;
  bool operator==(const AcpPlanEntry&) const = default;
};

struct AcpPlan {
  std::vector<AcpPlanEntry> entries;
  bool operator==(const AcpPlan&) const = default;
};

// Every update kind the assistant does not interpret.
struct AcpOtherUpdate {
  bool operator==(const AcpOtherUpdate&) const = default;
};

using AcpUpdate = std::variant<AcpMessageChunk, AcpToolCall, AcpPlan, AcpOtherUpdate>;

struct AcpPermissionOption {
  QString optionId;
  QString name;  // shown on the button
  AcpPermissionKind kind = AcpPermissionKind::allowOnce;
  bool operator==(const AcpPermissionOption&) const = default;
};

struct AcpPermissionRequest {
  QString title;
  std::vector<AcpPermissionOption> options;
  bool operator==(const AcpPermissionRequest&) const = default;
};

}  // namespace quorindal
