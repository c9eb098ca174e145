/*
 * Carries JSON requests to the account server and turns what comes back into a JSON object or an
 * AccountException. The public verbs go through request(), which takes the access token from the
 * store, has send() do the HTTP exchange and hands the answer to decodeApiBody(). A 401 with the
 * code "token_expired" leads to refreshOnce(), where concurrent callers share one doRefresh() and
 * read its outcome from refreshed_, and then to one resend. Coroutines may outlive the client
 * across a co_await, so they take a LifetimeGuard first and check it before touching members
 * again.
 */
#include "api/api_client.h"

#include "api/reply_done.h"
#include "api/secure_account_state_store.h"
#include "core/bounded_json.h"
#include "core/task_within.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace quorindal {
namespace {

// Replies nest a few levels (a vault page: object, list, row); far deeper is not this server.
constexpr int kMaxReplyDepth = 32;

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The body as text by the charset of its Content-Type; none for bytes that charset cannot hold.
std::optional<QString> bodyText(const ApiResponse& response) {
  // Lower-casing the whole header makes the searches below ignore case. Example: `Text/JSON;
  // Charset="UTF-8"; x=1` is cut to `"utf-8"; x=1`, then to `"utf-8"`, and ends as `utf-8`.
  const QByteArray type = response.contentType.trimmed().toLower();
  QByteArray charset;
  const qsizetype at = type.indexOf("charset=");
  if (at >= 0) {
    charset = type.mid(at + 8);
    const qsizetype end = charset.indexOf(';');
    if (end >= 0) charset.truncate(end);
    charset = charset.trimmed();
    // The size check matters for a lone quote character, which both starts and ends with a quote.
    if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
      charset = charset.mid(1, charset.size() - 2);
  } else if (type.startsWith("application/json")) {
    charset = "utf-8";
  }
  std::optional<QStringDecoder> decoder;
  if (!charset.isEmpty()) {
    // Stateless makes a sequence cut off at the end of the body an error instead of a state kept
    // for a next call.
    QStringDecoder named(charset.constData(), QStringDecoder::Flag::Stateless);
    if (named.isValid()) decoder.emplace(std::move(named));
  }
  // Reached for an absent or unknown charset. Latin-1 gives every byte a character, so this
  // fallback cannot fail to decode.
  if (!decoder) decoder.emplace(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
  QString text = decoder->decode(response.body);
  if (decoder->hasError()) return std::nullopt;
  return text;
}

// None means undecodable bytes or text that is not acceptable JSON. Callers may rely on a returned
// value being an object: `[1,2]` comes back as `{"data":[1,2]}`, so find() works on it without a
// check of its kind.
std::optional<Json> parsedBody(const ApiResponse& response) {
  const std::optional<QString> text = bodyText(response);
  if (!text) return std::nullopt;
  // An answer without a body, such as a 204, counts as an empty object and not as bad JSON.
  if (text->isEmpty()) return Json::object();
  try {
    Json value = parseBoundedJson(text->toUtf8(), kMaxReplyDepth);
    if (value.is_object()) return value;
    Json wrapped = Json::object();
    wrapped["data"] = std::move(value);
    return wrapped;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The fallback when the body holds no usable error object. Statuses without a name of their own
// keep their number: 503 becomes "http_503".
AccountException statusError(int status) {
  switch (status) {
    case 401:
      return AccountException(QStringLiteral("invalid_credentials"));
    case 404:
      return AccountException(QStringLiteral("not_found"));
    case 409:
      return AccountException(QStringLiteral("conflict"));
    case 413:
      return AccountException(QStringLiteral("payload_too_large"));
    case 422:
      return AccountException(QStringLiteral("validation_failed"));
    case 429:
      return AccountException(QStringLiteral("rate_limited"));
    default:
      return AccountException(QStringLiteral("http_") + QString::number(status));
  }
}

// The status alone does not decide. A 401 without an error object becomes "invalid_credentials" in
// statusError(), so it triggers no renewal and goes to the caller.
bool isTokenExpired(const ApiResponse& response) {
  return response.status == 401 && apiErrorOf(response).code() == QStringLiteral("token_expired");
}

QString networkMessage(const QNetworkReply& reply) {
  switch (reply.error()) {
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("tls");
    // By the time send() asks for this message, the abort that can have happened is the one of its
    // size limit; timeouts have thrown before.
    case QNetworkReply::OperationCanceledError:
      return QStringLiteral("answer too large");
    default:
      return reply.errorString();
  }
}

}  // namespace

Json decodeApiBody(const ApiResponse& response) {
  // The status is judged before the body, so an error page that is not JSON still yields its
  // status error and not "protocol".
  if (!isSuccess(response.status)) throw apiErrorOf(response);
  std::optional<Json> value = parsedBody(response);
  if (!value) throw AccountException(QStringLiteral("protocol"), QStringLiteral("invalid json"));
  return std::move(*value);
}

AccountException apiErrorOf(const ApiResponse& response) {
  const std::optional<Json> value = parsedBody(response);
  if (value) {
    const auto error = value->find("error");
    if (error != value->end() && error->is_object()) {
      const auto code = error->find("code");
      const auto message = error->find("message");
      // A missing member is acceptable, one of the wrong kind is not: `{"error":{"code":42}}` with
      // status 409 is passed over as a whole and ends as "conflict" from statusError().
      const bool codeUsable = code == error->end() || code->is_string();
      const bool messageUsable = message == error->end() || message->is_string();
      if (codeUsable && messageUsable) {
        QString text;
        if (message != error->end()) text = QString::fromStdString(message->get<std::string>());
        // Example: the message "slow down" with Retry-After 30 becomes "slow down (retry after
        // 30s)"; without a message the text starts with "rate limited".
        if (response.status == 429 && response.retryAfter) {
          text = (text.isNull() ? QStringLiteral("rate limited") : text) + QStringLiteral(" (retry after ") +
                 QString::fromLatin1(response.retryAfter->trimmed()) + QStringLiteral("s)");
        }
        // A missing or empty code is replaced by the status, so the exception's code is not empty.
        // This path does not consult statusError(): an error object without a code on a 404 gives
        // "http_404", not "not_found".
        const QString codeText = code != error->end() ? QString::fromStdString(code->get<std::string>())
                                                      : QStringLiteral("http_") + QString::number(response.status);
        return AccountException(
            codeText.isEmpty() ? QStringLiteral("http_") + QString::number(response.status) : codeText, text);
      }
    }
  }
  return statusError(response.status);
}

ApiClient::ApiClient(const QString& baseUrl, SecureAccountStateStore& store, Clock& clock, QString acceptLanguage)
    : baseUrl_(withApiPrefix(baseUrl)),
      store_(store),
      clock_(clock),
      acceptLanguage_(std::move(acceptLanguage)),
      http_(new QNetworkAccessManager()),
      refreshed_(std::make_shared<std::optional<AccountState>>()) {}

// The lifetime ends first: deleting the manager also deletes its replies, and a coroutine resumed
// by that must already find its guard gone.
ApiClient::~ApiClient() {
  life_.end();
  delete http_;
}

// Accepts a base with or without the prefix: "host", "host/" and "host/v1/" end as "host/v1". The
// result has no trailing slash because send() appends the path directly, so paths must begin with
// one.
QString ApiClient::withApiPrefix(QString base) {
  if (base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.endsWith(QStringLiteral("/v1"))) return base;
  return base + QStringLiteral("/v1");
}

QCoro::Task<Json> ApiClient::get(QString path, bool auth, Query query) {
  QCoro::Task<Json> asking = request("GET", std::move(path), auth, std::nullopt, std::move(query));
  co_return co_await std::move(asking);
}

QCoro::Task<Json> ApiClient::post(QString path, Json body, bool auth, std::optional<QString> bearer) {
  // A given bearer bypasses request(), so neither the store nor the renewal takes part, and `auth`
  // has no effect.
  if (bearer) {
    QCoro::Task<ApiResponse> sending = send("POST", std::move(path), bearer, std::move(body), {});
    const ApiResponse response = co_await std::move(sending);
    co_return decodeApiBody(response);
  }
  QCoro::Task<Json> asking = request("POST", std::move(path), auth, std::move(body), {});
  co_return co_await std::move(asking);
}

QCoro::Task<Json> ApiClient::patch(QString path, Json body) {
  QCoro::Task<Json> asking = request("PATCH", std::move(path), true, std::move(body), {});
  co_return co_await std::move(asking);
}

QCoro::Task<Json> ApiClient::del(QString path, std::optional<Json> body) {
  QCoro::Task<Json> asking = request("DELETE", std::move(path), true, std::move(body), {});
  co_return co_await std::move(asking);
}

// Returns an answer of any HTTP status for the caller to judge, and throws "network" when no
// complete answer arrived. The arguments are values because the coroutine may still need them
// after the caller's own have gone.
QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, std::optional<QString> token,
                                         std::optional<Json> body, Query query) {
  const LifetimeGuard guard = life_.guard();
  QUrl url(baseUrl_ + path);
  if (!query.isEmpty()) {
    QUrlQuery pairs;
    for (auto it = query.cbegin(); it != query.cend(); ++it) pairs.addQueryItem(it.key(), it.value());
    url.setQuery(pairs);
  }
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Accept-Language", acceptLanguage_.toLatin1());
  // A redirect is not followed: a 302 comes back as an answer and ends as an error, and the bearer
  // token does not travel to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QByteArray payload;
  if (body) {
    request.setRawHeader("Content-Type", "application/json");
    payload = QByteArray::fromStdString(body->dump());
  }
  if (token) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

  // The pointer becomes null if the reply is destroyed during a wait, for instance together with
  // the manager.
  const QPointer<QNetworkReply> reply(body ? http_->sendCustomRequest(request, method, payload)
                                           : http_->sendCustomRequest(request, method));
  // Runs on every way out, exceptions included, so a request that timed out does not keep loading.
  // deleteLater() is used because the coroutine may be resumed from one of the reply's own
  // signals.
  const auto release = qScopeGuard([reply] {
    if (!reply) return;
    reply->abort();
    reply->deleteLater();
  });
  QNetworkReply* raw = reply.data();
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
    // A declared length over the limit stops the transfer early; without one, `total` is -1 and
    // the received count decides.
    if (received > kMaxBodyBytes || total > kMaxBodyBytes) raw->abort();
  });

  // The head within 20 s, then the rest of the body within 20 s more.
  QCoro::Task<bool> heading = completesWithin(clock_, replyDone(reply), kTimeout);
  bool inTime = co_await std::move(heading);
  // Checked before clock_ is used again, since the client may have been destroyed during the wait.
  if (guard.gone()) throw AccountException(QStringLiteral("network"), QStringLiteral("closed"));
  // A valid status shows that the head has arrived, which earns a second wait. A silent server
  // thus fails after 20 s, a slow body after 40 s at the latest.
  if (!inTime && reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
    QCoro::Task<bool> reading = completesWithin(clock_, replyDone(reply), kTimeout);
    inTime = co_await std::move(reading);
    if (guard.gone()) throw AccountException(QStringLiteral("network"), QStringLiteral("closed"));
  }
  if (!inTime) throw AccountException(QStringLiteral("network"), QStringLiteral("timeout"));
  if (!reply) throw AccountException(QStringLiteral("network"), QStringLiteral("the request was cancelled"));

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt also reports HTTP statuses as errors, numbered from ContentAccessDenied up. A 404 therefore
  // passes through as an answer, while a refused connection, numbered lower, is thrown here.
  if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError ||
      (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)) {
    throw AccountException(QStringLiteral("network"), networkMessage(*reply));
  }
  ApiResponse response;
  response.status = status.toInt();
  // One byte more than allowed is requested, so a body of exactly the limit passes and a larger
  // one shows.
  response.body = reply->read(kMaxBodyBytes + 1);
  if (response.body.size() > kMaxBodyBytes) {
    throw AccountException(QStringLiteral("network"), QStringLiteral("answer too large"));
  }
  response.contentType = reply->rawHeader("Content-Type");
  if (reply->hasRawHeader("Retry-After")) response.retryAfter = reply->rawHeader("Retry-After");
  co_return response;
}

// Sends at most twice. The arguments are copied into the first send() because the second needs
// them again.
QCoro::Task<Json> ApiClient::request(QByteArray method, QString path, bool auth, std::optional<Json> body,
                                     Query query) {
  const LifetimeGuard guard = life_.guard();
  std::optional<QString> token;
  if (auth) {
    QCoro::Task<std::optional<AccountState>> reading = store_.read();
    const std::optional<AccountState> state = co_await std::move(reading);
    // Without a stored token nothing is sent; the caller gets the same code as for an expired
    // session.
    if (!state || !state->accessToken) {
      throw AccountException(QStringLiteral("token_expired"), QStringLiteral("not signed in"));
    }
    token = state->accessToken;
  }
  QCoro::Task<ApiResponse> sending = send(method, path, token, body, query);
  ApiResponse response = co_await std::move(sending);
  if (auth && isTokenExpired(response)) {
    QCoro::Task<std::optional<AccountState>> rereading = store_.read();
    // The store is read again because the token may have changed while this request was under way.
    // Example: two requests go out with token A, the first renews it to B, and the second, refused
    // later, finds B here and resends with it.
    const std::optional<AccountState> now = co_await std::move(rereading);
    if (guard.gone()) throw AccountException(QStringLiteral("network"), QStringLiteral("closed"));
    std::optional<QString> next;
    if (now && now->accessToken && now->accessToken != token) {
      // Another caller renewed the session meanwhile: its token, no renewal of our own.
      next = now->accessToken;
    } else {
      QCoro::Task<std::optional<AccountState>> renewing = refreshOnce();
      const std::optional<AccountState> renewed = co_await std::move(renewing);
      if (guard.gone()) throw AccountException(QStringLiteral("network"), QStringLiteral("closed"));
      // No state means that the session ended or had no refresh token. Other renewal failures
      // arrive as exceptions from refreshOnce().
      if (!renewed || !renewed->accessToken) throw AccountException(QStringLiteral("token_expired"));
      next = renewed->accessToken;
    }
    QCoro::Task<ApiResponse> resending = send(method, path, next, body, query);
    response = co_await std::move(resending);
  }
  // The second answer is final: another "token_expired" is thrown, not renewed again, so a server
  // that keeps refusing cannot cause a loop.
  co_return decodeApiBody(response);
}

QCoro::Task<std::optional<AccountState>> ApiClient::refreshOnce() {
  // The waiter takes its own share of the result, so it can still read it if the client is
  // destroyed during the renewal.
  const std::shared_ptr<std::optional<AccountState>> result = refreshed_;
  QCoro::Task<void> renewing = refresh_.run([this] { return doRefresh(); });
  co_await std::move(renewing);
  // A copy: co_return would move out of the value every waiter of this renewal reads.
  std::optional<AccountState> renewed = *result;
  co_return renewed;
}

// Leaves its outcome in refreshed_: the new state, or none when there is no refresh token or the
// session ended. Failures that say nothing about the session are thrown and leave the stored
// tokens alone.
QCoro::Task<void> ApiClient::doRefresh() {
  const LifetimeGuard guard = life_.guard();
  const std::shared_ptr<std::optional<AccountState>> result = refreshed_;
  // Cleared before the first wait, or a failed renewal would hand its waiters the tokens of an
  // earlier one.
  result->reset();
  QCoro::Task<std::optional<AccountState>> reading = store_.read();
  const std::optional<AccountState> state = co_await std::move(reading);
  if (guard.gone() || !state || !state->refreshToken) co_return;

  Json body = Json::object();
  body["refresh_token"] = state->refreshToken->toStdString();
  // Uses send(), not request(): an expired-token answer here must not start a renewal inside the
  // renewal.
  QCoro::Task<ApiResponse> sending = send("POST", QStringLiteral("/auth/refresh"), std::nullopt, body, {});
  const ApiResponse response = co_await std::move(sending);
  if (guard.gone()) co_return;

  if (isSuccess(response.status)) {
    const Json answer = decodeApiBody(response);
    const auto access = answer.find("access_token");
    const auto refresh = answer.find("refresh_token");
    // Both tokens are required before anything is stored, so the old pair is not replaced by half
    // of a new one.
    if (access == answer.end() || !access->is_string() || refresh == answer.end() || !refresh->is_string()) {
      throw AccountException(QStringLiteral("protocol"), QStringLiteral("renewal without tokens"));
    }
    AccountState next = *state;
    next.accessToken = QString::fromStdString(access->get<std::string>());
    next.refreshToken = QString::fromStdString(refresh->get<std::string>());
    // A callback replaces the write below, so it must bring the tokens into the store itself:
    // later requests read them there. The result is set after either has finished, so waiters do
    // not resend earlier.
    if (onTokensRotated_) {
      QCoro::Task<void> adopting = onTokensRotated_(*next.accessToken, *next.refreshToken);
      co_await std::move(adopting);
    } else {
      QCoro::Task<void> writing = store_.write(next);
      co_await std::move(writing);
    }
    *result = next;
    co_return;
  }

  const AccountException failure = apiErrorOf(response);
  // These two codes alone end the session. Anything else, such as "http_500", is thrown with the
  // tokens still stored, so a later request can try again.
  if (failure.code() != QStringLiteral("token_reused") && failure.code() != QStringLiteral("token_expired")) {
    throw failure;
  }
  // The loss is stored before the callback is told, so the callback already finds the state
  // without tokens. The result stays none, which request() reports as "token_expired".
  AccountState lost = state->withoutTokens();
  lost.sessionLost = true;
  QCoro::Task<void> writing = store_.write(lost);
  co_await std::move(writing);
  if (guard.gone()) co_return;
  if (onSessionLost_) {
    QCoro::Task<void> telling = onSessionLost_(failure);
    co_await std::move(telling);
  }
}

}  // namespace quorindal
