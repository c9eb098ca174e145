/*
 * Plays the account service in memory over local HTTP: sign-in, devices, events, vault sync, relay
 * tickets and MCP requests. A request is recorded by receive, which may hold or delay it; process
 * then applies an arranged failure or asks answer, which finds the session, and route, which
 * changes the state and builds the reply. Accounts are keyed by normalised email and sessions by
 * access token. Refresh tokens map to access tokens, so these two maps have to change together.
 * Tests arrange and read the same state directly, without HTTP.
 */
#include "support/fake_account_server.h"

#include "support/fake_relay_server.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>

#include <algorithm>

namespace quorindal::test {

// What the server knows of one user. Keys and wrapped keys are opaque text: they are stored and
// compared, not decoded. The type is defined here, so the header can only name it.
struct FakeAccountServer::Account {
  QString id;
  QString email;
  bool verified = false;
  QString authKey;  // base64 as sent
  Json kdf;
  QString kdfSalt;
  QString wrappedVaultKey;
  QString recoveryWrappedVaultKey;
  QString recoveryAuthKey;
  QString locale = QStringLiteral("en");
  // One field serves both email verification and recovery, so a newer code replaces the older one.
  // Empty means that no code is pending.
  QString code;
  // Set when enrolment starts, while totpEnabled waits for a confirmed code, so a secret may exist
  // with TOTP still off.
  QString totpSecret;
  bool totpEnabled = false;
  bool googleLinked = false;
  bool productUpdates = false;
  std::vector<std::pair<QString, Json>> devices;  // id → entry, in order of arrival
  std::vector<Json> events;
  // Deleted rows stay as entries without a blob, so that other devices learn of the deletion when
  // they sync.
  QMap<QString, Row> rows;
  // Goes up by one for each row written and is stamped on that row, so a revision is unique within
  // the account and shows the order of writes.
  qint64 vaultRevision = 0;
  qint64 nextEvent = 1;
  std::vector<Json> mcpQueue;  // requests not yet handed out
  std::vector<Json> mcpGrants;
};

// One sign-in. A refresh gives it new tokens but keeps its account and device.
struct FakeAccountServer::Session {
  QString accessToken;
  QString refreshToken;
  QString accountId;
  QString deviceId;
  bool expired = false;
};

namespace {

// A missing key and a value that is not a string both give an empty string; callers that must tell
// "absent" from "empty" ask has() first.
QString text(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Tests presence alone: a null or wrongly typed value counts as present.
bool has(const Json& body, const char* key) { return body.is_object() && body.contains(key); }

// Builds the error envelope that the routes share. The "message" member is left out when empty, so
// clients see it only where there is a detail such as the offending field.
Json error(const QString& code, const QString& message = {}) {
  Json inner{{"code", code.toStdString()}};
  if (!message.isEmpty()) inner["message"] = message.toStdString();
  return Json{{"error", inner}};
}

// Collects bits and emits a character for each five. Leftover bits are padded with zeros on the
// right and no "=" is added: the byte 0xFF gives 31 and then 111 followed by 00, which is 28, so
// "74". Twenty bytes make exactly 32 characters.
QString base32(const QByteArray& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  QString out;
  int buffer = 0, bits = 0;
  for (const char c : bytes) {
    // Older bits pile up above the low `bits` ones, but the mask with 31 keeps them out of the
    // result.
    buffer = (buffer << 8) | quint8(c);
    bits += 8;
    while (bits >= 5) {
      out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  if (bits > 0) out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
  return out;
}

// The reverse of base32: lower case is accepted and characters outside the alphabet are skipped.
// Fewer than eight bits left at the end are padding and are dropped, so "74" gives the single byte
// 0xFF.
QByteArray fromBase32(const QString& text) {
  QByteArray out;
  int buffer = 0, bits = 0;
  for (const QChar c : text.toUpper()) {
    int value = -1;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) value = c.unicode() - 'A';
    if (c >= QLatin1Char('2') && c <= QLatin1Char('7')) value = c.unicode() - '2' + 26;
    if (value < 0) continue;
    buffer = (buffer << 5) | value;
    bits += 5;
    if (bits >= 8) {
      out.append(char((buffer >> (bits - 8)) & 0xff));
      bits -= 8;
    }
  }
  return out;
}

// The serial keeps tokens distinct whatever the random part turns out to be, and the prefix tells
// the kinds apart in a log.
QString randomToken(const char* prefix, quint64 serial) {
  return QString::fromLatin1(prefix) + QString::number(serial) + QLatin1Char('-') +
         QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Padded to six places, so 42 becomes "000042"; codes are compared as text, where the zeros count.
QString sixDigits() {
  return QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

}  // namespace

QString totpCode(const QString& base32Secret, qint64 unixSeconds) {
  // The moving factor is the number of 30-second steps as eight big-endian bytes: second 59 gives
  // 59 / 30 = 1.
  QByteArray counter(8, 0);
  qToBigEndian<quint64>(quint64(unixSeconds / 30), counter.data());
  const QByteArray mac = QMessageAuthenticationCode::hash(counter, fromBase32(base32Secret), QCryptographicHash::Sha1);
  // The low four bits of the last byte pick an offset of 0 to 15. Four bytes from there end at
  // index 18 at most, inside SHA-1's 20.
  const int offset = mac[mac.size() - 1] & 0x0f;
  // Clearing the top bit leaves a 31-bit number, so the result does not depend on how signs are
  // treated. The casts to quint8 stop negative chars from spreading ones into the higher bytes.
  const quint32 value = (quint32(quint8(mac[offset]) & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16) |
                        (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
  return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

FakeAccountServer::FakeAccountServer(quint16 port) {
  // No route is registered with the HTTP server, so requests all end in this handler and pass
  // through one recorded path.
  server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    receive(request, std::move(responder));
  });
  // Keeps the port that listen reports, so baseUrl is right when the system picks one for port 0.
  port_ = server_.listen(QHostAddress::LocalHost, port);
}

// Defined here and not in the header because destroying the owned Account and Session objects
// needs their full types.
FakeAccountServer::~FakeAccountServer() = default;

QString FakeAccountServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

// Counts requests as they arrived, including those that were held, dropped or answered with an
// arranged failure.
int FakeAccountServer::count(const QString& method, const QString& path) const {
  return int(requestsTo(method, path).size());
}

QList<FakeAccountServer::Request> FakeAccountServer::requestsTo(const QString& method, const QString& path) const {
  QList<Request> found;
  for (const Request& request : requests_) {
    if (request.method == method && request.path == path) found.append(request);
  }
  return found;
}

// --- arranging and reading state

FakeAccountServer::Account* FakeAccountServer::accountByEmail(const QString& email) {
  const auto it = accounts_.find(email.trimmed().toLower());
  return it == accounts_.end() ? nullptr : it->second.get();
}

const FakeAccountServer::Account* FakeAccountServer::accountByEmail(const QString& email) const {
  const auto it = accounts_.find(email.trimmed().toLower());
  return it == accounts_.end() ? nullptr : it->second.get();
}

FakeAccountServer::Account* FakeAccountServer::accountById(const QString& id) {
  // The map is keyed by email, so finding an id means walking through it.
  for (auto& [email, account] : accounts_) {
    if (account->id == id) return account.get();
  }
  return nullptr;
}

QString FakeAccountServer::codeFor(const QString& email) const {
  const Account* account = accountByEmail(email);
  return account ? account->code : QString();
}

bool FakeAccountServer::hasAccount(const QString& email) const { return accountByEmail(email) != nullptr; }

QString FakeAccountServer::userIdOf(const QString& email) const {
  const Account* account = accountByEmail(email);
  return account ? account->id : QString();
}

QMap<QString, FakeAccountServer::Row> FakeAccountServer::rowsOf(const QString& email) const {
  const Account* account = accountByEmail(email);
  return account ? account->rows : QMap<QString, Row>();
}

qint64 FakeAccountServer::vaultRevisionOf(const QString& email) const {
  const Account* account = accountByEmail(email);
  return account ? account->vaultRevision : 0;
}

// offsetSteps moves the clock by whole 30-second steps: -1 gives the previous code. The routes
// accept the current step's code alone. Works from the start of enrolment, before TOTP is switched
// on.
QString FakeAccountServer::totpCodeFor(const QString& email, qint64 offsetSteps) const {
  const Account* account = accountByEmail(email);
  if (!account || account->totpSecret.isEmpty()) return {};
  return totpCode(account->totpSecret, QDateTime::currentSecsSinceEpoch() + offsetSteps * 30);
}

QByteArray FakeAccountServer::authKeyOf(const QString& email) const {
  const Account* account = accountByEmail(email);
  return account ? account->authKey.toLatin1() : QByteArray();
}

qint64 FakeAccountServer::addEvent(const QString& email, Json event) {
  Account* account = accountByEmail(email);
  if (!account) return 0;
  // Ids rise by one per account and events are appended, so the list stays sorted by id, which the
  // paging of /account/events relies on. 0 tells the caller that the account is unknown.
  const qint64 id = account->nextEvent++;
  event["id"] = id;
  // A test may supply its own time; otherwise the event is stamped with the present one.
  if (!event.contains("at")) event["at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
  account->events.push_back(std::move(event));
  return id;
}

void FakeAccountServer::addEventTo(Account& account, const QString& event, Json extra) {
  extra["event"] = event.toStdString();
  addEvent(account.email, std::move(extra));
}

// Changes what prelogin reports for the account and nothing else: the stored auth key stays, so a
// client that derives with the new parameters gets another key.
void FakeAccountServer::setPreloginKdf(const QString& email, Json kdf) {
  if (Account* account = accountByEmail(email)) account->kdf = std::move(kdf);
}

void FakeAccountServer::putRow(const QString& email, const QString& id, std::optional<QString> blob, bool deleted) {
  Account* account = accountByEmail(email);
  if (!account) return;
  // Writes without the conflict check of POST /vault/items, as if another device had already
  // pushed the row. The revision rises first, so the row carries the new value, and a deleted row
  // loses its blob.
  account->rows[id] = Row{++account->vaultRevision, deleted, deleted ? std::nullopt : std::move(blob)};
}

// The token stays valid for repeated sign-ins. The email is normalised here so that it matches the
// account map's keys.
void FakeAccountServer::acceptGoogleToken(const QString& token, const QString& email) {
  googleTokens_.insert(token, email.trimmed().toLower());
}

// Marks the access tokens alone; the refresh tokens still work, so a client can be seen recovering
// from "token_expired".
void FakeAccountServer::expireAccessTokens() {
  for (auto& [token, session] : sessions_) session->expired = true;
}

// Queues an answer that process gives in place of the real one. An empty method matches whatever
// method is used on the path, and a count of 0 or less still works once, since the count is
// checked after use.
void FakeAccountServer::failNext(const QString& method, const QString& path, int status, QByteArray body,
                                 std::optional<QByteArray> retryAfter, int times) {
  failures_.append(Failure{method, path, status, std::move(body), std::move(retryAfter), false, times});
}

// Uses the same queue as failNext, so arranged failures and drops for a path happen in the order
// they were added.
void FakeAccountServer::dropNext(const QString& method, const QString& path, int times) {
  failures_.append(Failure{method, path, 0, {}, std::nullopt, true, times});
}

// One call catches one request: receive removes the entry when it matches. Holding two requests to
// the same path takes two calls.
void FakeAccountServer::hold(const QString& method, const QString& path) { holds_.emplace_back(method, path); }

void FakeAccountServer::releaseHeld() {
  // Holds that have not caught a request are dropped too, so later requests pass freely.
  holds_.clear();
  // The waiting requests are taken out first, so one held while this loop runs goes into a fresh
  // list and does not disturb the iteration.
  std::vector<Held> waiting = std::move(held_);
  held_.clear();
  for (Held& one : waiting) {
    // A client that gave up closed its connection, and the server deleted its socket: the
    // responder would write through a dangling pointer.
    if (!one.socket || one.socket->state() != QAbstractSocket::ConnectedState) continue;
    // Answered against the present state, not the state at arrival: failures or changes arranged
    // while the request was held take effect.
    process(one.request, *one.responder);
  }
}

// --- the wire

void FakeAccountServer::receive(const QHttpServerRequest& incoming, QHttpServerResponder&& responder) {
  Request request;
  switch (incoming.method()) {
    case QHttpServerRequest::Method::Get:
      request.method = QStringLiteral("GET");
      break;
    case QHttpServerRequest::Method::Post:
      request.method = QStringLiteral("POST");
      break;
    case QHttpServerRequest::Method::Patch:
      request.method = QStringLiteral("PATCH");
      break;
    case QHttpServerRequest::Method::Delete:
      request.method = QStringLiteral("DELETE");
      break;
    default:
      request.method = QStringLiteral("OTHER");
      break;
  }
  request.path = incoming.url().path();
  // Three characters go, so "/v1/auth/login" is recorded as "/auth/login", the form that the
  // routes and the test helpers use.
  if (request.path.startsWith(QStringLiteral("/v1"))) request.path = request.path.mid(3);
  for (const auto& [key, value] : incoming.query().queryItems(QUrl::FullyDecoded)) request.query.insert(key, value);
  const QByteArray body = incoming.body();
  // Parsing without exceptions turns malformed JSON into a discarded value. That is not an object,
  // so route sees an empty body, just as for null.
  request.body = body.isEmpty() ? Json(nullptr) : Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  request.authorization = incoming.value("Authorization");
  request.acceptLanguage = incoming.value("Accept-Language");
  // Recorded before holding, delaying or failing, so a test can wait for a request to arrive while
  // its answer is still pending.
  requests_.append(request);

  for (auto it = holds_.begin(); it != holds_.end(); ++it) {
    if (it->first == request.method && it->second == request.path) {
      // The entry is removed and the function returns straight after, so the invalid iterator is
      // not used again.
      holds_.erase(it);
      {
        auto kept = std::make_unique<QHttpServerResponder>(std::move(responder));
        // Read from the moved responder. QPointer turns null when the socket is deleted, which is
        // how releaseHeld notices a client that has gone.
        QPointer<QTcpSocket> socket = kept->socket();
        held_.push_back(Held{request, std::move(kept), socket});
      }
      return;
    }
  }
  if (delayMs_ > 0) {
    // The responder can be moved but not copied, so a shared pointer carries it into the timer's
    // callback. With `server_` as context, the callback is cancelled if the server object goes
    // first.
    auto later = std::make_shared<QHttpServerResponder>(std::move(responder));
    QTimer::singleShot(delayMs_, &server_, [this, request, later] { process(request, *later); });
    return;
  }
  process(request, responder);
}

void FakeAccountServer::process(const Request& request, QHttpServerResponder& responder) {
  // The first arranged failure that fits wins, so several queued for one path are used up in the
  // order they were added.
  for (qsizetype i = 0; i < failures_.size(); ++i) {
    Failure& failure = failures_[i];
    if ((!failure.method.isEmpty() && failure.method != request.method) || failure.path != request.path) continue;
    // Copied because removing the entry on the next line would leave `failure` dangling.
    const Failure now = failure;
    if (--failure.times <= 0) failures_.removeAt(i);
    if (now.drop) {
      // Aborting closes the connection with no reply at all, so the client sees a network error
      // and not an HTTP status.
      if (QTcpSocket* socket = responder.socket()) socket->abort();
      return;
    }
    if (now.retryAfter) {
      responder.write(now.body, {{"Content-Type", "application/json"}, {"Retry-After", *now.retryAfter}},
                      QHttpServerResponder::StatusCode(now.status));
    } else {
      responder.write(now.body, "application/json", QHttpServerResponder::StatusCode(now.status));
    }
    return;
  }
  // Runs after arranged failures and before the answer is worked out, so a change it makes to the
  // state shows in this very reply.
  if (beforeAnswer_) beforeAnswer_(request);
  const Answer reply = answer(request);
  const QByteArray bytes = QByteArray::fromStdString(reply.body.dump());
  responder.write(bytes, "application/json", QHttpServerResponder::StatusCode(reply.status));
}

// Returns the caller's session, or null with `failure` filled in. A missing Bearer header gives
// "unauthenticated"; a token that is unknown, replaced or expired gives "token_expired".
FakeAccountServer::Session* FakeAccountServer::sessionOf(const Request& request, Answer& failure) {
  if (!request.authorization.startsWith("Bearer ")) {
    failure = {401, error(QStringLiteral("unauthenticated"))};
    return nullptr;
  }
  // Seven is the length of "Bearer " with its space.
  const QString token = QString::fromUtf8(request.authorization.mid(7));
  const auto it = sessions_.find(token);
  if (it == sessions_.end() || it->second->expired) {
    failure = {401, error(QStringLiteral("token_expired"))};
    return nullptr;
  }
  return it->second.get();
}

// Shared by password and Google sign-in, once their checks have passed. Several sessions may exist
// for one account, and even for one device.
FakeAccountServer::Answer FakeAccountServer::issueSession(Account& account, const Json& device) {
  auto session = std::make_unique<Session>();
  session->accessToken = randomToken("at", nextToken_++);
  session->refreshToken = randomToken("rt", nextToken_++);
  session->accountId = account.id;
  session->deviceId = text(device, "id");
  // A sign-in that names no device still gets tokens but leaves the device list alone.
  if (!session->deviceId.isEmpty()) {
    const auto known = std::find_if(account.devices.begin(), account.devices.end(),
                                    [&](const auto& entry) { return entry.first == session->deviceId; });
    Json entry{{"id", session->deviceId.toStdString()},
               {"name", text(device, "name").toStdString()},
               {"platform", text(device, "platform").toStdString()},
               {"last_seen_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
               {"last_ip", "127.0.0.1"}};
    if (known == account.devices.end()) {
      account.devices.emplace_back(session->deviceId, entry);
      // The entry has just been added, so a size above 1 means that there was a device before it.
      // The account's first device raises no event, and a known one is merely updated.
      if (account.devices.size() > 1)
        addEventTo(account, QStringLiteral("new_device"), {{"device", text(device, "name").toStdString()}});
    } else {
      known->second = entry;
    }
  }
  Answer reply;
  reply.body = Json{{"wrapped_vault_key", account.wrappedVaultKey.toStdString()},
                    {"access_token", session->accessToken.toStdString()},
                    {"refresh_token", session->refreshToken.toStdString()},
                    {"user",
                     {{"id", account.id.toStdString()},
                      {"email", account.email.toStdString()},
                      {"locale", account.locale.toStdString()}}}};
  // Both maps are filled here: the refresh token leads to the access token, and that to the
  // session. The session is moved last, because the lines above still read it.
  refreshTokens_.insert(session->refreshToken, session->accessToken);
  sessions_[session->accessToken] = std::move(session);
  return reply;
}

FakeAccountServer::Answer FakeAccountServer::answer(const Request& request) {
  const QString& p = request.path;
  const Json& body = request.body.is_object() ? request.body : Json::object();
  // Signing in cannot require a session, so the paths under /auth/ skip the check. Logout is the
  // exception, as it must know which session to end.
  const bool open = p.startsWith(QStringLiteral("/auth/")) && p != QStringLiteral("/auth/logout");
  if (open) return route(request, nullptr, nullptr);
  Answer failure;
  Session* session = sessionOf(request, failure);
  if (!session) return failure;
  Account* account = accountById(session->accountId);
  if (!account) return {401, error(QStringLiteral("token_expired"))};
  (void)body;
  return route(request, account, session);
}

// `account` and `session` are null for the open /auth/ paths. The routes are tried from the top,
// and those below the catch-all for /auth/ use the two pointers without a check.
FakeAccountServer::Answer FakeAccountServer::route(const Request& request, Account* account, Session* session) {
  const QString& m = request.method;
  const QString& p = request.path;
  // Anything but an object becomes an empty one, so the lookups below find missing fields where a
  // malformed body came in.
  const Json body = request.body.is_object() ? request.body : Json::object();
  const auto is = [&](const char* method, const char* path) {
    return m == QLatin1String(method) && p == QLatin1String(path);
  };
  const auto bad = [](const QString& code, const QString& message = {}) { return Answer{400, error(code, message)}; };

  // --- registration and sign-in
  if (is("POST", "/auth/register")) {
    const QString email = text(body, "email").trimmed().toLower();
    for (const char* key : {"email", "auth_key", "kdf", "kdf_salt", "wrapped_vault_key", "recovery_wrapped_vault_key",
                            "recovery_auth_key", "locale"}) {
      // The first missing field is named in the message. Presence is what is checked; the contents
      // are stored as they come.
      if (!has(body, key)) return Answer{422, error(QStringLiteral("validation_failed"), QString::fromLatin1(key))};
    }
    if (accountByEmail(email)) return Answer{409, error(QStringLiteral("email_taken"))};
    auto account = std::make_unique<Account>();
    account->id = QString::number(nextUser_++);
    account->email = email;
    account->authKey = text(body, "auth_key");
    account->kdf = body["kdf"];
    account->kdfSalt = text(body, "kdf_salt");
    account->wrappedVaultKey = text(body, "wrapped_vault_key");
    account->recoveryWrappedVaultKey = text(body, "recovery_wrapped_vault_key");
    account->recoveryAuthKey = text(body, "recovery_auth_key");
    account->locale = text(body, "locale");
    // The account exists from here on but stays unverified, so login answers "email_unverified"
    // until this code is sent back.
    account->code = sixDigits();
    accounts_[email] = std::move(account);
    return Answer{201, Json::object()};
  }
  if (is("POST", "/auth/verify-email")) {
    Account* found = accountByEmail(text(body, "email"));
    // The test for an empty code matters: after use the code is empty, and a request without
    // "code" also reads as empty, so the two would match.
    if (!found || found->code.isEmpty() || found->code != text(body, "code"))
      return bad(QStringLiteral("invalid_code"));
    found->verified = true;
    found->code.clear();
    return {};
  }
  if (is("POST", "/auth/resend-code")) {
    // The reply is the same for an unknown, a verified and a waiting account, so it does not tell
    // whether the address is registered.
    if (Account* found = accountByEmail(text(body, "email")); found && !found->verified) found->code = sixDigits();
    return {};
  }
  if (is("POST", "/auth/prelogin")) {
    const Account* found = accountByEmail(text(body, "email"));
    if (!found) {
      // Unknown addresses get stable made-up parameters, so the answer says nothing.
      const QByteArray salt =
          QCryptographicHash::hash(text(body, "email").toUtf8(), QCryptographicHash::Sha256).left(16);
      return {200, Json{{"kdf", {{"algo", "argon2id"}, {"m", 19456}, {"t", 2}, {"p", 1}}},
                        {"kdf_salt", salt.toBase64().toStdString()}}};
    }
    return {200, Json{{"kdf", found->kdf}, {"kdf_salt", found->kdfSalt.toStdString()}}};
  }
  if (is("POST", "/auth/login")) {
    Account* found = accountByEmail(text(body, "email"));
    // An unknown email and a wrong key share one answer. The key is checked before the verified
    // flag, so "email_unverified" is told only to someone who has the key.
    if (!found || found->authKey != text(body, "auth_key")) return {401, error(QStringLiteral("invalid_credentials"))};
    if (!found->verified) return {403, error(QStringLiteral("email_unverified"))};
    if (found->totpEnabled) {
      // A missing code and a wrong one have different errors, so that the client knows whether to
      // ask for a code or to report a mistake.
      if (!has(body, "totp")) return {401, error(QStringLiteral("totp_required"))};
      if (text(body, "totp") != totpCode(found->totpSecret, QDateTime::currentSecsSinceEpoch()))
        return {401, error(QStringLiteral("totp_invalid"))};
    }
    return issueSession(*found, body.value("device", Json::object()));
  }
  if (is("POST", "/auth/refresh")) {
    const QString refresh = text(body, "refresh_token");
    // Used tokens are remembered so that a second use is told apart from a token the server does
    // not know.
    if (usedRefreshTokens_.contains(refresh)) return {401, error(QStringLiteral("token_reused"))};
    if (!refreshTokens_.contains(refresh)) return {401, error(QStringLiteral("token_expired"))};
    // A refresh token works once: it leaves the live map and joins the used set before the session
    // is looked up.
    const QString oldAccess = refreshTokens_.take(refresh);
    usedRefreshTokens_.insert(refresh);
    const auto it = sessions_.find(oldAccess);
    // Removing a device or an account deletes its sessions but leaves their refresh tokens in the
    // map, so a token may lead to no session.
    if (it == sessions_.end()) return {401, error(QStringLiteral("token_expired"))};
    // The access token is the map's key, so the session is taken out, renamed and put back under
    // the new token. The old access token is unknown from then on.
    std::unique_ptr<Session> moved = std::move(it->second);
    sessions_.erase(it);
    moved->accessToken = randomToken("at", nextToken_++);
    moved->refreshToken = randomToken("rt", nextToken_++);
    moved->expired = false;
    refreshTokens_.insert(moved->refreshToken, moved->accessToken);
    // Built before the session is moved into the map, after which `moved` is null.
    Json reply{{"access_token", moved->accessToken.toStdString()},
               {"refresh_token", moved->refreshToken.toStdString()}};
    sessions_[moved->accessToken] = std::move(moved);
    return {200, reply};
  }
  if (is("POST", "/auth/logout")) {
    if (session) {
      // The refresh token goes first, because erasing the entry destroys the session that holds
      // its text.
      refreshTokens_.remove(session->refreshToken);
      sessions_.erase(session->accessToken);
    }
    return {};
  }
  if (is("POST", "/auth/recover/start")) {
    // Answers alike for known and unknown addresses; a test reads the code through codeFor.
    if (Account* found = accountByEmail(text(body, "email"))) found->code = sixDigits();
    return {};
  }
  if (is("POST", "/auth/recover/finish")) {
    Account* found = accountByEmail(text(body, "email"));
    // A wrong or expired code is told apart from a recovery key that is not the account's.
    if (!found || found->code.isEmpty() || found->code != text(body, "code")) {
      return {422, error(QStringLiteral("validation_failed"), QStringLiteral("code"))};
    }
    if (found->recoveryAuthKey != text(body, "recovery_auth_key")) {
      return {401, error(QStringLiteral("invalid_credentials"))};
    }
    // The code is spent and a recover token takes its place. That token is tied to the email, so
    // the reset request need not name the account.
    found->code.clear();
    const QString token = randomToken("rc", nextToken_++);
    recoverTokens_.insert(token, found->email);
    return {200, Json{{"recovery_wrapped_vault_key", found->recoveryWrappedVaultKey.toStdString()},
                      {"recover_token", token.toStdString()}}};
  }
  if (is("POST", "/auth/recover/reset")) {
    const QString token = text(body, "recover_token");
    if (!recoverTokens_.contains(token)) return {401, error(QStringLiteral("invalid_credentials"))};
    // Taking the token out of the map makes it good for one reset.
    Account* found = accountByEmail(recoverTokens_.take(token));
    // The auth key, its derivation parameters and the wrapped vault key change together, since
    // they all follow from the new password. The recovery key's fields stay as they were.
    found->authKey = text(body, "auth_key");
    found->kdf = body.value("kdf", Json::object());
    found->kdfSalt = text(body, "kdf_salt");
    found->wrappedVaultKey = text(body, "wrapped_vault_key");
    return {};
  }
  if (is("POST", "/auth/google")) {
    const QString email = googleTokens_.value(text(body, "id_token"));
    if (email.isEmpty()) return {401, error(QStringLiteral("google_failed"))};
    Account* found = accountByEmail(email);
    if (!found && has(body, "register")) {
      Json reg = body["register"];
      // The email known for the Google token replaces whatever the client put in the form, so
      // nobody can register another address this way.
      reg["email"] = email.toStdString();
      // Registration runs through the ordinary route, so its field checks apply here too and its
      // errors are passed on below.
      Request creating{QStringLiteral("POST"), QStringLiteral("/auth/register"), {}, reg, {}, {}};
      const Answer made = route(creating, nullptr, nullptr);
      if (made.status >= 300) return made;
      found = accountByEmail(email);
      // The Google token already vouches for the address, so no emailed code is needed before this
      // account can sign in with its password.
      found->verified = true;
      found->googleLinked = true;
    }
    if (!found) return {404, error(QStringLiteral("account_not_found"))};
    if (!found->googleLinked) {
      // An existing account is linked only with proof of its password key; matching emails are not
      // enough. Once linked, later sign-ins skip this step.
      if (!has(body, "auth_key")) return {409, error(QStringLiteral("link_proof_required"))};
      if (text(body, "auth_key") != found->authKey) return {401, error(QStringLiteral("invalid_credentials"))};
      found->googleLinked = true;
      addEventTo(*found, QStringLiteral("google_linked"));
    }
    if (found->totpEnabled) {
      if (!has(body, "totp")) return {401, error(QStringLiteral("totp_required"))};
      if (text(body, "totp") != totpCode(found->totpSecret, QDateTime::currentSecsSinceEpoch()))
        return {401, error(QStringLiteral("totp_invalid"))};
    }
    return issueSession(*found, body.value("device", Json::object()));
  }
  // Ends the /auth/ paths. Without it an unknown one would run on into the code below with a null
  // account.
  if (p.startsWith(QStringLiteral("/auth/"))) return {404, error(QStringLiteral("not_found"))};

  // --- the signed-in account
  const auto proves = [&](const Json& map) { return text(map, "current_auth_key") == account->authKey; };
  const Json user{{"id", account->id.toStdString()},
                  {"email", account->email.toStdString()},
                  {"totp_enabled", account->totpEnabled},
                  {"google_linked", account->googleLinked},
                  {"locale", account->locale.toStdString()}};
  if (is("GET", "/account")) return {200, Json{{"user", user}}};
  if (p == QLatin1String("/relay/listen") || is("POST", "/relay/connect")) {
    // Without a relay attached the relay paths answer 503, so a test can play a service that has
    // none.
    if (!relay_) return {503, error(QStringLiteral("relay_unavailable"))};
    const QString expires = QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODate);
    const auto ticket = [&](const QString& value) {
      return Answer{200, Json{{"ticket", value.toStdString()},
                              {"url", relay_->url().toStdString()},
                              {"expires_at", expires.toStdString()}}};
    };
    if (is("DELETE", "/relay/listen")) return {};
    // A listen ticket is bound to the device of the calling session, a dial ticket to the device
    // named in the body.
    if (is("POST", "/relay/listen")) return ticket(relay_->issueListenTicket(session->deviceId));
    const QString target = text(body, "device_id");
    if (target.isEmpty()) return Answer{422, error(QStringLiteral("validation_failed"), QStringLiteral("device_id"))};
    // Asked of the relay itself, so a device that is registered but not listening at this moment
    // is refused.
    if (!relay_->isListening(target)) return {404, error(QStringLiteral("not_listening"))};
    return ticket(relay_->issueDialTicket(target));
  }
  if (is("DELETE", "/account")) {
    // Having a session is not enough for sensitive changes: the body must repeat the current auth
    // key as "current_auth_key".
    if (!proves(body)) return {401, error(QStringLiteral("invalid_credentials"))};
    // Copied because erasing the entry destroys the account, and its email is the key being
    // erased. The sessions go first, while the account's id can still be read.
    const QString email = account->email;
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second->accountId == account->id; });
    accounts_.erase(email);
    return {};
  }
  if (is("GET", "/account/devices")) {
    Json list = Json::array();
    for (const auto& [id, entry] : account->devices) {
      // The "current" flag depends on who asks, so it is put on a copy and not on the stored
      // entry.
      Json copy = entry;
      copy["current"] = id == session->deviceId;
      list.push_back(copy);
    }
    return {200, Json{{"devices", list}}};
  }
  if (m == QLatin1String("DELETE") && p.startsWith(QStringLiteral("/account/devices/"))) {
    const QString id = p.mid(QStringLiteral("/account/devices/").size());
    std::erase_if(account->devices, [&](const auto& entry) { return entry.first == id; });
    // Removing the device ends its sessions too, so its next request gets "token_expired". This
    // may destroy the caller's own session, which is not used after this line.
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second->deviceId == id; });
    addEventTo(*account, QStringLiteral("device_revoked"));
    return {};
  }
  if (is("GET", "/account/events")) {
    const qint64 after = request.query.value(QStringLiteral("after")).toLongLong();
    // A missing or unreadable limit reads as 0 and is raised to 1, so a request without one gets
    // pages of a single event.
    const qint64 limit = std::clamp<qint64>(request.query.value(QStringLiteral("limit")).toLongLong(), 1, 100);
    Json page = Json::array();
    bool more = false;
    for (const Json& event : account->events) {
      if (event["id"].get<qint64>() <= after) continue;
      // The page is full and yet another newer event was found, so there is more. With events 1 to
      // 5, after=1 and limit=2, the page holds 2 and 3, stops at 4 and reports last_id 3.
      if (qint64(page.size()) == limit) {
        more = true;
        break;
      }
      page.push_back(event);
    }
    Json reply{{"events", page}, {"has_more", more}};
    // An empty page has no last_id, so the client has to keep the position it had.
    if (!page.empty()) reply["last_id"] = page.back()["id"];
    return {200, reply};
  }
  if (is("POST", "/account/events")) {
    addEventTo(*account, text(body, "event"), {{"device", text(body, "device_name").toStdString()}});
    return {};
  }
  if (is("PATCH", "/account/locale")) {
    account->locale = text(body, "locale");
    return {200, Json{{"locale", account->locale.toStdString()}}};
  }
  if (is("GET", "/account/notifications")) return {200, Json{{"product_updates", account->productUpdates}}};
  if (is("PATCH", "/account/notifications")) {
    account->productUpdates = body.value("product_updates", false);
    return {};
  }
  if (is("POST", "/account/totp/enable")) {
    if (!proves(body)) return {401, error(QStringLiteral("invalid_credentials"))};
    // Twenty random bytes become 32 base32 characters with no bits left over.
    QByteArray secret(20, 0);
    for (char& c : secret) c = char(QRandomGenerator::global()->bounded(256));
    account->totpSecret = base32(secret);
    // TOTP stays off until a code made from the new secret is confirmed, so a setup that is broken
    // off does not block the next sign-in.
    account->totpEnabled = false;
    const QString url = QStringLiteral("otpauth://totp/Quorindal:%1?secret=%2&issuer=Quorindal")
                            .arg(account->email, account->totpSecret);
    return {200, Json{{"secret", account->totpSecret.toStdString()}, {"otpauth_url", url.toStdString()}}};
  }
  if (is("POST", "/account/totp/confirm")) {
    if (account->totpSecret.isEmpty()) return bad(QStringLiteral("totp_setup_required"));
    if (text(body, "code") != totpCode(account->totpSecret, QDateTime::currentSecsSinceEpoch()))
      return bad(QStringLiteral("totp_invalid"));
    account->totpEnabled = true;
    addEventTo(*account, QStringLiteral("totp_enabled"));
    Json codes = Json::array();
    // Fixed texts that are handed out but not stored: no route here accepts one in place of a TOTP
    // code.
    for (int i = 0; i < 10; ++i) codes.push_back(QStringLiteral("code-%1").arg(i + 1).toStdString());
    return {200, Json{{"recovery_codes", codes}}};
  }
  if (is("POST", "/account/totp/disable")) {
    // Switching TOTP off takes both proofs, the password key and a current code.
    if (!proves(body)) return {401, error(QStringLiteral("invalid_credentials"))};
    if (text(body, "code") != totpCode(account->totpSecret, QDateTime::currentSecsSinceEpoch()))
      return bad(QStringLiteral("totp_invalid"));
    account->totpEnabled = false;
    // Cleared so that totpCodeFor gives nothing and a new confirm has to begin with enable.
    account->totpSecret.clear();
    addEventTo(*account, QStringLiteral("totp_disabled"));
    return {};
  }
  if (is("POST", "/account/recovery-key")) {
    if (!proves(body)) return {401, error(QStringLiteral("invalid_credentials"))};
    // The two values belong to one recovery key, so they are replaced together: recover/finish
    // checks the second and then hands out the first.
    account->recoveryWrappedVaultKey = text(body, "recovery_wrapped_vault_key");
    account->recoveryAuthKey = text(body, "recovery_auth_key");
    addEventTo(*account, QStringLiteral("recovery_key_rotated"));
    return {};
  }
  if (is("POST", "/account/password")) {
    if (!proves(body)) return {401, error(QStringLiteral("invalid_credentials"))};
    if (account->totpEnabled) {
      if (!has(body, "totp")) return {401, error(QStringLiteral("totp_required"))};
      if (text(body, "totp") != totpCode(account->totpSecret, QDateTime::currentSecsSinceEpoch()))
        return {401, error(QStringLiteral("totp_invalid"))};
    }
    // As in a recovery reset, these four fields change as one. The vault rows are untouched, since
    // the client sends its vault key wrapped anew. Sessions stay as they are, hence the count of 0
    // revoked devices.
    account->authKey = text(body, "auth_key");
    account->kdf = body.value("kdf", Json::object());
    account->kdfSalt = text(body, "kdf_salt");
    account->wrappedVaultKey = text(body, "wrapped_vault_key");
    addEventTo(*account, QStringLiteral("password_changed"));
    return {200, Json{{"revoked_devices", 0}}};
  }
  if (is("DELETE", "/account/google")) {
    if (!proves(body)) return {401, error(QStringLiteral("invalid_credentials"))};
    account->googleLinked = false;
    return {};
  }
  if (p.startsWith(QStringLiteral("/mcp/"))) return mcpRoute(request, *account);
  if (is("GET", "/vault/items")) {
    const qint64 since = request.query.value(QStringLiteral("since")).toLongLong();
    const qint64 limit = std::clamp<qint64>(request.query.value(QStringLiteral("limit")).toLongLong(), 1, 500);
    // Works once: an empty page that still claims more, for testing that a client does not take an
    // empty page for the end. It carries no vault_revision.
    if (emptyPageWithMore_) {
      emptyPageWithMore_ = false;
      return {200, Json{{"items", Json::array()}, {"has_more", true}}};
    }
    // The rows are kept by id, but a client continues from the highest revision it has seen, so
    // the page must come in order of revision. With revisions 3, 5 and 9, since=3 and limit=1, it
    // gets 5 and has_more.
    std::vector<std::pair<qint64, QString>> newer;
    for (auto it = account->rows.cbegin(); it != account->rows.cend(); ++it) {
      if (it->revision > since) newer.emplace_back(it->revision, it.key());
    }
    std::sort(newer.begin(), newer.end());
    Json items = Json::array();
    for (qsizetype i = 0; i < qsizetype(newer.size()) && i < limit; ++i) {
      const Row& row = account->rows[newer[i].second];
      items.push_back(Json{{"id", newer[i].second.toStdString()},
                           {"revision", row.revision},
                           {"deleted", row.deleted},
                           {"blob", row.blob ? Json(row.blob->toStdString()) : Json(nullptr)}});
    }
    return {
        200,
        Json{{"items", items}, {"has_more", qint64(newer.size()) > limit}, {"vault_revision", account->vaultRevision}}};
  }
  if (is("POST", "/vault/items")) {
    const Json items = body.value("items", Json::array());
    // Too large a batch is refused before the first item is handled, so none of it is stored.
    // Exactly 100 items pass.
    if (!items.is_array() || items.size() > 100) return {413, error(QStringLiteral("payload_too_large"))};
    Json results = Json::array();
    for (const Json& item : items) {
      const QString id = text(item, "id");
      const qint64 base = item.value("base_revision", qint64(0));
      const bool deleted = item.value("deleted", false);
      const auto existing = account->rows.find(id);
      // A write must name the revision it was based on, and 0 for an id the server has not seen.
      // Deleted rows keep their revision, so bringing one back needs that number and not 0.
      if (existing == account->rows.end() ? base != 0 : existing->revision != base) {
        Json result{{"id", id.toStdString()}, {"status", "conflict"}};
        // The server's version is sent along so that the client can merge without another request.
        // For an id the server does not have, there is nothing to send.
        if (existing != account->rows.end()) {
          result["server"] = Json{{"revision", existing->revision},
                                  {"deleted", existing->deleted},
                                  {"blob", existing->blob ? Json(existing->blob->toStdString()) : Json(nullptr)}};
        }
        results.push_back(result);
        // A conflict skips this item alone; the others in the batch are still stored.
        continue;
      }
      // Accepted items get revisions in batch order: from 7, two of them become 8 and 9. If one id
      // comes twice with the same base, the second meets the revision just given and conflicts.
      Row row{++account->vaultRevision, deleted, deleted ? std::nullopt : std::optional<QString>(text(item, "blob"))};
      account->rows[id] = row;
      results.push_back(Json{{"id", id.toStdString()}, {"status", "ok"}, {"revision", row.revision}});
    }
    return {200, Json{{"results", results}, {"vault_revision", account->vaultRevision}}};
  }
  return {404, error(QStringLiteral("not_found"))};
}

// An id or expiry already in the request is kept, so a test can choose its own. Negative
// expiresInSeconds makes a request that is out of date before it is polled.
QString FakeAccountServer::queueMcpRequest(const QString& email, Json request, int expiresInSeconds) {
  Account* account = accountByEmail(email);
  if (!account) return {};
  if (!has(request, "id")) request["id"] = QStringLiteral("req-%1").arg(nextMcp_++).toStdString();
  if (!has(request, "expires_at"))
    request["expires_at"] =
        QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds).toString(Qt::ISODateWithMs).toStdString();
  account->mcpQueue.push_back(request);
  const Json& id = request["id"];
  // A JSON-RPC id may be a number: 7 is returned as "7", the text to look for in the result's
  // path.
  return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump());
}

// Empty until the client has posted a result for the id, so a test can poll for it.
std::optional<Json> FakeAccountServer::mcpResultOf(const QString& requestId) const {
  const auto found = mcpResults_.find(requestId);
  if (found == mcpResults_.end()) return std::nullopt;
  return *found;
}

QString FakeAccountServer::addMcpGrant(const QString& email, const QString& clientName,
                                       std::optional<QString> approvedOn) {
  Account* account = accountByEmail(email);
  if (!account) return {};
  // Requests, grants and authorizations draw on one counter, so a number is not reused among them.
  const QString id = QStringLiteral("grant-%1").arg(nextMcp_++);
  Json grant{{"id", id.toStdString()},
             {"client_name", clientName.toStdString()},
             {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}};
  if (approvedOn) grant["approved_on"] = approvedOn->toStdString();
  account->mcpGrants.push_back(grant);
  return id;
}

QStringList FakeAccountServer::mcpGrantIdsOf(const QString& email) const {
  QStringList ids;
  if (const Account* account = accountByEmail(email))
    for (const Json& grant : account->mcpGrants) ids << text(grant, "id");
  return ids;
}

QString FakeAccountServer::addMcpAuthorization(const QString& userCode, const QString& clientName,
                                               std::optional<QString> redirectHost) {
  const QString id = QStringLiteral("auth-%1").arg(nextMcp_++);
  // Belongs to no account yet: whoever approves it with the matching id gets the grant.
  mcpAuthorizations_.append(McpAuthorization{id, userCode, clientName, std::move(redirectHost)});
  return id;
}

FakeAccountServer::Answer FakeAccountServer::mcpRoute(const Request& request, Account& account) {
  const QString& m = request.method;
  const QString p = request.path.mid(QStringLiteral("/mcp").size());
  const Json body = request.body.is_object() ? request.body : Json::object();
  const Answer notFound{404, error(QStringLiteral("not_found"))};
  // Without the leading slash, "/requests/req-1/result" splits into "requests", "req-1" and
  // "result", which the routes below match by position.
  const QStringList parts = p.mid(1).split(QLatin1Char('/'));
  const auto decoded = [&](int i) { return QUrl::fromPercentEncoding(parts.value(i).toUtf8()); };
  if (m == QLatin1String("GET") && p == QLatin1String("/requests")) {
    Json requests = Json::array();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Json& queued : account.mcpQueue) {
      const QDateTime expires = QDateTime::fromString(text(queued, "expires_at"), Qt::ISODateWithMs);
      // An expiry that is missing or cannot be parsed does not count as past, so such a request is
      // still delivered.
      if (expires.isValid() && expires < now) continue;  // the assistant stopped waiting
      requests.push_back(queued);
    }
    // A request is handed out once. Expired ones leave the queue here as well, although the reply
    // does not list them.
    account.mcpQueue.clear();
    Json reply{{"requests", requests}};
    if (mcpPollAfter_) reply["poll_after"] = *mcpPollAfter_;
    return {200, reply};
  }
  if (m == QLatin1String("POST") && parts.size() == 3 && parts[0] == QLatin1String("requests") &&
      parts[2] == QLatin1String("result")) {
    const QString id = decoded(1);
    // Stored before the callback runs, so the callback can already read it through mcpResultOf. A
    // second result for the same id replaces the first.
    mcpResults_.insert(id, body);
    if (onMcpResult_) onMcpResult_(id);
    return {};
  }
  if (m == QLatin1String("GET") && p == QLatin1String("/grants")) return {200, Json{{"grants", account.mcpGrants}}};
  if (m == QLatin1String("DELETE") && p == QLatin1String("/grants")) {
    account.mcpGrants.clear();
    return {};
  }
  if (m == QLatin1String("DELETE") && parts.size() == 2 && parts[0] == QLatin1String("grants")) {
    const QString id = decoded(1);
    const auto before = account.mcpGrants.size();
    std::erase_if(account.mcpGrants, [&](const Json& grant) { return text(grant, "id") == id; });
    // The size before and after tells whether the id existed, so removing a grant twice gives 404
    // the second time.
    return before == account.mcpGrants.size() ? notFound : Answer{};
  }
  if (m == QLatin1String("POST") && p == QLatin1String("/authorizations/lookup")) {
    const QString code = text(body, "user_code");
    // Looking a code up does not use it up; the entry stays until it is approved or denied.
    for (const McpAuthorization& found : mcpAuthorizations_) {
      if (found.code != code) continue;
      Json reply{{"id", found.id.toStdString()},
                 {"client_name", found.clientName.toStdString()},
                 {"expires_at", QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODate).toStdString()}};
      if (found.redirectHost) reply["redirect_host"] = found.redirectHost->toStdString();
      return {200, reply};
    }
    return notFound;
  }
  if (m == QLatin1String("POST") && parts.size() == 3 && parts[0] == QLatin1String("authorizations")) {
    const QString id = decoded(1);
    const auto found = std::find_if(mcpAuthorizations_.begin(), mcpAuthorizations_.end(),
                                    [&](const McpAuthorization& a) { return a.id == id; });
    if (found == mcpAuthorizations_.end()) return notFound;
    if (parts[2] == QLatin1String("approve")) {
      // Approval needs TOTP on the account. The refusal returns before the entry is erased, so the
      // user can set TOTP up and approve the same request afterwards.
      if (!account.totpEnabled) return {403, error(QStringLiteral("totp_setup_required"))};
      // Adds to the account's grants and leaves the list of authorizations alone, so `found` is
      // still valid for the erase below.
      addMcpGrant(account.email, found->clientName, QStringLiteral("this device"));
    } else if (parts[2] != QLatin1String("deny")) {
      return notFound;
    }
    // Approving and denying both use the authorization up, so a second decision gets 404.
    mcpAuthorizations_.erase(found);
    return {200, Json{{"ok", true}}};
  }
  return notFound;
}

// Holds each field that /auth/register insists on, so it passes as it is. The keys are filler, fit
// for tests that do not decrypt anything.
Json placeholderRegistration(const std::string& email) {
  return Json{{"email", email},
              {"auth_key", "a2V5"},
              {"kdf", Json{{"algo", "argon2id"}, {"m", 19456}, {"t", 2}, {"p", 1}}},
              {"kdf_salt", "c2FsdA=="},
              {"wrapped_vault_key", "w"},
              {"recovery_wrapped_vault_key", "r"},
              {"recovery_auth_key", "k"},
              {"locale", "en"}};
}

}  // namespace quorindal::test
