/*
 * Signs a user in with Google through the system browser and returns the ID token with the email
 * read from it. signIn() listens on a loopback port, opens the authorization page and lets
 * awaitRedirect() take the browser's return from that port. It then checks the state value and
 * exchanges the code, together with the PKCE verifier, for tokens. None stands for a sign-in that
 * was cancelled, denied or timed out; other failures throw GoogleIdentityException. listener_
 * holds the current attempt's server, which cancel() or a newer signIn() takes away to end the
 * wait.
 */
#include "api/google_identity.h"

#include "core/bounded_json.h"
#include "core/crypto/bytes.h"
#include "core/signal_or_gone.h"
#include "core/task_within.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

namespace quorindal {
namespace {

// The unpadded form that PKCE and JWTs use: 32 bytes give 43 characters instead of 44 with a "=".
QString base64Url(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// There is no Content-Length, so the end of the connection marks the end of the page.
const QByteArray kPage =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
    "<!doctype html><meta charset=utf-8><title>Quorindal</title>"
    "<p>You can close this window and return to Quorindal.</p>";

// What the single redirect brought: its query, or none when nothing usable came.
struct Redirect {
  std::optional<QUrlQuery> query;
};

// Leaves `result` without a query on every failure, which signIn() treats as a cancelled attempt.
// The result is shared because signIn() may time out and return while this coroutine still waits.
QCoro::Task<void> awaitRedirect(QPointer<QTcpServer> listener, std::shared_ptr<Redirect> result) {
  if (!listener) co_return;
  // A connection that is already queued does not emit newConnection again, so waiting for the
  // signal would miss it.
  if (!listener->hasPendingConnections()) {
    QCoro::Task<bool> connecting = signalOrGone(listener.data(), &QTcpServer::newConnection);
    if (!co_await std::move(connecting) || !listener) co_return;
  }
  QTcpSocket* socket = listener->nextPendingConnection();
  if (!socket) co_return;
  const QPointer<QTcpSocket> guarded(socket);
  const auto closing = qScopeGuard([guarded] {
    if (guarded) guarded->deleteLater();
  });
  QByteArray head;
  while (guarded && !head.contains("\r\n\r\n") && head.size() <= GoogleIdentityProvider::kMaxRedirectBytes) {
    // Waits only with nothing buffered: bytes that have already arrived need not cause another
    // readyRead.
    if (guarded->bytesAvailable() == 0) {
      QCoro::Task<bool> reading = signalOrGone(socket, &QTcpSocket::readyRead);
      if (!co_await std::move(reading) || !guarded) co_return;
    }
    // Reads up to one byte past the limit, so that an oversized head can be told from one that
    // just fits.
    head += guarded->read(GoogleIdentityProvider::kMaxRedirectBytes + 1 - head.size());
  }
  if (!guarded || head.size() > GoogleIdentityProvider::kMaxRedirectBytes) co_return;
  // Example: "GET /?code=abc&state=xyz HTTP/1.1" splits into the method, the target and the
  // version; the target is parsed as a relative URL.
  const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
  if (requestLine.size() < 2 || requestLine[0] != "GET") co_return;
  const QUrl target(QString::fromLatin1(requestLine[1]));
  // The query stays encoded until single values are read, so a "%26" inside a value is not taken
  // for a separator.
  result->query = QUrlQuery(target.query(QUrl::FullyEncoded));
  guarded->write(kPage);
  guarded->flush();
  guarded->disconnectFromHost();
}

QCoro::Task<void> replyFinished(QPointer<QNetworkReply> reply) {
  // finished is emitted once, so waiting for it after the fact would not end.
  if (!reply || reply->isFinished()) co_return;
  QCoro::Task<bool> finishing = signalOrGone(reply.data(), &QNetworkReply::finished);
  co_await std::move(finishing);
}

}  // namespace

GoogleIdentityProvider::GoogleIdentityProvider(GoogleOAuthSettings settings, UrlOpener open, Clock& clock)
    : settings_(std::move(settings)), open_(std::move(open)), clock_(clock), http_(new QNetworkAccessManager()) {}

GoogleIdentityProvider::~GoogleIdentityProvider() {
  // Ended before cancel(), so that a signIn() resumed by the listener's deletion finds its guard
  // gone and leaves the members alone.
  life_.end();
  cancel();
  delete http_;
}

// Deleting the listener makes awaitRedirect() give up and signIn() return none. A token exchange
// that has already begun is not interrupted.
void GoogleIdentityProvider::cancel() {
  if (QTcpServer* listener = std::exchange(listener_, nullptr)) listener->deleteLater();
}

// Reads the claims from the middle of the token's three dot-separated parts. Any other shape,
// oversized part, bad JSON or missing email gives none instead of an exception.
std::optional<QString> GoogleIdentityProvider::emailOf(const QString& idToken) {
  const QStringList parts = idToken.split(QLatin1Char('.'));
  if (parts.size() != 3 || parts[1].size() > 16 * 1024) return std::nullopt;
  const QByteArray payload =
      QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  try {
    const Json claims = parseBoundedJson(payload, 8);
    const auto email = claims.find("email");
    if (email == claims.end() || !email->is_string() || email->get_ref<const std::string&>().size() > 320) {
      return std::nullopt;
    }
    return QString::fromStdString(email->get<std::string>());
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

QCoro::Task<std::optional<GoogleIdentity>> GoogleIdentityProvider::signIn() {
  if (!settings_.available()) throw GoogleIdentityException(QStringLiteral("unsupported"));
  const LifetimeGuard guard = life_.guard();
  // A new attempt replaces a running one, whose signIn() then returns none.
  cancel();
  auto* listener = new QTcpServer();
  // Port 0 lets the system pick a free port; the redirect URI below is built from the one it
  // chose.
  if (!listener->listen(QHostAddress::LocalHost, 0)) {
    delete listener;
    throw GoogleIdentityException(QStringLiteral("failed"), QStringLiteral("no loopback port"));
  }
  listener->setMaxPendingConnections(1);
  listener_ = listener;
  const QPointer<QTcpServer> held(listener);
  const auto closing = qScopeGuard([this, held, guard] {
    if (!held) return;
    // listener_ is cleared only while it still points to this attempt's server, since a newer
    // signIn() may have put its own there. The guard is asked first because the provider itself
    // may be gone.
    if (!guard.gone() && listener_ == held.data()) listener_ = nullptr;
    held->deleteLater();
  });

  const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(listener->serverPort());
  // The verifier stays here until the token request; the browser's URL carries only its SHA-256
  // hash. A code caught on its way back is of no use without the verifier.
  const QString verifier = base64Url(randomBytes(32));
  const QString challenge = base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
  const QString state = base64Url(randomBytes(16));
  QUrl url = settings_.authorizationEndpoint;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("client_id"), settings_.clientId);
  query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
  query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
  query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email"));
  query.addQueryItem(QStringLiteral("state"), state);
  query.addQueryItem(QStringLiteral("code_challenge"), challenge);
  query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
  url.setQuery(query);

  auto redirect = std::make_shared<Redirect>();
  // The task starts running at once, so it is already waiting when the browser opens. Its time
  // limit starts later, after open_ has finished.
  QCoro::Task<void> waiting = awaitRedirect(held, redirect);
  QCoro::Task<bool> opening = open_(url);
  if (!co_await std::move(opening)) {
    throw GoogleIdentityException(QStringLiteral("failed"), QStringLiteral("the browser did not open"));
  }
  if (guard.gone()) co_return std::nullopt;
  QCoro::Task<bool> bounded = completesWithin(clock_, std::move(waiting), kWaitForBrowser);
  const bool inTime = co_await std::move(bounded);
  if (guard.gone() || !inTime || !redirect->query) co_return std::nullopt;

  const QUrlQuery& answer = *redirect->query;
  // Compared before the error or the code is looked at, so a redirect that does not belong to this
  // attempt is refused whatever it says.
  if (answer.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
    throw GoogleIdentityException(QStringLiteral("failed"), QStringLiteral("state_mismatch"));
  }
  if (answer.hasQueryItem(QStringLiteral("error"))) {
    const QString error = answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    // The user's refusal on the consent page counts as a cancelled sign-in, not as a failure.
    if (error == QStringLiteral("access_denied")) co_return std::nullopt;
    throw GoogleIdentityException(
        error == QStringLiteral("invalid_client") || error == QStringLiteral("unauthorized_client")
            ? QStringLiteral("misconfigured")
            : QStringLiteral("failed"),
        error.left(64));
  }
  const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
  if (code.isEmpty()) throw GoogleIdentityException(QStringLiteral("failed"), QStringLiteral("no_code"));

  QUrlQuery form;
  form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
  form.addQueryItem(QStringLiteral("code"), code);
  form.addQueryItem(QStringLiteral("code_verifier"), verifier);
  form.addQueryItem(QStringLiteral("client_id"), settings_.clientId);
  if (!settings_.clientSecret.isEmpty()) form.addQueryItem(QStringLiteral("client_secret"), settings_.clientSecret);
  // The token endpoint expects the same redirect URI as the authorization request, port included.
  form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
  QNetworkRequest request(settings_.tokenEndpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
  const QPointer<QNetworkReply> reply(http_->post(request, form.toString(QUrl::FullyEncoded).toLatin1()));
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  // An already finished reply skips the wait. During the wait the reply may be destroyed, hence
  // the second check of the pointer.
  if (!reply->isFinished()) {
    QCoro::Task<bool> exchanged = completesWithin(clock_, replyFinished(reply), std::chrono::seconds(20));
    if (!co_await std::move(exchanged) || !reply) {
      throw GoogleIdentityException(QStringLiteral("failed"), QStringLiteral("timeout"));
    }
  }
  if (guard.gone()) co_return std::nullopt;
  const QByteArray body = reply->read(kMaxTokenAnswerBytes + 1);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  Json token;
  try {
    // Parsed before the status is judged, so an error page that is not JSON gives "bad_answer"
    // whatever its status.
    token = parseBoundedJson(body.left(kMaxTokenAnswerBytes), 8);
  } catch (const Json::exception&) {
    throw GoogleIdentityException(QStringLiteral("failed"), QStringLiteral("bad_answer"));
  }
  if (status == 400 || status == 401) {
    const auto error = token.find("error");
    // A rejected client points to the configured settings and not to the user, so it gets its own
    // code.
    if (error != token.end() && error->is_string() && *error == "invalid_client") {
      throw GoogleIdentityException(QStringLiteral("misconfigured"));
    }
  }
  const auto idToken = token.find("id_token");
  if (status < 200 || status > 299 || idToken == token.end() || !idToken->is_string() ||
      idToken->get_ref<const std::string&>().empty()) {
    // Example: a 200 without a token gives "no_id_token" with "http_200", a 500 gives "failed"
    // with "http_500".
    throw GoogleIdentityException(
        status >= 200 && status <= 299 ? QStringLiteral("no_id_token") : QStringLiteral("failed"),
        QStringLiteral("http_") + QString::number(status));
  }
  const QString text = QString::fromStdString(idToken->get<std::string>());
  // An unreadable email does not fail the sign-in; the identity then carries an empty one.
  co_return GoogleIdentity{text, emailOf(text).value_or(QString())};
}

}  // namespace quorindal
