/*
 * Translates between the agent's bytes and typed messages. LineSplitter cuts the output into
 * lines, read() sorts a line into a call, a reply or nothing, and update() and permissionRequest()
 * draw the assistant's values from a call's params; the builders at the end make outgoing
 * messages, without the line end. Input is read leniently: a malformed member gives an empty,
 * missing or default value, and lists are cut at fixed bounds. Only a line that is too long or not
 * UTF-8 is an error, and it ends the reading for good.
 */
#include "ai/acp_wire.h"

#include "core/bounded_json.h"

#include <QStringDecoder>

#include <limits>
#include <utility>

namespace quorindal::acp_wire {
namespace {

// Strings only: a number or null under the key counts as missing. textFormOf() is the looser one,
// which also takes other values and writes them out as JSON.
std::optional<QString> text(const Json& object, const char* key) {
  const Json* value = memberOf(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

// A present, non-null member in its text form.
std::optional<QString> textFormOf(const Json& object, const char* key) {
  const Json* value = memberOf(object, key);
  if (!value || value->is_null()) return std::nullopt;
  return textForm(*value);
}

QString decodeStrict(const QByteArray& bytes) {
  // Stateless makes a character cut off at the end an error; otherwise the decoder would keep the
  // half and wait for more bytes.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(bytes);
  if (decoder.hasError()) throw LineSplitter::ReadError{QStringLiteral("output is not UTF-8")};
  return decoded;
}

QByteArray compact(const Json& value) {
  // Without an indent the text holds no raw line feed, as those inside strings are escaped, so a
  // message stays one line. Bytes that are not UTF-8 are replaced, where the default handler would
  // throw.
  const std::string dumped = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(dumped.data(), qsizetype(dumped.size()));
}

Json envelope() { return Json{{"jsonrpc", "2.0"}}; }

// The text of a content block: a text block's text, a resource link's address.
QString contentText(const Json* block) {
  if (!block || !block->is_object()) return {};
  const std::optional<QString> type = text(*block, "type");
  if (type == QLatin1String("text")) return text(*block, "text").value_or(QString());
  if (type == QLatin1String("resource_link")) return text(*block, "uri").value_or(QString());
  return {};
}

// Collects the files a tool call names, locations first and then diffs, up to kMaxPaths.
QStringList toolPaths(const Json& update) {
  QStringList paths;
  if (const Json* locations = memberOf(update, "locations"); locations && locations->is_array()) {
    for (const Json& location : *locations) {
      if (std::size_t(paths.size()) >= kMaxPaths) return paths;
      if (const std::optional<QString> path = text(location, "path")) paths.append(*path);
    }
  }
  if (const Json* content = memberOf(update, "content"); content && content->is_array()) {
    for (const Json& block : *content) {
      if (std::size_t(paths.size()) >= kMaxPaths) return paths;
      if (text(block, "type") != QLatin1String("diff")) continue;
      const std::optional<QString> path = text(block, "path");
      // A diff usually names a file that is among the locations too: "a.cpp" in both is listed
      // once.
      if (path && !paths.contains(*path)) paths.append(*path);
    }
  }
  return paths;
}

AcpPlan plan(const Json& update) {
  AcpPlan plan;
  const Json* entries = memberOf(update, "entries");
  if (!entries || !entries->is_array()) return plan;
  for (const Json& entry : *entries) {
    if (plan.entries.size() >= kMaxPlanEntries) break;
    // Skipped entries do not count towards the bound. An entry without a status is taken as
    // "pending".
    if (!entry.is_object()) continue;
    plan.entries.push_back({textFormOf(entry, "content").value_or(QString()),
                            textFormOf(entry, "status").value_or(QStringLiteral("pending"))});
  }
  return plan;
}

}  // namespace

// Cuts bytes into lines and keeps an unfinished rest for the next call: "ab\ncd" gives "ab", and a
// following "e\n" gives "cde". On a failure the lines found so far are still returned; the error
// is kept in failure() and thrown by every later call.
QStringList LineSplitter::feed(const QByteArray& bytes) {
  if (failure_) throw *failure_;
  QStringList lines;
  try {
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      // These two bytes never occur inside a longer UTF-8 character, so lines can be cut before
      // they are decoded.
      if (c != '\n' && c != '\r') continue;
      // "\r\n" gives an empty line between the two, which is left out like any empty line.
      partial_.append(bytes.constData() + start, i - start);
      start = i + 1;
      if (partial_.size() > kMaxLineBytes) throw ReadError{QStringLiteral("line too long")};
      if (!partial_.isEmpty()) lines.append(decodeStrict(partial_));
      partial_.clear();
    }
    partial_.append(bytes.constData() + start, bytes.size() - start);
    // The unfinished rest is checked as well; output without any line end would otherwise pile up
    // unbounded.
    if (partial_.size() > kMaxLineBytes) throw ReadError{QStringLiteral("line too long")};
  } catch (const ReadError& error) {
    failure_ = error;
    partial_.clear();
  }
  return lines;
}

// Gives the last line when the output stopped without a line end. A decoding error is thrown
// straight from here and not kept in failure_.
std::optional<QString> LineSplitter::finish() {
  if (failure_) throw *failure_;
  if (partial_.isEmpty()) return std::nullopt;
  // Emptied before decoding, which may throw, so that the rest is not given out again.
  const QByteArray rest = std::exchange(partial_, {});
  return decodeStrict(rest);
}

// A string comes without quotes, everything else as compact JSON: "abc" gives abc, 7 gives 7 and
// null gives the word null.
QString textForm(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromUtf8(compact(value));
}

// Sorts one line. A method makes it a call even if it has an id as well; without one it must carry
// an integer id to be a reply. Anything else, broken JSON and nesting past kMaxDepth included,
// gives an empty message, which onLine() passes over.
Message read(const QString& line) {
  const QByteArray bytes = line.trimmed().toUtf8();
  if (bytes.isEmpty()) return {};
  Json value;
  try {
    value = parseBoundedJson(bytes, kMaxDepth);
  } catch (const Json::exception&) {
    return {};
  }
  if (!value.is_object()) return {};

  if (const std::optional<QString> method = text(value, "method")) {
    Call call{*method, Json::object(), std::nullopt};
    if (const Json* params = memberOf(value, "params")) {
      if (!params->is_object()) return {};
      call.params = *params;
    }
    // Kept as JSON because the agent chooses its form, and the reply must return it unchanged. A
    // null id is treated like none, so the call is then a notification.
    if (const Json* id = memberOf(value, "id"); id && !id->is_null()) call.id = *id;
    return call;
  }

  const Json* id = memberOf(value, "id");
  if (!id || !id->is_number_integer()) return {};
  // Our own numbers are qint64. 9223372036854775808, one past the largest, would turn negative
  // when converted and could not belong to any request.
  if (id->is_number_unsigned() && id->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
    return {};
  }
  Reply reply{id->get<qint64>(), std::nullopt, std::nullopt};
  if (const Json* error = memberOf(value, "error"); error && error->is_object()) {
    const Json* code = memberOf(*error, "code");
    // The code must fit an int: -32601 is kept, while 3000000000 or a missing code becomes
    // kInternal.
    const bool integral = code && code->is_number_integer() && !code->is_number_unsigned() &&
                          code->get<qint64>() >= std::numeric_limits<int>::min() &&
                          code->get<qint64>() <= std::numeric_limits<int>::max();
    const Json* message = memberOf(*error, "message");
    const Json* data = memberOf(*error, "data");
    reply.error.emplace(integral ? int(code->get<qint64>()) : AcpException::kInternal,
                        message ? textForm(*message) : QStringLiteral("error"),
                        data ? std::optional<Json>(*data) : std::nullopt);
  } else if (const Json* result = memberOf(value, "result")) {
    reply.result = *result;
  }
  return reply;
}

// None means there was no update object at all. A kind not known here gives AcpOtherUpdate, so
// that newer agents do not cause errors.
std::optional<AcpUpdate> update(const Json& params) {
  const Json* update = memberOf(params, "update");
  if (!update || !update->is_object()) return std::nullopt;
  const QString kind = text(*update, "sessionUpdate").value_or(QString());
  if (kind == QLatin1String("agent_message_chunk") || kind == QLatin1String("agent_thought_chunk") ||
      kind == QLatin1String("user_message_chunk")) {
    return AcpMessageChunk{contentText(memberOf(*update, "content")), kind == QLatin1String("agent_thought_chunk"),
                           kind == QLatin1String("user_message_chunk")};
  }
  if (kind == QLatin1String("tool_call") || kind == QLatin1String("tool_call_update")) {
    // Members left out stay none, so a receiver can tell "not mentioned" from a new value when a
    // later update names only what changed.
    AcpToolCall call;
    call.toolCallId = textFormOf(*update, "toolCallId").value_or(QString());
    call.title = text(*update, "title");
    call.kind = text(*update, "kind");
    if (const Json* status = memberOf(*update, "status")) call.status = acpToolStatusFrom(*status);
    call.paths = toolPaths(*update);
    return call;
  }
  if (kind == QLatin1String("plan")) return plan(*update);
  return AcpOtherUpdate{};
}

AcpPermissionRequest permissionRequest(const Json& params) {
  AcpPermissionRequest request;
  const Json* toolCall = memberOf(params, "toolCall");
  const Json call = toolCall && toolCall->is_object() ? *toolCall : Json::object();
  // The title falls back to the tool's name, then to an empty string.
  request.title = textFormOf(call, "title").value_or(textFormOf(call, "name").value_or(QString()));
  const Json* options = memberOf(params, "options");
  if (!options || !options->is_array()) return request;
  for (const Json& option : *options) {
    if (request.options.size() >= kMaxOptions) break;
    const std::optional<QString> id = text(option, "optionId");
    // The id is what goes back to the agent as the answer, so an option without one could not be
    // chosen. A missing name is less serious: the id is shown in its place.
    if (!id) continue;
    const Json* kind = memberOf(option, "kind");
    request.options.push_back(
        {*id, textFormOf(option, "name").value_or(*id), acpPermissionKindFrom(kind ? *kind : Json())});
  }
  return request;
}

QByteArray request(qint64 id, const char* method, Json params) {
  Json message = envelope();
  message["id"] = id;
  message["method"] = method;
  message["params"] = std::move(params);
  return compact(message);
}

QByteArray notification(const char* method, Json params) {
  Json message = envelope();
  message["method"] = method;
  message["params"] = std::move(params);
  return compact(message);
}

QByteArray result(const Json& id, Json value) {
  Json message = envelope();
  message["id"] = id;
  message["result"] = std::move(value);
  return compact(message);
}

// The id is the agent's own, returned as it came, so that it can match the error to its call.
QByteArray error(const Json& id, int code, const QString& text) {
  Json message = envelope();
  message["id"] = id;
  message["error"] = Json{{"code", code}, {"message", text.toStdString()}};
  return compact(message);
}

}  // namespace quorindal::acp_wire

namespace quorindal {

AcpStopReason acpStopReasonFrom(const Json& value) {
  if (!value.is_string()) return AcpStopReason::unknown;
  const std::string& reason = value.get_ref<const std::string&>();
  if (reason == "end_turn") return AcpStopReason::endTurn;
  if (reason == "max_tokens") return AcpStopReason::maxTokens;
  if (reason == "max_turn_requests") return AcpStopReason::maxTurnRequests;
  if (reason == "refusal") return AcpStopReason::refusal;
  if (reason == "cancelled") return AcpStopReason::cancelled;
  return AcpStopReason::unknown;
}

// An unknown status gives none, the same as a call that does not mention its status.
std::optional<AcpToolStatus> acpToolStatusFrom(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& status = value.get_ref<const std::string&>();
  if (status == "pending") return AcpToolStatus::pending;
  if (status == "in_progress") return AcpToolStatus::inProgress;
  if (status == "completed") return AcpToolStatus::completed;
  if (status == "failed") return AcpToolStatus::failed;
  return std::nullopt;
}

// "allow_once" has no test of its own: it takes the same default as a missing or unknown kind. The
// kind only describes the option; the answer to the agent carries the option's id.
AcpPermissionKind acpPermissionKindFrom(const Json& value) {
  if (!value.is_string()) return AcpPermissionKind::allowOnce;
  const std::string& kind = value.get_ref<const std::string&>();
  if (kind == "allow_always") return AcpPermissionKind::allowAlways;
  if (kind == "reject_once") return AcpPermissionKind::rejectOnce;
  if (kind == "reject_always") return AcpPermissionKind::rejectAlways;
  return AcpPermissionKind::allowOnce;
}

}  // namespace quorindal
