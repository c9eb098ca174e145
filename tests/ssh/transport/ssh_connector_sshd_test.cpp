// The connector against a real OpenSSH server: every way of logging in, and every way of
// failing folded into its five kinds.
#include "ssh/transport/ssh_connect_helpers.h"

#include "core/signal_or_gone.h"
#include "support/fault_proxy.h"
#include "vault/keys/ssh_keychain.h"

#include "ssh/session/connect_progress.h"
#include "ssh/transport/password_prompt.h"
#include "ssh/transport/peer_closed.h"

#include <QRegularExpression>

#include <cstring>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::TestSshServer;

QString whoAmI(SshTransport& transport) {
  const SshExecResult result = test::runTask(transport.exec("id -un", std::nullopt, 10s));
  return result.stdout.trimmed();
}

// A user who leaves the host-key prompt open while `prompt` lives; it answers once that goes,
// so the connector's wait for it ends with the test instead of staying suspended for good.
QCoro::Task<bool> answersWhenGone(QObject* prompt) {
  QCoro::Task<bool> closing = signalOrGone(prompt, &QObject::destroyed);
  co_await std::move(closing);
  co_return true;
}

TEST(SshConnectorOnSshd, PasswordLogsInAndTheVerifierSeesTheServersFingerprint) {
  TestSshServer sshd;
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  std::vector<ConnectStage> stages;
  SshConnectOptions options;
  options.onStage = [&stages](ConnectStage stage) { stages.push_back(stage); };
  auto transport = test::runTask(
      connector.connect(test::passwordOf(sshd), test::endpointOf(sshd), 10s, verifier.function(), std::move(options)),
      30s);

  EXPECT_EQ(whoAmI(*transport), sshd.user());
  ASSERT_EQ(verifier.seen.size(), 1u);
  EXPECT_EQ(verifier.seen[0].keyType, "ssh-ed25519");
  EXPECT_EQ(verifier.seen[0].fingerprint, sshd.hostKeyFingerprint());
  EXPECT_EQ(stages, (std::vector<ConnectStage>{ConnectStage::handshake, ConnectStage::authenticating}));
}

TEST(SshConnectorOnSshd, KeyboardInteractiveIsAnsweredWithThePassword) {
  TestSshServer sshd(TestSshServer::Options{{"PasswordAuthentication no"}});
  auto transport = test::connectTo(sshd, test::passwordOf(sshd));
  EXPECT_EQ(whoAmI(*transport), sshd.user());
  EXPECT_TRUE(sshd.serverLog().contains("keyboard-interactive")) << sshd.serverLog().toStdString();
}

// A second factor after the password: the stored password answers the password's prompt only;
// the code's prompt never gets it, and the login ends saying what the server asked.
TEST(SshConnectorOnSshd, KeyboardInteractiveNeverGivesThePasswordToASecondFactor) {
  TestSshServer::Options options{{"PasswordAuthentication no"}};
  options.secondFactor = true;
  TestSshServer sshd(options);
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  const SshConnectException failure =
      test::connectFailure(connector.connect(test::passwordOf(sshd), test::endpointOf(sshd), 10s, verifier.function()));
  EXPECT_EQ(failure.kind(), SshConnectFailure::authFailed);
  EXPECT_TRUE(failure.detail().value_or(QString()).contains("Verification code:"))
      << failure.detail().value_or("none").toStdString();
  EXPECT_FALSE(sshd.secondFactorAnswers().contains(sshd.password().toUtf8()));
}

TEST(PasswordPrompt, OnlyALonePromptForTheAccountsPasswordGetsIt) {
  const struct {
    const char* prompt;
    bool echoed;
    bool answered;
  } cases[] = {
      {"Password: ", false, true},
      {"alice@web's password:", false, true},
      {"(current) UNIX password:", false, true},
      {"Mot de passe : ", false, true},
      {"Password: ", true, false},  // shown as typed: a question, not a secret
      {"Verification code: ", false, false},
      {"One-time password (OATH) for `alice':", false, false},
      {"PASSCODE:", false, false},
      {"Enter PIN for token:", false, false},
      {"New password: ", false, false},
      {"Retype new password: ", false, false},
      {"Password again: ", false, false},
      {"Username: ", true, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asksForThePassword(QString::fromUtf8(c.prompt), c.echoed), c.answered) << c.prompt;
  }
}

TEST(SshConnectorOnSshd, VaultKeysLogInAndUndecodableKeysAreSkipped) {
  TestSshServer sshd(TestSshServer::Options{{"PasswordAuthentication no", "KbdInteractiveAuthentication no"}});
  QTemporaryDir dir;
  const SshKeyItemPtr locked = test::makeVaultKey(dir, "locked", QStringLiteral("correct horse"));
  sshd.authorizeKey(locked->publicKey());

  SshKeyItem::Fields wrongPassphrase = locked->fields();
  wrongPassphrase.passphrase = QStringLiteral("wrong");
  SshKeyItem::Fields corrupt = locked->fields();
  corrupt.privateKey = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n");
  const SshKeyItemPtr unusable1 = std::make_shared<const SshKeyItem>("a", Timestamp::now(), wrongPassphrase);
  const SshKeyItemPtr unusable2 = std::make_shared<const SshKeyItem>("b", Timestamp::now(), corrupt);
  const SshKeyItemPtr unauthorized = test::makeVaultKey(dir, "stranger");

  auto transport = test::connectTo(sshd, {std::nullopt, {unusable1, unusable2, unauthorized, locked}});
  EXPECT_EQ(whoAmI(*transport), sshd.user());
}

// An Ed25519 key as `openssl genpkey` writes it (encrypted PKCS#8), imported into the vault,
// logs in too.
TEST(SshConnectorOnSshd, AnEd25519KeyInPkcs8LogsIn) {
  TestSshServer sshd(TestSshServer::Options{{"PasswordAuthentication no", "KbdInteractiveAuthentication no"}});
  QTemporaryDir dir;
  const QString path = dir.filePath("openssl-ed25519");
  QProcess openssl;
  openssl.start("openssl",
                {"genpkey", "-algorithm", "ed25519", "-aes-256-cbc", "-pass", "pass:open sesame", "-out", path});
  ASSERT_TRUE(openssl.waitForFinished(20000));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const SshKeyMaterial material =
      SshKeychain::importKey("ci@quorindal", QString::fromLatin1(file.readAll()), QString("open sesame"));
  sshd.authorizeKey(material.publicKey());
  auto transport = test::connectTo(sshd, {std::nullopt, {material.toItem("k", Timestamp::now(), "ci")}});
  EXPECT_EQ(whoAmI(*transport), sshd.user());
}

TEST(SshConnectorOnSshd, RefusedLoginsAreAuthFailed) {
  TestSshServer sshd;
  QTemporaryDir dir;
  const struct {
    const char* name;
    SshCredentials credentials;
  } cases[] = {
      {"wrong password", {QStringLiteral("not-the-password"), {}}},
      {"nothing to offer", {std::nullopt, {}}},
      {"a key the server does not know", {std::nullopt, {test::makeVaultKey(dir, "unknown")}}},
  };
  SshClientConnector connector(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingVerifier verifier;
    const SshConnectException failure =
        test::connectFailure(connector.connect(c.credentials, test::endpointOf(sshd), 10s, verifier.function()));
    EXPECT_EQ(failure.kind(), SshConnectFailure::authFailed);
    EXPECT_EQ(failure.toString(), "SshConnectException(authFailed)");
  }
}

// The methods the client asked sshd for, in order, from its debug log.
QStringList methodsAsked(const QByteArray& log) {
  QStringList methods;
  static const QRegularExpression request(QStringLiteral("userauth-request for user \\S+ service \\S+ method (\\S+)"));
  for (QRegularExpressionMatchIterator it = request.globalMatch(QString::fromUtf8(log)); it.hasNext();) {
    methods << it.next().captured(1);
  }
  return methods;
}

// Each way in asks the server only what it needs: a key that is taken logs in at its first
// request, without a "none" a round trip before it.
TEST(SshConnectorOnSshd, EachWayInAsksOnlyWhatItNeeds) {
  QTemporaryDir dir;
  const SshKeyItemPtr key = test::makeVaultKey(dir, "known");
  const struct {
    const char* name;
    QStringList config;
    bool withKey;
    QStringList asked;
  } cases[] = {
      {"a key the server takes", {}, true, {"publickey"}},
      {"no key", {}, false, {"none", "password"}},
      {"a key on a server that takes passwords only", {"PubkeyAuthentication no"}, true, {"publickey", "password"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSshServer sshd(TestSshServer::Options{QStringList{"LogLevel DEBUG1"} + c.config});
    sshd.authorizeKey(key->publicKey());
    // The password too, always: it is what the last row logs in with.
    SshCredentials credentials{sshd.password(), {}};
    if (c.withKey) credentials.keys = {key};
    auto transport = test::connectTo(sshd, credentials);
    EXPECT_EQ(whoAmI(*transport), sshd.user());
    EXPECT_EQ(methodsAsked(sshd.serverLog()), c.asked);
  }
}

TEST(SshConnectorOnSshd, ARefusedHostKeyFailsBeforeAuthentication) {
  TestSshServer sshd;
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  verifier.answer = false;
  std::vector<ConnectStage> stages;
  SshConnectOptions options;
  options.onStage = [&stages](ConnectStage stage) { stages.push_back(stage); };
  const SshConnectException failure = test::connectFailure(
      connector.connect(test::passwordOf(sshd), test::endpointOf(sshd), 10s, verifier.function(), std::move(options)));
  EXPECT_EQ(failure.kind(), SshConnectFailure::hostKeyRejected);
  EXPECT_EQ(verifier.seen.size(), 1u);
  EXPECT_EQ(stages, std::vector<ConnectStage>{ConnectStage::handshake});
  EXPECT_FALSE(sshd.serverLog().contains("Accepted password"));
}

TEST(SshConnectorOnSshd, AVerifierThatNeverAnswersEndsWithTheHandshakeTime) {
  TestSshServer sshd;
  SshClientConnector connector(nullptr);
  QObject prompt;
  HostKeyVerifier never = [&prompt](QString, QString) { return answersWhenGone(&prompt); };
  const auto started = std::chrono::steady_clock::now();
  const SshConnectException failure =
      test::connectFailure(connector.connect(test::passwordOf(sshd), test::endpointOf(sshd), 1500ms, never));
  EXPECT_EQ(failure.kind(), SshConnectFailure::other);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// Each connection must give its socket back as soon as it is over, not when the transport
// object goes: a socket left behind per connection adds up in a long-running session manager.
TEST(SshConnectorOnSshd, EveryWayAConnectionEndsLetsGoOfItsSocket) {
  TestSshServer sshd;
  SshClientConnector connector(nullptr);
  enum class End { close, destroy, serverDrops, authRefused, hostKeyRefused };
  const struct {
    const char* name;
    End end;
  } cases[] = {
      {"closed", End::close},
      {"destroyed", End::destroy},
      {"dropped by the server", End::serverDrops},
      {"login refused", End::authRefused},
      {"host key refused", End::hostKeyRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SshEndpoint endpoint = test::endpointOf(sshd);
    const int before = test::openSockets();
    test::RecordingVerifier verifier;
    verifier.answer = c.end != End::hostKeyRefused;
    const SshCredentials credentials =
        c.end == End::authRefused ? SshCredentials{QStringLiteral("not-the-password"), {}} : test::passwordOf(sshd);
    std::unique_ptr<SshTransport> transport;  // kept alive to the end of the case
    if (c.end == End::authRefused || c.end == End::hostKeyRefused) {
      test::connectFailure(connector.connect(credentials, endpoint, 10s, verifier.function()));
    } else {
      transport = test::runTask(connector.connect(credentials, endpoint, 10s, verifier.function()), 30s);
      if (c.end == End::close) test::runTask(transport->close(), 10s);
      if (c.end == End::destroy) transport->destroy();
      if (c.end == End::serverDrops) {
        try {  // ends this connection's sshd process; the command may not get to answer
          test::runTask(transport->exec("kill -9 $PPID", std::nullopt, 2s), 10s);
        } catch (const std::exception&) {
        }
        ASSERT_TRUE(test::waitUntil([&] { return transport->isClosed(); }, 10s));
      }
    }
    EXPECT_TRUE(test::waitUntil([&] { return test::openSockets() == before; }, 3s))
        << test::openSockets() - before << " left";
  }
}

TEST(SshConnectorFailures, ClosedPortIsUnreachableAndSilentAddressTimesOut) {
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  const quint16 port = test::closedPort();
  const SshConnectException refused = test::connectFailure(
      connector.connect({QStringLiteral("pw"), {}}, {"127.0.0.1", port, "nobody"}, 5s, verifier.function()));
  EXPECT_EQ(refused.kind(), SshConnectFailure::unreachable);
  EXPECT_EQ(refused.detail(), QString::fromLocal8Bit(std::strerror(ECONNREFUSED)));

  test::SilentListener silent;
  const auto started = std::chrono::steady_clock::now();
  const SshConnectException silence = test::connectFailure(
      connector.connect({QStringLiteral("pw"), {}}, {"127.0.0.1", silent.port(), "nobody"}, 1s, verifier.function()));
  EXPECT_EQ(silence.kind(), SshConnectFailure::timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(verifier.seen.empty());
}

// A host that accepts the connection and resets it (or the path resets it) answered: the
// failure says the other end closed it, unlike a refused port.
TEST(SshConnectorFailures, AResetDuringTheHandshakeIsClosedByThePeer) {
  TestSshServer sshd;
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  test::FaultProxy resetting(sshd.host(), sshd.port());
  resetting.reset();
  for (int i = 0; i < 3; ++i) {
    const SshConnectException reset = test::connectFailure(connector.connect(
        test::passwordOf(sshd), {resetting.host(), resetting.port(), sshd.user()}, 5s, verifier.function()));
    EXPECT_EQ(reset.kind(), SshConnectFailure::unreachable) << i;
    EXPECT_TRUE(reset.isClosedByPeer()) << reset.detail().value_or("").toStdString();
  }
  EXPECT_TRUE(verifier.seen.empty());

  const SshConnectException refused = test::connectFailure(connector.connect(
      {QStringLiteral("pw"), {}}, {"127.0.0.1", test::closedPort(), "nobody"}, 5s, verifier.function()));
  EXPECT_FALSE(refused.isClosedByPeer());
}

TEST(PeerClosed, OnlyTheOtherEndClosingCounts) {
  const struct {
    QString text;
    bool closed;
  } cases[] = {
      {"Socket error: disconnected", true},
      {"Socket error: " + QString::fromLocal8Bit(std::strerror(ECONNRESET)), true},
      {"Socket error: " + QString::fromLocal8Bit(std::strerror(EPIPE)), true},
      {"Writing packet: error on socket (or connection closed): " + QString::fromLocal8Bit(std::strerror(EPIPE)), true},
      {"Received SSH_MSG_DISCONNECT: 2:Too many authentication failures", true},
      {"Socket error: " + QString::fromLocal8Bit(std::strerror(EHOSTUNREACH)), false},
      {"Socket error: " + QString::fromLocal8Bit(std::strerror(ETIMEDOUT)), false},
      {"kex error : no match for method kex algos", false},
      {QString::fromLocal8Bit(std::strerror(ECONNRESET)), true},
      {QString::fromLocal8Bit(std::strerror(ECONNREFUSED)), false},
      {"disconnected", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(saysThePeerClosed(c.text), c.closed) << c.text.toStdString();
}

// The probe's connection comes back unread (sshd's greeting still waiting in it), by name as
// by address, and the login goes on over it.
TEST(SshConnectorOnSshd, AReachedConnectionCarriesTheLogin) {
  test::TestSshServer sshd;
  SshClientConnector connector(nullptr);
  const QObject scope;
  for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
    SshConnectOptions options;
    options.reached = test::runTask(connector.reach({host, sshd.port(), sshd.user()}, 5s, scope));
    ASSERT_TRUE(options.reached) << host.toStdString();
    test::waitUntil([] { return false; }, 200ms);  // the greeting arrives meanwhile
    test::RecordingVerifier verifier;
    auto transport = test::runTask(
        connector.connect(test::passwordOf(sshd), test::endpointOf(sshd), 10s, verifier.function(), std::move(options)),
        30s);
    EXPECT_EQ(whoAmI(*transport), sshd.user()) << host.toStdString();
  }
}

TEST(SshConnectorFailures, ReachProbesTcpOnlyAndRelayAddressesNeedADevice) {
  SshClientConnector connector(nullptr);
  const QObject scope;
  test::SilentListener listening;
  EXPECT_NO_THROW(test::runTask(connector.reach({"127.0.0.1", listening.port(), "x"}, 2s, scope)));
  EXPECT_NO_THROW(test::runTask(connector.reach({"relay:device-1", 0, "x"}, 2s, scope)));
  // Accepted, then reset at once (a server that drops newcomers): still reached, whether the
  // reset came before the probe looked or after.
  test::FaultProxy resetting("127.0.0.1", listening.port());
  resetting.reset();
  for (int i = 0; i < 20; ++i) {
    EXPECT_NO_THROW(test::runTask(connector.reach({resetting.host(), resetting.port(), "x"}, 2s, scope))) << i;
  }

  // A refusal waits for the limit, as a silent port does: the session's retry timing counts on it.
  const auto started = std::chrono::steady_clock::now();
  const SshConnectException closed =
      test::connectFailure(connector.reach({"127.0.0.1", test::closedPort(), "x"}, 1s, scope));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_EQ(closed.kind(), SshConnectFailure::unreachable);
  EXPECT_EQ(closed.detail(), QString::fromLocal8Bit(std::strerror(ECONNREFUSED)));

  const SshConnectException noDevice = test::connectFailure(connector.reach({"relay:", 0, "x"}, 2s, scope));
  EXPECT_EQ(noDevice.kind(), SshConnectFailure::unreachable);
  EXPECT_EQ(noDevice.detail(), "relay unavailable");
  test::RecordingVerifier verifier;
  const SshConnectException connectNoDevice =
      test::connectFailure(connector.connect({}, {"relay:", 0, "x"}, 2s, verifier.function()));
  EXPECT_EQ(connectNoDevice.detail(), "relay unavailable");
}

// A probe holds a socket until it ends; one whose session went must not keep it for its whole
// time limit, nor stay suspended.
TEST(SshConnectorFailures, AProbeToASilentPortTimesOutAndEndsAtOnceWhenItsScopeGoes) {
  SshClientConnector connector(nullptr);
  const test::SilentPort silent;
  const SshEndpoint endpoint{"127.0.0.1", silent.port(), "x"};
  const int before = test::openSockets();
  const QObject scope;
  const auto started = std::chrono::steady_clock::now();
  const SshConnectException timedOut = test::connectFailure(connector.reach(endpoint, 300ms, scope));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  EXPECT_EQ(timedOut.kind(), SshConnectFailure::timeout);
  EXPECT_EQ(test::openSockets(), before);

  auto owner = std::make_unique<QObject>();
  QCoro::Task<SocketHandle> probing = connector.reach(endpoint, 1h, *owner);
  ASSERT_TRUE(test::waitUntil([&] { return test::openSockets() == before + 1; }, 5s));
  owner.reset();
  const SshConnectException abandoned = test::connectFailure(std::move(probing), 2s);
  EXPECT_EQ(abandoned.kind(), SshConnectFailure::other);
  EXPECT_EQ(abandoned.detail(), "probe abandoned");
  EXPECT_EQ(test::openSockets(), before);
}

TEST(SshConnectValues, TextFormsHideSecrets) {
  const SshCredentials credentials{QStringLiteral("hunter2"), {nullptr, nullptr}};
  EXPECT_EQ(credentials.toString(), "SshCredentials(password: yes, keys: 2)");
  EXPECT_EQ(SshCredentials{}.toString(), "SshCredentials(password: no, keys: 0)");
  EXPECT_EQ((SshEndpoint{"db.example", 2222, "ops"}.toString()), "ops@db.example:2222");
  const SshConnectException failure(SshConnectFailure::timeout, QStringLiteral("tcp connect"));
  EXPECT_STREQ(failure.what(), "SshConnectException(timeout)");
  EXPECT_EQ(toString(SshConnectFailure::hostKeyRejected), "SshConnectFailure.hostKeyRejected");
}

}  // namespace
}  // namespace quorindal
