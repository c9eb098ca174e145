#pragma once

// What travels between the assistant and an agent, as pure functions: the agent's output cut
// into lines, each line read as one JSON-RPC message within bounds, the agent's updates and
// permission requests read from their params, and the envelopes we write. The agent is a
// program of someone else's: every size, depth and count it sends is bounded here.

#include "ai/acp_types.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quorindal::acp_wire {

// One message may carry a large diff; nothing the assistant shows needs more.
inline constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;
inline constexpr int kMaxDepth = 32;
inline constexpr std::size_t kMaxOptions = 16;
inline constexpr std::size_t kMaxPaths = 256;
inline constexpr std::size_t kMaxPlanEntries = 256;

// The agent's output cut at "\n", "\r\n" or "\r", each line decoded as strict UTF-8. Bytes
// that are not UTF-8, or a line longer than kMaxLineBytes, are a read error.
class LineSplitter {
 public:
  struct ReadError {
    QString message;
  };
  // The complete lines of `bytes` (empty ones left out), up to the first that cannot be read:
  // the lines before it still count, and `failure()` then says why the output cannot go on.
  // Throws ReadError when fed again after a failure.
  QStringList feed(const QByteArray& bytes);
  // What is left after the output ended, as a last line when not empty; throws ReadError.
  std::optional<QString> finish();
  const std::optional<ReadError>& failure() const { return failure_; }

 private:
  QByteArray partial_;
  std::optional<ReadError> failure_;
};

// A call from the agent: a request when `id` is present (echoed as received), else a notification.
struct Call {
  QString method;
  Json params;
  std::optional<Json> id;
};
// A reply to one of our requests.
struct Reply {
  qint64 id = 0;
  std::optional<Json> result;
  std::optional<AcpException> error;
};
using Message = std::variant<std::monostate, Call, Reply>;

// One line read as a message; anything that is not one of ours (not JSON, too deep, not an
// object, a params that is not an object, a reply whose id is not an integer) is monostate.
Message read(const QString& line);

// The update carried by a "session/update" notification's params; none when it has no
// "update" object or the update is malformed.
std::optional<AcpUpdate> update(const Json& params);

// The question of a "session/request_permission" request.
AcpPermissionRequest permissionRequest(const Json& params);

// The text form of a JSON value: a text as itself, a number in plain decimal, anything else
// written compactly.
QString textForm(const Json& value);

QByteArray request(qint64 id, const char* method, Json params);
QByteArray notification(const char* method, Json params);
QByteArray result(const Json& id, Json value);
QByteArray error(const Json& id, int code, const QString& message);

}  // namespace quorindal::acp_wire
