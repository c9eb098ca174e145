/*
 * Speaks JSON-RPC with an agent over a transport of lines. An outgoing request gets a number and a
 * promise in pending_, and the coroutine that sent it waits until onLine() finds the reply with
 * that number. Calls from the agent go the other way: those with an id run through answer() and
 * handle() to the handler and back as a reply, those without one become `updated` signals. Every
 * ending meets in onClosed(), which fails whatever is still pending; from then on new requests
 * throw, while replies, cancels and incoming lines are dropped.
 */
#include "ai/acp_client.h"

#include "ai/acp_transport.h"
#include "ai/acp_wire.h"
#include "core/json.h"

#include <QCoroFuture>

namespace quorindal {
namespace {

// The params of "initialize", in the order written.
Json initializeParams() {
  Json params = Json::object();
  params["protocolVersion"] = AcpClient::kProtocolVersion;
  Json fs = Json::object();
  fs["readTextFile"] = false;
  fs["writeTextFile"] = false;
  Json capabilities = Json::object();
  capabilities["fs"] = std::move(fs);
  capabilities["terminal"] = false;
  params["clientCapabilities"] = std::move(capabilities);
  Json info = Json::object();
  info["name"] = "Quorindal";
  info["version"] = "1.0.0";
  params["clientInfo"] = std::move(info);
  return params;
}

std::optional<qint64> integer(const Json& object, const char* key) {
  const Json* value = memberOf(object, key);
  if (!value || !value->is_number_integer() || value->is_number_unsigned()) return std::nullopt;
  return value->get<qint64>();
}

}  // namespace

QCoro::Task<QString> AcpClientHandler::readTextFile(QString, QString, std::optional<qint64>, std::optional<qint64>) {
  throw AcpException::notOffered();
  // Never reached, but it makes this function a coroutine: the exception is kept in the task and
  // comes out at the caller's co_await, inside the try block of handle().
  co_return QString();
}

QCoro::Task<void> AcpClientHandler::writeTextFile(QString, QString, QString) {
  throw AcpException::notOffered();
  co_return;
}

AcpClient::AcpClient(std::shared_ptr<AcpTransport> transport, AcpClientHandler& handler, QObject* parent)
    : QObject(parent), transport_(std::move(transport)), handler_(handler) {
  connect(transport_.get(), &AcpTransport::line, this, &AcpClient::onLine);
  // The output and the process end separately and in either order. Whichever is announced first
  // closes the client; the other then finds closed_ set and does nothing.
  connect(transport_.get(), &AcpTransport::ended, this, [this] { onClosed(); });
  connect(transport_.get(), &AcpTransport::finished, this, [this] { onClosed(); });
  // A transport that ended before we listened.
  if (transport_->linesEnded() || transport_->isDone()) onClosed();
}

AcpClient::~AcpClient() {
  // Must come before onClosed(): the pending requests still fail, but updatesEnded is not emitted
  // from an object that is being destroyed.
  life_.end();
  onClosed();
}

// Sends one request and waits for its reply. An error reply is thrown as the agent's AcpException;
// a reply with neither result nor error gives a null value.
QCoro::Task<Json> AcpClient::request(const char* method, Json params) {
  if (closed_) throw AcpException::agentClosed();
  const qint64 id = nextId_++;
  auto promise = std::make_shared<QPromise<Answer>>();
  promise->start();
  // Entered before the line is sent, so that a reply finds its promise however soon it comes.
  pending_[id] = promise;
  QFuture<Answer> answered = promise->future();
  transport_->send(QString::fromUtf8(acp_wire::request(id, method, std::move(params))));
  // Finished by onLine() with the reply or by onClosed() with "agent closed". No member is touched
  // after this wait, because the client may be gone when the coroutine resumes.
  const Answer answer = co_await answered;
  if (answer.error) throw *answer.error;
  co_return answer.result.value_or(Json());
}

// An error wins over a result, and an answer with neither is sent as a null result, so the agent's
// call always gets one of the two members.
void AcpClient::reply(const Json& id, const Answer& answer) {
  if (closed_) return;
  const QByteArray message = answer.error ? acp_wire::error(id, answer.error->code(), answer.error->message())
                                          : acp_wire::result(id, answer.result.value_or(Json()));
  transport_->send(QString::fromUtf8(message));
}

// A notification carries no id, so nothing enters pending_: a running prompt() goes on waiting for
// its own reply.
void AcpClient::cancel(const QString& sessionId) {
  if (closed_) return;
  transport_->send(
      QString::fromUtf8(acp_wire::notification("session/cancel", Json{{"sessionId", sessionId.toStdString()}})));
}

QCoro::Task<void> AcpClient::initialize() {
  QCoro::Task<Json> asking = request("initialize", initializeParams());
  const Json reply = co_await std::move(asking);
  if (!reply.is_object()) throw AcpException(AcpException::kInternal, QStringLiteral("invalid reply"));
  const Json* version = memberOf(reply, "protocolVersion");
  // A version up to ours is accepted: 1 passes, 2 throws "unsupported protocol version 2" and a
  // missing one is reported as "null". Signed and unsigned values are compared apart, since a huge
  // unsigned number read as qint64 would turn negative and pass as an old version.
  if (!version || !version->is_number_integer() ||
      (!version->is_number_unsigned() && version->get<qint64>() > kProtocolVersion) ||
      (version->is_number_unsigned() && version->get<std::uint64_t>() > std::uint64_t(kProtocolVersion))) {
    throw AcpException(AcpException::kInvalidParams, QStringLiteral("unsupported protocol version ") +
                                                         acp_wire::textForm(version ? *version : Json()));
  }
  // Absent is fine, the wrong shape is not. Neither this member nor authMethods is kept.
  if (const Json* capabilities = memberOf(reply, "agentCapabilities"); capabilities && !capabilities->is_object()) {
    throw AcpException(AcpException::kInternal, QStringLiteral("invalid agentCapabilities"));
  }
  if (const Json* methods = memberOf(reply, "authMethods"); methods && !methods->is_array()) {
    throw AcpException(AcpException::kInternal, QStringLiteral("invalid authMethods"));
  }
  // Cleared first, so that a repeated handshake whose reply has no name does not leave the earlier
  // one standing. A missing name is no error.
  agentName_.reset();
  if (const Json* info = memberOf(reply, "agentInfo"); info && info->is_object()) {
    if (const Json* name = memberOf(*info, "name"); name && name->is_string()) {
      agentName_ = QString::fromStdString(name->get<std::string>());
    }
  }
}

QCoro::Task<QString> AcpClient::newSession(QString cwd) {
  Json params = Json::object();
  params["cwd"] = cwd.toStdString();
  params["mcpServers"] = Json::array();
  QCoro::Task<Json> asking = request("session/new", std::move(params));
  const Json reply = co_await std::move(asking);
  const Json* id = memberOf(reply, "sessionId");
  if (!id || !id->is_string()) throw AcpException(AcpException::kInternal, QStringLiteral("no sessionId"));
  co_return QString::fromStdString(id->get<std::string>());
}

// Completes when the whole turn is over; what the agent says meanwhile arrives through `updated`.
// A stop reason that is missing or not known gives `unknown` instead of failing the turn.
QCoro::Task<AcpStopReason> AcpClient::prompt(QString sessionId, QString text) {
  Json block = Json::object();
  block["type"] = "text";
  block["text"] = text.toStdString();
  Json params = Json::object();
  params["sessionId"] = sessionId.toStdString();
  params["prompt"] = Json::array({std::move(block)});
  QCoro::Task<Json> asking = request("session/prompt", std::move(params));
  const Json reply = co_await std::move(asking);
  if (!reply.is_object()) throw AcpException(AcpException::kInternal, QStringLiteral("invalid reply"));
  const Json* reason = memberOf(reply, "stopReason");
  co_return acpStopReasonFrom(reason ? *reason : Json());
}

QCoro::Task<void> AcpClient::close() {
  const LifetimeGuard guard = life_.guard();
  // Before the transport is closed, so that waiting requests fail at once and do not hang on how
  // long the process takes to stop.
  onClosed();
  disconnect(transport_.get(), nullptr, this, nullptr);
  // Held here: the transport outlives its own close even when we go meanwhile.
  const std::shared_ptr<AcpTransport> transport = transport_;
  QCoro::Task<void> closing = transport->close();
  co_await std::move(closing);
}

void AcpClient::onLine(const QString& line) {
  if (closed_) return;
  acp_wire::Message message = acp_wire::read(line);
  if (auto* call = std::get_if<acp_wire::Call>(&message)) {
    if (call->id) {
      answer(*call->id, call->method, std::move(call->params));  // answered when ready; reading goes on
    } else {
      onNotification(call->method, call->params);
    }
  } else if (auto* reply = std::get_if<acp_wire::Reply>(&message)) {
    const auto found = pending_.find(reply->id);
    // No request waits under this number: it was never given out, or its reply came already. Such
    // a reply is ignored.
    if (found == pending_.end()) return;
    const std::shared_ptr<QPromise<Answer>> promise = found->second;
    // Taken out before the promise is finished, so that onClosed() cannot answer it a second time;
    // the shared pointer above keeps the promise alive.
    pending_.erase(found);
    promise->addResult(Answer{std::move(reply->result), std::move(reply->error)});
    promise->finish();
  }
}

// Other notifications are passed over, as is an update without a readable body. An update of a
// kind not interpreted is still emitted, as AcpOtherUpdate.
void AcpClient::onNotification(const QString& method, const Json& params) {
  if (method != QLatin1String("session/update")) return;
  if (std::optional<AcpUpdate> update = acp_wire::update(params)) Q_EMIT updated(*update);
}

// The parameters are taken by value because the message they come from is gone once onLine()
// returns, while the handler may wait much longer, for instance on the user's choice.
QCoro::Task<void> AcpClient::answer(Json id, QString method, Json params) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<Answer> handling = handle(std::move(method), std::move(params));
  const Answer answer = co_await std::move(handling);
  // The client may have been destroyed during the wait, and reply() would then touch dead members.
  // If it was only closed, reply() itself drops the answer.
  if (guard.gone()) co_return;
  reply(id, answer);
}

// Turns whatever happens into an Answer, so that the agent's call is not left open: a thrown
// AcpException keeps its code, any other std::exception is sent as kInternal with its text.
QCoro::Task<AcpClient::Answer> AcpClient::handle(QString method, Json params) {
  // Everything here runs before the first wait or touches only the handler, which outlives us.
  try {
    if (method == QLatin1String("session/request_permission")) {
      QCoro::Task<std::optional<QString>> asking = handler_.requestPermission(acp_wire::permissionRequest(params));
      const std::optional<QString> chosen = co_await std::move(asking);
      Json outcome = Json::object();
      if (chosen) {
        outcome["outcome"] = "selected";
        outcome["optionId"] = chosen->toStdString();
      } else {
        outcome["outcome"] = "cancelled";
      }
      // The result nests the word twice: choosing option "a" gives
      // {"outcome":{"outcome":"selected","optionId":"a"}}, a withdrawn question
      // {"outcome":{"outcome":"cancelled"}}.
      co_return Answer{Json{{"outcome", std::move(outcome)}}, std::nullopt};
    }
    if (method == QLatin1String("fs/read_text_file")) {
      const Json* sessionId = memberOf(params, "sessionId");
      const Json* path = memberOf(params, "path");
      // Missing members are passed as empty strings or none; judging them is left to the handler.
      // The default handler throws here, which the agent receives as "not offered".
      QCoro::Task<QString> reading = handler_.readTextFile(sessionId ? acp_wire::textForm(*sessionId) : QString(),
                                                           path ? acp_wire::textForm(*path) : QString(),
                                                           integer(params, "line"), integer(params, "limit"));
      const QString content = co_await std::move(reading);
      co_return Answer{Json{{"content", content.toStdString()}}, std::nullopt};
    }
    if (method == QLatin1String("fs/write_text_file")) {
      const Json* sessionId = memberOf(params, "sessionId");
      const Json* path = memberOf(params, "path");
      const Json* content = memberOf(params, "content");
      QCoro::Task<void> writing = handler_.writeTextFile(sessionId ? acp_wire::textForm(*sessionId) : QString(),
                                                         path ? acp_wire::textForm(*path) : QString(),
                                                         content ? acp_wire::textForm(*content) : QString());
      co_await std::move(writing);
      co_return Answer{Json(), std::nullopt};
    }
    co_return Answer{std::nullopt,
                     AcpException(AcpException::kNotOffered, QStringLiteral("method not found: ") + method)};
  } catch (const AcpException& error) {
    co_return Answer{std::nullopt, error};
  } catch (const std::exception& error) {
    co_return Answer{std::nullopt, AcpException(AcpException::kInternal, QString::fromUtf8(error.what()))};
  }
}

void AcpClient::onClosed() {
  if (closed_) return;
  closed_ = true;
  // Moved out first, so that nothing set off by finishing a promise can change the map being
  // walked.
  std::map<qint64, std::shared_ptr<QPromise<Answer>>> pending = std::exchange(pending_, {});
  for (auto& [id, promise] : pending) {
    promise->addResult(Answer{std::nullopt, AcpException::agentClosed()});
    promise->finish();
  }
  if (!life_.ended()) Q_EMIT updatesEnded();
}

}  // namespace quorindal
