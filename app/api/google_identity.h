#pragma once

// Google sign-in through the system browser (RFC 8252): a one-shot listener on 127.0.0.1 at a
// random port receives the single redirect, PKCE (S256) and a random `state` tie it to this
// attempt, and the code is exchanged for an identity token. The browser opens through a
// function handed in, so tests follow the redirect themselves.

#include "api/account_service_impl.h"
#include "core/clock.h"
#include "core/coded_exception.h"
#include "core/lifetime.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTcpServer;

namespace quorindal {

// "unsupported", "no_id_token", "misconfigured" or "failed" (the provider's error as message).
class GoogleIdentityException : public CodedException {
 public:
  using CodedException::CodedException;
  QString toString() const { return QStringLiteral("GoogleIdentityException(") + code() + QStringLiteral(")"); }
};

struct GoogleOAuthSettings {
  QString clientId;  // of the build; empty: Google sign-in is unavailable
  QUrl authorizationEndpoint{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
  QUrl tokenEndpoint{QStringLiteral("https://oauth2.googleapis.com/token")};
  // Google's "Desktop app" clients want their secret at the code exchange even with PKCE. Google
  // does not hold an installed program's secret confidential (anyone can read it out of the
  // binary); PKCE and the loopback redirect are what protect the exchange. Empty: not sent.
  QString clientSecret;
  bool available() const { return !clientId.isEmpty(); }
};

class GoogleIdentityProvider {
 public:
  using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;
  static constexpr std::chrono::minutes kWaitForBrowser{5};
  // The redirect's request line and headers; the browser sends far less.
  static constexpr qint64 kMaxRedirectBytes = 16 * 1024;
  static constexpr qint64 kMaxTokenAnswerBytes = 64 * 1024;

  GoogleIdentityProvider(GoogleOAuthSettings settings, UrlOpener open, Clock& clock);
  ~GoogleIdentityProvider();

  // The identity, or none when the user cancelled ("access_denied", cancel(), no answer).
  QCoro::Task<std::optional<GoogleIdentity>> signIn();
  // Ends a sign-in that waits for the browser: it answers none.
  void cancel();
  void signOut() {}

  // The address an identity token names, read from its payload (the server checks the token).
  static std::optional<QString> emailOf(const QString& idToken);

 private:
  GoogleOAuthSettings settings_;
  UrlOpener open_;
  Clock& clock_;
  QNetworkAccessManager* http_;
  QTcpServer* listener_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
