#include "ssh/transport/ssh_connector.h"

#include "core/task_within.h"
#include "core/worker.h"
#include "ssh/links/relay_paths.h"
#include "ssh/transport/name_lookup.h"
#include "ssh/transport/password_prompt.h"
#include "ssh/transport/peer_closed.h"
#include "ssh/transport/relay_bridge.h"
#include "ssh/transport/ssh_client_transport.h"
#include "ssh/transport/ssh_connection_core.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ssh/transport/tcp_probe.h"
#include "vault/keys/ssh_keychain.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QPromise>
#include <QTimer>

#include <libssh/libssh.h>
#include <sodium.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr int kMaxKeyboardInteractiveRounds = 16;

QString osMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::chrono::milliseconds remainingUntil(SteadyClock::time_point deadline) {
  return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()));
}

// Everything libssh holds before the connection is handed to its transport; touched and
// released only on the I/O thread.
struct Handshake {
  ssh_session session = nullptr;
  std::vector<ssh_key> keys;
  std::shared_ptr<SshConnectionCore> core;
  int fd = -1;
  bool socketGiven = false;  // libssh closes it from then on

  ~Handshake() {
    Q_ASSERT(SshIoThread::onAnyIoThread());
    if (fd >= 0 && !socketGiven) ::close(fd);
    for (ssh_key key : keys) ssh_key_free(key);
    if (session) {
      disconnectSession(session);
      ssh_free(session);
    }
  }
};

// Whichever way connect ends, the handshake state goes on the I/O thread.
struct ReleaseOnIo {
  std::shared_ptr<SshIoThread> io;
  std::shared_ptr<Handshake> state;
  ~ReleaseOnIo() {
    if (state) io->post([state = std::move(state)]() mutable { state.reset(); });
  }
};

// Connects a TCP socket within `timeout`, the name lookup included; the descriptor is
// returned blocking-agnostic (libssh makes it non-blocking itself).
int openTcp(const QString& host, int port, std::chrono::milliseconds timeout) {
  const auto deadline = SteadyClock::now() + timeout;
  const std::optional<NameLookupResult> found = lookUpWithin(host.toUtf8(), port, timeout);
  if (!found) throw SshConnectException(SshConnectFailure::timeout, QStringLiteral("name lookup"));
  if (found->error != 0) {
    throw SshConnectException(SshConnectFailure::unreachable, QString::fromLocal8Bit(gai_strerror(found->error)));
  }
  int lastError = ECONNREFUSED;
  for (const SocketAddress& a : found->addresses) {
    const int fd = ::socket(a.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        do {
          ready = ::poll(&waiting, 1, static_cast<int>(remainingUntil(deadline).count()));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
          ::close(fd);
          throw SshConnectException(SshConnectFailure::timeout, QStringLiteral("tcp connect"));
        }
        socklen_t length = sizeof error;
        if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      }
    }
    if (error == 0) return fd;
    ::close(fd);
    if (error == ECONNRESET) {  // accepted, then reset before we looked: the host's doing
      throw SshConnectException::closedByPeer(osMessage(error));
    }
    lastError = error;
  }
  throw SshConnectException(SshConnectFailure::unreachable, osMessage(lastError));
}

QString sessionError(ssh_session session) { return QString::fromUtf8(ssh_get_error(session)); }

struct HostKeyInfo {
  QString keyType;
  QString fingerprint;
  QString publicLine;  // "<type> <base64>", as a known_hosts line holds it after the host
};

// Key exchange on `fd` with the server; returns the host key it showed.
HostKeyInfo exchangeKeys(Handshake& state, int fd, const QString& username, std::chrono::milliseconds timeout) {
  state.session = ssh_new();
  if (!state.session) throw SshConnectException(SshConnectFailure::other, QStringLiteral("no SSH session"));
  ssh_session session = state.session;
  const bool no = false;
  long seconds = static_cast<long>(timeout.count() / 1000);
  long micros = static_cast<long>((timeout.count() % 1000) * 1000);
  // Nothing from ~/.ssh or /etc/ssh: the vault is the only source of settings and keys.
  ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(session, SSH_OPTIONS_USER, username.toUtf8().constData());
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
  socket_t socket = fd;
  ssh_options_set(session, SSH_OPTIONS_FD, &socket);
  state.socketGiven = true;
  if (ssh_connect(session) != SSH_OK) {
    const QString message = sessionError(session);
    // The host answered and then dropped us: not a host that cannot be reached.
    if (saysThePeerClosed(message)) throw SshConnectException::closedByPeer(message);
    if (message.toLower().contains(QStringLiteral("timeout")))
      throw SshConnectException(SshConnectFailure::timeout, message);
    throw SshConnectException(SshConnectFailure::other, message);
  }
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(session, &key) != SSH_OK) {
    throw SshConnectException(SshConnectFailure::other, sessionError(session));
  }
  HostKeyInfo info;
  info.keyType = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) {
    ssh_key_free(key);
    throw SshConnectException(SshConnectFailure::other, QStringLiteral("no host key digest"));
  }
  info.fingerprint = QStringLiteral("SHA256:") +
                     QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), static_cast<qsizetype>(length))
                                             .toBase64(QByteArray::OmitTrailingEquals));
  ssh_clean_pubkey_hash(&hash);
  char* base64 = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &base64) == SSH_OK && base64) {
    info.publicLine = info.keyType + QLatin1Char(' ') + QString::fromLatin1(base64);
    ssh_string_free_char(base64);
  }
  ssh_key_free(key);
  return info;
}

void wipeBytes(QByteArray& bytes) {
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Opened private keys on their way from the worker that decrypted them to the I/O thread.
struct OpenedKeys {
  std::vector<ssh_key> keys;
  ~OpenedKeys() {
    for (ssh_key key : keys) ssh_key_free(key);
  }
};

// Runs on a worker: an encrypted key costs up to seconds of derivation. Keys that do not open
// (corrupt, wrong passphrase, too much derivation work) are skipped without a word.
std::shared_ptr<OpenedKeys> openKeys(const QList<SshKeyItemPtr>& items) {
  auto opened = std::make_shared<OpenedKeys>();
  for (const SshKeyItemPtr& item : items) {
    if (!item) continue;
    try {
      opened->keys.push_back(SshKeychain::openPrivateKey(item->privateKey(), item->passphrase()).release());
    } catch (const std::exception&) {
      // Skipped: see above.
    }
  }
  return opened;
}

[[noreturn]] void authAborted(ssh_session session) {
  const QString message = sessionError(session);
  if (saysThePeerClosed(message)) throw SshConnectException::closedByPeer(message);
  throw SshConnectException(SshConnectFailure::unreachable, message);
}

// Public keys in order, then the password, then keyboard-interactive, each while the
// server still lists it; "none" first when there is no key, last when the keys were refused.
void authenticate(Handshake& state, QByteArray& password, bool hasPassword, std::chrono::milliseconds timeout) {
  ssh_session session = state.session;
  const auto deadline = SteadyClock::now() + timeout;
  struct Wipe {
    QByteArray& bytes;
    ~Wipe() { wipeBytes(bytes); }
  } wipePassword{password};
  auto checkDeadline = [&] {
    if (SteadyClock::now() >= deadline) {
      throw SshConnectException(SshConnectFailure::unreachable, QStringLiteral("authentication timed out"));
    }
  };

  // With a key, the first key is offered before anything is asked: a server that takes it lets
  // us in a round trip sooner than after a "none", and one that refuses it lists its methods in
  // the refusal all the same. Without one, "none" asks for the list.
  int rc = SSH_AUTH_DENIED;
  unsigned methods = SSH_AUTH_METHOD_PUBLICKEY;
  if (state.keys.empty()) {
    rc = ssh_userauth_none(session, nullptr);
    if (rc == SSH_AUTH_SUCCESS) return;
    if (rc == SSH_AUTH_ERROR) authAborted(session);
    methods = static_cast<unsigned>(ssh_userauth_list(session, nullptr));
  }

  for (ssh_key key : state.keys) {
    if (!(methods & SSH_AUTH_METHOD_PUBLICKEY)) break;
    checkDeadline();
    rc = ssh_userauth_publickey(session, nullptr, key);
    if (rc == SSH_AUTH_SUCCESS) return;
    if (rc == SSH_AUTH_ERROR) authAborted(session);
    methods = static_cast<unsigned>(ssh_userauth_list(session, nullptr));
  }
  if (hasPassword && (methods & SSH_AUTH_METHOD_PASSWORD)) {
    checkDeadline();
    rc = ssh_userauth_password(session, nullptr, password.constData());
    if (rc == SSH_AUTH_SUCCESS) return;
    if (rc == SSH_AUTH_ERROR) authAborted(session);
    if (rc == SSH_AUTH_PARTIAL) methods = static_cast<unsigned>(ssh_userauth_list(session, nullptr));
  }
  if (hasPassword && (methods & SSH_AUTH_METHOD_INTERACTIVE)) {
    checkDeadline();
    rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    for (int round = 0; rc == SSH_AUTH_INFO && round < kMaxKeyboardInteractiveRounds; ++round) {
      // The password answers only a round that asks for it alone; a round without prompts
      // (a banner) is answered empty. Anything else needs a person: no prompt can be shown
      // here, so the login ends saying what the server asked.
      const int prompts = ssh_userauth_kbdint_getnprompts(session);
      if (prompts > 0) {
        char echo = 0;
        const char* first = ssh_userauth_kbdint_getprompt(session, 0, &echo);
        const QString prompt = QString::fromUtf8(first ? first : "").trimmed().left(200);
        if (prompts != 1 || !asksForThePassword(prompt, echo != 0)) {
          throw SshConnectException(
              SshConnectFailure::authFailed,
              QStringLiteral("the server asks for more than the password (\"%1\"), which needs a person").arg(prompt));
        }
        ssh_userauth_kbdint_setanswer(session, 0, password.constData());
      }
      checkDeadline();
      rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    if (rc == SSH_AUTH_SUCCESS) return;
    if (rc == SSH_AUTH_ERROR) authAborted(session);
  }
  // A server that lets in without credentials, which offering keys first skipped asking.
  if (!state.keys.empty()) {
    checkDeadline();
    rc = ssh_userauth_none(session, nullptr);
    if (rc == SSH_AUTH_SUCCESS) return;
    if (rc == SSH_AUTH_ERROR) authAborted(session);
  }
  throw SshConnectException(SshConnectFailure::authFailed);
}

// Runs the verifier into a future, so its wait can be bounded.
QCoro::Task<void> settle(HostKeyVerifier verifier, HostKeyInfo info, std::shared_ptr<QPromise<bool>> promise) {
  try {
    const bool yes = co_await verifier(info.keyType, info.fingerprint);
    promise->addResult(yes);
  } catch (...) {
    promise->setException(std::current_exception());
  }
  promise->finish();
}

void report(const SshConnectOptions& options, ConnectStage stage) {
  if (options.onStage) options.onStage(stage);
}

// After a failed handshake over the relay: the relay's own close code says more.
QCoro::Task<void> rethrowWithRelayCode(RelaySocket& relay, std::exception_ptr failure) {
  if (!relay.isDone()) co_await qCoro(&relay, &RelaySocket::done, 1s);
  const std::optional<int> code = relay.closeCode();
  if (code && *code >= 4000) {
    throw SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay close ") + QString::number(*code));
  }
  std::rethrow_exception(failure);
}

}  // namespace

SshClientConnector::SshClientConnector(std::shared_ptr<RelayDialer> relayDialer)
    : relayDialer_(std::move(relayDialer)) {}

QCoro::Task<std::unique_ptr<SshTransport>> SshClientConnector::connect(SshCredentials credentials, SshEndpoint endpoint,
                                                                       std::chrono::milliseconds timeout,
                                                                       HostKeyVerifier verifier,
                                                                       SshConnectOptions options) {
  auto io = SshIoThread::start();
  // The release is this thread's only hold on the handshake: a second one, let go after the
  // release ran on the I/O thread, would free the libssh session here.
  ReleaseOnIo release{io, std::make_shared<Handshake>()};
  const std::shared_ptr<Handshake>& state = release.state;

  // 1. The byte stream: a TCP socket of ours, or one end of a socket pair bridged to the relay.
  int fd = -1;
  std::unique_ptr<RelayBridge> bridge;
  if (RelayPaths::isRelay(endpoint.host)) {
    const std::optional<QString> device = RelayPaths::deviceIdOf(endpoint.host);
    if (!device || !relayDialer_) {
      throw SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay unavailable"));
    }
    report(options, ConnectStage::openingRelay);
    std::unique_ptr<RelaySocket> relay = co_await relayDialer_->dial(*device, timeout);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      throw SshConnectException(SshConnectFailure::unreachable, osMessage(errno));
    }
    fd = pair[0];
    bridge = std::make_unique<RelayBridge>(pair[1], std::move(relay));
  } else if (options.reached) {
    fd = options.reached.release();
  } else {
    const QString host = endpoint.host;
    const int port = endpoint.port;
    // Each job is made into a future before the co_await: g++ 12 mishandles lambda temporaries
    // inside co_await expressions.
    QFuture<int> opened = io->run<int>([host, port, timeout] { return openTcp(host, port, timeout); });
    fd = co_await opened;
  }
  // Ours, so destroy() can cut the connection while libssh owns `fd`.
  const int ownFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);

  auto transport = std::make_unique<SshClientTransport>(io, ownFd, options.agent);
  std::exception_ptr failure;
  bool mayHaveRelayCode = false;
  try {
    // 2. Key exchange, bounded by the time limit from here until the host key is accepted.
    // The private keys open on a worker meanwhile: only authentication needs them.
    report(options, ConnectStage::handshake);
    const QList<SshKeyItemPtr> keyItems = credentials.keys;
    QFuture<std::shared_ptr<OpenedKeys>> opening =
        runOnWorker<std::shared_ptr<OpenedKeys>>([keyItems] { return openKeys(keyItems); });
    const auto handshakeStart = SteadyClock::now();
    const QString username = endpoint.username;
    QFuture<HostKeyInfo> exchanged = io->run<HostKeyInfo>([state, fd, username, timeout] {
      state->fd = fd;
      return exchangeKeys(*state, fd, username, timeout);
    });
    const HostKeyInfo hostKey = co_await exchanged;

    // 3. The host key, asked within what is left of the handshake time.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    settle(verifier, hostKey, promise);
    QCoro::Task<std::optional<bool>> answer =
        completesWithin(Clock::system(), promise->future(), remainingUntil(handshakeStart + timeout));
    const std::optional<bool> accepted = co_await std::move(answer);
    if (!accepted) {
      throw SshConnectException(SshConnectFailure::other, QStringLiteral("host key not accepted in time"));
    }
    if (!*accepted) throw SshConnectException(SshConnectFailure::hostKeyRejected);
    report(options, ConnectStage::authenticating);

    // 4. Authentication, bounded by the time limit again; then the transport takes over.
    const std::shared_ptr<OpenedKeys> keys = co_await opening;
    const bool hasPassword = credentials.password.has_value();
    QByteArray password = hasPassword ? credentials.password->toUtf8() : QByteArray();
    auto callbacks = transport->coreCallbacks();
    auto poster = transport->poster();
    SshIoThread* thread = io.get();
    QFuture<bool> authenticated = io->run<bool>(
        [state, keys, password = std::move(password), hasPassword, timeout, callbacks, poster, thread]() mutable {
          state->keys = std::exchange(keys->keys, {});
          authenticate(*state, password, hasPassword, timeout);
          state->core = std::make_shared<SshConnectionCore>(*thread, state->session, timeout, poster, callbacks);
          state->session = nullptr;  // the core owns it now
          return true;
        });
    co_await authenticated;
    transport->adoptCore(std::move(state->core));
    transport->setHostKeyLine(hostKey.publicLine);
  } catch (const SshConnectException& error) {
    failure = std::current_exception();
    mayHaveRelayCode =
        error.kind() != SshConnectFailure::authFailed && error.kind() != SshConnectFailure::hostKeyRejected;
  }
  if (failure) {
    if (bridge && mayHaveRelayCode) co_await rethrowWithRelayCode(bridge->relay(), failure);
    std::rethrow_exception(failure);
  }
  if (bridge) transport->keepAlongside(std::move(bridge));
  co_return std::move(transport);
}

QCoro::Task<SocketHandle> SshClientConnector::reach(SshEndpoint endpoint, std::chrono::milliseconds timeout,
                                                    const QObject& scope) {
  if (RelayPaths::isRelay(endpoint.host)) {
    if (!RelayPaths::deviceIdOf(endpoint.host)) {
      throw SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay unavailable"));
    }
    co_return SocketHandle();
  }
  TcpProbe probe(endpoint.host, static_cast<quint16>(endpoint.port), timeout, scope);
  const TcpProbe::Outcome outcome = co_await probe;
  switch (outcome) {
    case TcpProbe::Outcome::connected:
      co_return probe.takeConnection();
    case TcpProbe::Outcome::abandoned:
      throw SshConnectException(SshConnectFailure::other, QStringLiteral("probe abandoned"));
    case TcpProbe::Outcome::timedOut:
      break;
  }
  if (probe.wasUnderWay()) throw SshConnectException(SshConnectFailure::timeout, QStringLiteral("tcp preflight"));
  throw SshConnectException(SshConnectFailure::unreachable, probe.errorText());
}

}  // namespace quorindal
