// Google sign-in through a stand-in browser that follows the loopback redirect, a fake Google
// token endpoint on 127.0.0.1 and the fake account server.

#include "account_fixture.h"

#include "api/google_identity.h"
#include "engine/engine_google_sign_in.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

QString idTokenFor(const QString& email) {
  const auto part = [](const QByteArray& json) {
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  return part(R"({"alg":"none"})") + "." + part(QByteArray(R"({"email":")") + email.toUtf8() + R"("})") + ".sig";
}

// Google's two ends: the page (played by the stand-in browser) and the token endpoint.
class FakeGoogle {
 public:
  FakeGoogle() {
    server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
      const QUrlQuery form(QString::fromUtf8(request.body()));
      exchanges.append(form);
      // A desktop client's exchange without its secret is refused, as Google does.
      if (!secret.isEmpty() && form.queryItemValue("client_secret", QUrl::FullyDecoded) != secret) {
        responder.write(R"({"error":"invalid_request","error_description":"client_secret is missing."})",
                        "application/json", QHttpServerResponder::StatusCode(400));
        return;
      }
      const QString code = form.queryItemValue("code");
      const QString verifier = form.queryItemValue("code_verifier");
      const QString challenge =
          QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
      if (!codes_.contains(code) || codes_.value(code) != challenge) {
        responder.write(R"({"error":"invalid_grant"})", "application/json", QHttpServerResponder::StatusCode(400));
        return;
      }
      const QString token = idTokenFor(email);
      responder.write(QByteArray(R"({"id_token":")") + token.toUtf8() + R"("})", "application/json");
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  GoogleOAuthSettings settings() const {
    return {QStringLiteral("test-client"), QUrl("http://127.0.0.1:1/auth"),
            QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(port_))};
  }
  // The browser: Google's page answers at once with a code (or the error) on the redirect.
  GoogleIdentityProvider::UrlOpener browser() {
    return [this](QUrl url) -> QCoro::Task<bool> {
      const QUrlQuery query(url);
      opened.append(url);
      QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
      QUrlQuery answer;
      if (!error.isEmpty()) {
        answer.addQueryItem("error", error);
      } else {
        const QString code = QStringLiteral("code-%1").arg(opened.size());
        codes_.insert(code, query.queryItemValue("code_challenge"));
        answer.addQueryItem("code", code);
      }
      answer.addQueryItem("state", query.queryItemValue("state", QUrl::FullyDecoded));
      back.setQuery(answer);
      QNetworkReply* reply = http_.get(QNetworkRequest(back));
      QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
      co_return true;
    };
  }

  QString email = QStringLiteral("ada@example.com");
  QString error;
  QString secret;  // the client's secret that the token endpoint wants; none when empty
  QList<QUrl> opened;
  QList<QUrlQuery> exchanges;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
  QMap<QString, QString> codes_;  // code → challenge
  QNetworkAccessManager http_;
};

class GoogleSignInTest : public AccountTest {
 protected:
  std::unique_ptr<GoogleIdentityProvider> provider() {
    return std::make_unique<GoogleIdentityProvider>(google.settings(), google.browser(), clock);
  }
  FakeGoogle google;
};

TEST_F(GoogleSignInTest, AnUnknownAccountIsCreatedWithTheTypedPasswordAndAnotherDeviceCompletesWithIt) {
  server.acceptGoogleToken(idTokenFor(kAccountEmail), kAccountEmail);
  auto a = makeDevice();
  addHost(*a, "web");
  auto identity = provider();
  EngineGoogleSignInActions actions(a->account(), *identity, clock);
  try {
    runTask(actions.signIn(std::nullopt, std::nullopt, std::nullopt));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "account_not_found");
  }
  EXPECT_EQ(actions.linkEmail(), kAccountEmail);
  // The retry with the password reuses the identity: Google's page does not open again.
  EXPECT_EQ(runTask(actions.signIn(std::nullopt, QString(kAccountPassword), std::nullopt)),
            GoogleSignInOutcome::signedIn);
  EXPECT_EQ(google.opened.size(), 1);
  const QUrlQuery asked(google.opened[0]);
  EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
  EXPECT_TRUE(QUrl(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded)).host() == "127.0.0.1");
  settle(*a);
  EXPECT_EQ(recordsBesideDeviceKey(*a), 1);

  // Another device: Google proves the address, the master password opens the account's vault.
  auto b = makeDevice();
  auto second = provider();
  EngineGoogleSignInActions other(b->account(), *second, clock);
  EXPECT_EQ(runTask(other.signIn(std::nullopt, std::nullopt, std::nullopt)), GoogleSignInOutcome::passwordRequired);
  EXPECT_EQ(other.pendingEmail(), kAccountEmail);
  runTask(other.cancel());
  EXPECT_EQ(server.count("POST", "/auth/logout"), 1);
  EXPECT_FALSE(other.pendingEmail());

  EXPECT_EQ(runTask(other.signIn(std::nullopt, std::nullopt, std::nullopt)), GoogleSignInOutcome::passwordRequired);
  runTask(other.completePassword(kAccountPassword));
  settle(*b);
  EXPECT_EQ(b->account().status().value(), AccountStatus::signedIn);
  EXPECT_TRUE(b->host("web"));
}

TEST_F(GoogleSignInTest, ClosingGooglesPageCancelsQuietly) {
  auto a = makeDevice();
  auto identity = provider();
  EngineGoogleSignInActions actions(a->account(), *identity, clock);
  google.error = "access_denied";
  EXPECT_FALSE(runTask(actions.signIn(std::nullopt, std::nullopt, std::nullopt)));
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_FALSE(actions.linkEmail());
}

// The secret of a desktop client goes to the token endpoint only, never into the page the
// browser opens; a build without it is refused by such a client and the failure says so.
TEST_F(GoogleSignInTest, ADesktopClientsSecretGoesOnlyWithTheCodeExchange) {
  google.secret = QStringLiteral("GOCSPX-test_secret");
  GoogleOAuthSettings settings = google.settings();
  settings.clientSecret = google.secret;
  GoogleIdentityProvider withSecret(settings, google.browser(), clock);
  const std::optional<GoogleIdentity> identity = runTask(withSecret.signIn());
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->email, google.email);
  ASSERT_EQ(google.exchanges.size(), 1);
  EXPECT_EQ(google.exchanges[0].queryItemValue("client_secret", QUrl::FullyDecoded), google.secret);
  ASSERT_EQ(google.opened.size(), 1);
  EXPECT_FALSE(google.opened[0].toString().contains("GOCSPX")) << "the secret reached the browser";

  GoogleIdentityProvider withoutSecret(google.settings(), google.browser(), clock);
  try {
    runTask(withoutSecret.signIn());
    ADD_FAILURE() << "no failure";
  } catch (const GoogleIdentityException& error) {
    EXPECT_EQ(error.code(), "failed");
  }
  EXPECT_FALSE(google.exchanges.last().hasQueryItem("client_secret"));
}

TEST_F(GoogleSignInTest, WithoutAClientIdGoogleIsUnsupported) {
  GoogleIdentityProvider none({}, google.browser(), clock);
  try {
    runTask(none.signIn());
    ADD_FAILURE() << "no failure";
  } catch (const GoogleIdentityException& error) {
    EXPECT_EQ(error.code(), "unsupported");
  }
  EXPECT_TRUE(google.opened.isEmpty());
}

}  // namespace
}  // namespace quorindal::test
