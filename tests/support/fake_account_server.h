#pragma once

// The account server on 127.0.0.1, speaking the paths, bodies, answers and errors the account
// engine relies on: accounts with e-mailed codes (read through codeFor), rotating session tokens
// ("token_reused" when an old refresh token comes back), devices, security events, vault rows
// with revisions and pages, conflicts, TOTP (RFC 6238), recovery, password change and Google.
// Switches drive the failure paths: a delay, expired tokens, a failing answer (with its status,
// body and "retry-after"), a dropped connection, a held request, a "has_more" empty page.

#include "core/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHttpServer>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;

namespace quorindal::test {

class FakeRelayServer;

class FakeAccountServer {
 public:
  struct Request {
    QString method;
    QString path;  // without "/v1"
    QMap<QString, QString> query;
    Json body;
    QByteArray authorization;
    QByteArray acceptLanguage;
  };
  struct Row {
    qint64 revision = 0;
    bool deleted = false;
    std::optional<QString> blob;
  };

  // On a free port, or on `port` (a program built for that address); listening() tells.
  explicit FakeAccountServer(quint16 port = 0);
  ~FakeAccountServer();
  bool listening() const { return port_ != 0; }
  FakeAccountServer(const FakeAccountServer&) = delete;
  FakeAccountServer& operator=(const FakeAccountServer&) = delete;

  // "http://127.0.0.1:<port>" (the client adds "/v1").
  QString baseUrl() const;

  // --- What was asked
  const QList<Request>& requests() const { return requests_; }
  int count(const QString& method, const QString& path) const;
  QList<Request> requestsTo(const QString& method, const QString& path) const;
  void clearRequests() { requests_.clear(); }

  // --- Accounts
  // The last code e-mailed to the address (registration or recovery); empty when none.
  QString codeFor(const QString& email) const;
  bool hasAccount(const QString& email) const;
  QString userIdOf(const QString& email) const;
  QMap<QString, Row> rowsOf(const QString& email) const;
  qint64 vaultRevisionOf(const QString& email) const;
  // The current TOTP code of the account's secret (enrolled or pending).
  QString totpCodeFor(const QString& email, qint64 offsetSteps = 0) const;
  QByteArray authKeyOf(const QString& email) const;
  // Adds a security event; the id is the next one of the account.
  qint64 addEvent(const QString& email, Json event);
  // Overrides the KDF answer of /auth/prelogin for the address.
  void setPreloginKdf(const QString& email, Json kdf);
  // Rows put straight on the server, as another device would push them.
  void putRow(const QString& email, const QString& id, std::optional<QString> blob, bool deleted = false);
  // An identity token the Google endpoint accepts for the address.
  void acceptGoogleToken(const QString& token, const QString& email);

  // --- The MCP connector
  // Queues an assistant's tool call for the account; `request` holds "tool", "arguments",
  // "client_name", "grant_id" as the server would send them; "id" and "expires_at" (`expiresIn`
  // from now) are added when missing. Returns the id. A fetch hands each request out once.
  QString queueMcpRequest(const QString& email, Json request, int expiresInSeconds = 600);
  void setMcpPollAfter(std::optional<Json> pollAfter) { mcpPollAfter_ = std::move(pollAfter); }
  // The body posted as the answer of a request, when one was.
  std::optional<Json> mcpResultOf(const QString& requestId) const;
  // Calls `hook` whenever a request is answered.
  void setOnMcpResult(std::function<void(const QString&)> hook) { onMcpResult_ = std::move(hook); }
  // A grant of the account; returns its id.
  QString addMcpGrant(const QString& email, const QString& clientName,
                      std::optional<QString> approvedOn = std::nullopt);
  QStringList mcpGrantIdsOf(const QString& email) const;
  // A pending authorization that a user code finds; approving it makes a grant of that client,
  // and needs the account's second factor ("totp_setup_required" otherwise).
  QString addMcpAuthorization(const QString& userCode, const QString& clientName,
                              std::optional<QString> redirectHost = std::nullopt);

  // --- The relay: "/relay/listen" and "/relay/connect" hand out its tickets ("not_listening"
  // for a device without a listen socket). Without one, both answer "relay_unavailable".
  void attachRelay(FakeRelayServer* relay) { relay_ = relay; }

  // --- Switches
  void setDelayMs(int ms) { delayMs_ = ms; }
  // Every access token issued so far answers 401 "token_expired" from now on.
  void expireAccessTokens();
  // The next request to method+path (empty method: any) answers this instead.
  void failNext(const QString& method, const QString& path, int status, QByteArray body,
                std::optional<QByteArray> retryAfter = std::nullopt, int times = 1);
  // The next request to method+path gets its connection closed without an answer.
  void dropNext(const QString& method, const QString& path, int times = 1);
  // The next request to method+path waits until releaseHeld(); heldCount() says how many wait.
  void hold(const QString& method, const QString& path);
  void releaseHeld();
  int heldCount() const { return int(held_.size()); }
  // The next vault page answers an empty page with "has_more" true.
  void emptyPageWithMoreNext() { emptyPageWithMore_ = true; }
  // Called with each request before it is answered (after hold and delay).
  void setBeforeAnswer(std::function<void(const Request&)> hook) { beforeAnswer_ = std::move(hook); }

 private:
  struct Account;
  struct Session;
  struct Failure {
    QString method, path;
    int status = 0;
    QByteArray body;
    std::optional<QByteArray> retryAfter;
    bool drop = false;
    int times = 1;
  };
  struct Held {
    Request request;
    std::unique_ptr<QHttpServerResponder> responder;
    QPointer<QTcpSocket> socket;  // gone when the client gave up meanwhile
  };
  struct Answer {
    int status = 200;
    Json body = Json::object();
    std::optional<QByteArray> retryAfter;
  };

  void receive(const QHttpServerRequest& request, QHttpServerResponder&& responder);
  void process(const Request& request, QHttpServerResponder& responder);
  Answer answer(const Request& request);
  Answer route(const Request& request, Account* account, Session* session);
  Account* accountByEmail(const QString& email);
  const Account* accountByEmail(const QString& email) const;
  Account* accountById(const QString& id);
  Session* sessionOf(const Request& request, Answer& failure);
  Answer issueSession(Account& account, const Json& device);
  void addEventTo(Account& account, const QString& event, Json extra = Json::object());

  QHttpServer server_;
  quint16 port_ = 0;
  QList<Request> requests_;
  std::map<QString, std::unique_ptr<Account>> accounts_;  // by lower-cased e-mail
  std::map<QString, std::unique_ptr<Session>> sessions_;  // by access token
  QMap<QString, QString> refreshTokens_;                  // refresh token → access token
  QSet<QString> usedRefreshTokens_;
  QMap<QString, QString> googleTokens_;
  QMap<QString, QString> recoverTokens_;  // token → e-mail
  QList<Failure> failures_;
  std::vector<std::pair<QString, QString>> holds_;
  std::vector<Held> held_;
  struct McpAuthorization {
    QString id, code, clientName;
    std::optional<QString> redirectHost;
  };
  std::optional<Json> mcpPollAfter_;
  QMap<QString, Json> mcpResults_;
  std::function<void(const QString&)> onMcpResult_;
  QList<McpAuthorization> mcpAuthorizations_;
  quint64 nextMcp_ = 1;
  Answer mcpRoute(const Request& request, Account& account);
  int delayMs_ = 0;
  bool emptyPageWithMore_ = false;
  quint64 nextToken_ = 1;
  quint64 nextUser_ = 1;
  std::function<void(const Request&)> beforeAnswer_;
  FakeRelayServer* relay_ = nullptr;
};

// RFC 6238 with SHA-1, 30 s steps and six digits, of a base32 secret.
QString totpCode(const QString& base32Secret, qint64 unixSeconds);

// The body of a "/auth/register" the fake takes: the address given, every secret a placeholder.
// Tests that need an account but not its keys register with it, then verify the e-mailed code.
Json placeholderRegistration(const std::string& email);

}  // namespace quorindal::test
