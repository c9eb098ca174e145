#pragma once

#include "ssh/links/relay_dialer.h"
#include "ssh/session/connect_progress.h"
#include "ssh/transport/forwarded_agent.h"
#include "ssh/transport/socket_handle.h"
#include "ssh/transport/ssh_connect_exception.h"
#include "ssh/transport/ssh_credentials.h"
#include "ssh/transport/ssh_endpoint.h"
#include "ssh/transport/ssh_transport.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quorindal {

// Answers whether the server's host key (algorithm name, "SHA256:" fingerprint) is trusted.
using HostKeyVerifier = std::function<QCoro::Task<bool>(QString keyType, QString fingerprint)>;

struct SshConnectOptions {
  std::shared_ptr<ForwardedAgent> agent;      // exposed to the server by agent forwarding
  std::function<void(ConnectStage)> onStage;  // openingRelay, handshake, authenticating
  // A TCP connection to the endpoint that reach() opened, spoken over instead of a new one.
  SocketHandle reached;
};

// The one place the engine opens SSH connections. Every failure leaves as an
// SshConnectException of one of five kinds (or, while the byte stream opens, an error of
// another type that passes through).
class SshClientConnector {
 public:
  // The identification the client would send after "SSH-2.0-". libssh 0.10 has no way to set
  // its client banner (it sends its own, "SSH-2.0-libssh_" and its version), and the banner
  // enters the key-exchange hash, so it cannot be rewritten on the wire either.
  static constexpr const char* kClientIdentification = "Quorindal_1.0";

  // `relayDialer` may be null: relay endpoints then fail as unreachable "relay unavailable".
  explicit SshClientConnector(std::shared_ptr<RelayDialer> relayDialer);

  QCoro::Task<std::unique_ptr<SshTransport>> connect(SshCredentials credentials, SshEndpoint endpoint,
                                                     std::chrono::milliseconds timeout, HostKeyVerifier verifier,
                                                     SshConnectOptions options = {});

  // A TCP reachability probe without SSH; relay endpoints complete at once. A refused
  // connection fails only when `timeout` has passed. The probe is for `scope`: when that object
  // is destroyed first, the probe closes its socket and fails at once ("probe abandoned").
  // Answers the connection it made, unread, for connect() to go on with (SshConnectOptions::
  // reached): the host then accepts one connection, not two, and the client saves a round trip.
  // Empty for a relay endpoint, and when the host reset the connection as it accepted it.
  QCoro::Task<SocketHandle> reach(SshEndpoint endpoint, std::chrono::milliseconds timeout, const QObject& scope);

 private:
  std::shared_ptr<RelayDialer> relayDialer_;
};

}  // namespace quorindal
