#pragma once

// The one HTTP client of the account server. Prefixes "/v1", sends JSON with the language and
// bearer headers, renews an expired token once for every caller waiting on it, and turns every
// failure (transport, status, error body, bad JSON) into an AccountException. Tokens are read
// from the account-state store on every authenticated request and never logged.

#include "api/account_exception.h"
#include "api/account_state.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/lifetime.h"
#include "core/single_flight.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace quorindal {

class SecureAccountStateStore;

// One answer as read off the wire, before it is judged.
struct ApiResponse {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
  std::optional<QByteArray> retryAfter;
};

// The decoded body: an object, or {"data": v} for any other JSON value. Throws "protocol"
// "invalid json" for text that is not JSON (or nests too deeply, or is too large).
Json decodeApiBody(const ApiResponse& response);
// The failure a non-2xx answer stands for; never throws.
AccountException apiErrorOf(const ApiResponse& response);

class ApiClient {
 public:
  using SessionLostCallback = std::function<QCoro::Task<void>(AccountException)>;
  using TokensRotatedCallback = std::function<QCoro::Task<void>(QString accessToken, QString refreshToken)>;
  using Query = QMap<QString, QString>;

  static constexpr std::chrono::seconds kTimeout{20};
  // No answer of this server comes near it; a larger one is cut off as a network failure.
  static constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

  ApiClient(const QString& baseUrl, SecureAccountStateStore& store, Clock& clock, QString acceptLanguage);
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  static QString withApiPrefix(QString base);
  const QString& baseUrl() const { return baseUrl_; }

  QCoro::Task<Json> get(QString path, bool auth = true, Query query = {});
  // With `bearer`: exactly that token, never renewed (a session that was never adopted).
  QCoro::Task<Json> post(QString path, Json body, bool auth = false, std::optional<QString> bearer = std::nullopt);
  QCoro::Task<Json> patch(QString path, Json body);
  QCoro::Task<Json> del(QString path, std::optional<Json> body = std::nullopt);

  void setOnSessionLost(SessionLostCallback callback) { onSessionLost_ = std::move(callback); }
  void setOnTokensRotated(TokensRotatedCallback callback) { onTokensRotated_ = std::move(callback); }

 private:
  QCoro::Task<ApiResponse> send(QByteArray method, QString path, std::optional<QString> token, std::optional<Json> body,
                                Query query);
  QCoro::Task<Json> request(QByteArray method, QString path, bool auth, std::optional<Json> body, Query query);
  QCoro::Task<std::optional<AccountState>> refreshOnce();
  QCoro::Task<void> doRefresh();

  QString baseUrl_;
  SecureAccountStateStore& store_;
  Clock& clock_;
  QString acceptLanguage_;
  QNetworkAccessManager* http_;
  SingleFlight refresh_;
  // What the last renewal yielded (none: the session ended); read by everyone who waited on it.
  std::shared_ptr<std::optional<AccountState>> refreshed_;
  SessionLostCallback onSessionLost_;
  TokensRotatedCallback onTokensRotated_;
  Lifetime life_;
};

}  // namespace quorindal
