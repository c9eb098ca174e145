// SshConnectionCore's port forwards: local and dynamic (SOCKS5) listeners on this computer,
// remote ones listening on the host. Nothing here waits: channels of forwarded connections
// are opened without waiting for the host's answer, and a remote forward's destination is
// dialled by a TcpDialer.

#include "ssh/transport/socket_channel_end.h"
#include "ssh/transport/socks5_request.h"
#include "ssh/transport/ssh_connection_core.h"
#include "ssh/transport/ssh_core_parts.h"
#include "ssh/transport/tcp_dialer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace quorindal {
namespace {

// Asks the kernel which port was really bound, so a forward opened on port 0 can report the one it
// was given. Families other than AF_INET are read as IPv6; 0 means getsockname failed.
int portOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// Turns off Nagle's algorithm, so small writes such as keystrokes are not held back until earlier
// data is acknowledged.
void sendAtOnce(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// MSG_DONTWAIT keeps a slow client from stalling the I/O thread, and MSG_NOSIGNAL turns a write to
// a closed socket into an error instead of a SIGPIPE.
void sendAll(int fd, const QByteArray& bytes) {
  ::send(fd, bytes.constData(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace

// Returns the first socket that both binds and listens, so one address at most is served; the
// caller owns the descriptor. When all fail it throws the last errno, or EADDRNOTAVAIL if no
// address got as far as a socket, as with an empty list.
int SshConnectionCore::listenOn(const QStringList& bindAddresses, int bindPort) {
  int lastError = EADDRNOTAVAIL;
  for (const QString& bindAddress : bindAddresses) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST rules out a name lookup, which would block the I/O thread; a host name just
    // fails here and is skipped.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(bindPort);
    if (::getaddrinfo(bindAddress.toUtf8().constData(), service.constData(), &hints, &found) != 0) continue;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
      // The listener must be non-blocking: acceptLocal calls accept4 on every turn, whether or not
      // a client is waiting.
      fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd < 0) {
        lastError = errno;
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0) break;
      // Saved before close, which may overwrite errno.
      lastError = errno;
      ::close(fd);
      // Keeps the loop going to the next result, and keeps the check after it from returning a
      // closed descriptor.
      fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0) return fd;
  }
  throw std::system_error(lastError, std::generic_category(),
                          "cannot listen on " + bindAddresses.value(0).toStdString() + ":" + std::to_string(bindPort));
}

int SshConnectionCore::openLocalForward(const QStringList& bindAddresses, int bindPort, const QString& destinationHost,
                                        int destinationPort, int* boundPort) {
  Q_ASSERT(io_.onIoThread());
  checkOpen();
  // Bound before anything is recorded, so a failed bind throws with no id used and no forward left
  // behind.
  const int fd = listenOn(bindAddresses, bindPort);
  auto forward = std::make_unique<Forward>();
  forward->id = nextId_++;
  forward->listenFd = fd;
  forward->bindAddress = bindAddresses.value(0);
  forward->boundPort = portOf(fd);
  forward->destinationHost = destinationHost;
  forward->destinationPort = destinationPort;
  *boundPort = forward->boundPort;
  const int id = forward->id;
  forwards_.emplace(id, std::move(forward));
  return id;
}

int SshConnectionCore::openDynamicForward(const QStringList& bindAddresses, int bindPort, int* boundPort) {
  Q_ASSERT(io_.onIoThread());
  checkOpen();
  const int fd = listenOn(bindAddresses, bindPort);
  auto forward = std::make_unique<Forward>();
  forward->id = nextId_++;
  // No destination is stored: each client names its own in the SOCKS request, which serveSocks
  // reads.
  forward->dynamic = true;
  forward->listenFd = fd;
  forward->bindAddress = bindAddresses.value(0);
  forward->boundPort = portOf(fd);
  *boundPort = forward->boundPort;
  const int id = forward->id;
  forwards_.emplace(id, std::move(forward));
  return id;
}

int SshConnectionCore::openRemoteForward(const QString& bindAddress, int bindPort, const QString& destinationHost,
                                         int destinationPort, int* boundPort) {
  Q_ASSERT(io_.onIoThread());
  checkOpen();
  int bound = 0;
  // libssh keeps one global request out at a time, so a keep-alive still awaiting its answer is
  // settled before the listen request goes out.
  settlePing();
  // One round trip to the host, which answers at once.
  if (ssh_channel_listen_forward(session_, bindAddress.toUtf8().constData(), bindPort, &bound) != SSH_OK) {
    throw std::logic_error("remote forward refused by the server");
  }
  auto forward = std::make_unique<Forward>();
  forward->id = nextId_++;
  forward->remote = true;
  forward->bindAddress = bindAddress;
  // The host reports a port only when asked to choose: a request for 8080 stays 8080, while 0
  // becomes its pick, say 41000. acceptForwarded finds the forward by this value.
  forward->boundPort = bindPort != 0 ? bindPort : bound;
  forward->destinationHost = destinationHost;
  forward->destinationPort = destinationPort;
  *boundPort = forward->boundPort;
  const int id = forward->id;
  forwards_.emplace(id, std::move(forward));
  return id;
}

// An unknown id is ignored. The entry is erased last because `forward` refers into it until then.
void SshConnectionCore::closeForward(int forwardId) {
  Q_ASSERT(io_.onIoThread());
  auto it = forwards_.find(forwardId);
  if (it == forwards_.end()) return;
  const Forward& forward = *it->second;
  if (forward.listenFd >= 0) ::close(forward.listenFd);
  if (forward.remote && !ended_ && ssh_is_connected(session_)) {
    settlePing();
    ssh_channel_cancel_forward(session_, forward.bindAddress.toUtf8().constData(), forward.boundPort);
  }
  std::vector<int> live;
  for (const auto& [id, channel] : channels_) {
    if (channel->forwardId == forwardId) live.push_back(id);
  }
  for (int id : live) releaseChannel(*channels_.at(id));
  // Ids are gathered first, since dropSocksClient erases from the map and would invalidate the
  // iterator of a loop over it.
  std::vector<int> clients;
  for (const auto& [id, client] : socksClients_) {
    if (client->forwardId == forwardId) clients.push_back(id);
  }
  for (int id : clients) dropSocksClient(id);
  forwards_.erase(it);
}

// Takes at most one connection per listener in a turn; others stay in the backlog, which keeps the
// listener readable. Returns true when anything was accepted, served or dropped.
bool SshConnectionCore::pollForwards(std::vector<pollfd>& waitOn) {
  bool moved = false;
  for (auto& [id, forward] : forwards_) {
    if (forward->remote || forward->listenFd < 0) continue;
    if (acceptLocal(*forward)) moved = true;
  }
  std::vector<int> socks;
  for (const auto& [id, client] : socksClients_) socks.push_back(id);
  for (int id : socks) {
    auto it = socksClients_.find(id);
    if (it == socksClients_.end()) continue;
    try {
      if (serveSocks(*it->second)) moved = true;
    } catch (...) {
      // Ends this client only, not the turn. If serveSocks had already erased it before throwing,
      // the id is simply not found.
      dropSocksClient(id);
      moved = true;
    }
  }
  // Collected after the serving above, so newly accepted clients are waited on and dropped ones
  // are not.
  for (const auto& [id, forward] : forwards_) {
    if (forward->listenFd >= 0) waitOn.push_back({forward->listenFd, POLLIN, 0});
  }
  for (const auto& [id, client] : socksClients_) waitOn.push_back({client->fd, POLLIN, 0});
  return moved;
}

bool SshConnectionCore::acceptLocal(Forward& forward) {
  const int client = ::accept4(forward.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (client < 0) return false;
  // The destination is not known yet, so no channel is opened; the socket is parked until
  // serveSocks has read the request.
  if (forward.dynamic) {
    auto socks = std::make_unique<SocksClient>();
    socks->id = nextId_++;
    socks->fd = client;
    socks->forwardId = forward.id;
    const int id = socks->id;
    socksClients_.emplace(id, std::move(socks));
    return true;
  }
  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) {
    ::close(client);
    return true;
  }
  sendAtOnce(client);
  Channel& channel = openForwardChannel(raw, std::make_unique<SocketChannelEnd>(client, false), forward.id,
                                        {forward.destinationHost.toUtf8(), forward.destinationPort, forward.boundPort});
  // Sends the opening; the host's answer is picked up by later turns.
  const int id = channel.id;
  // A failed opening costs only this connection. The id was copied beforehand so that failChannel
  // does not depend on the channel reference.
  try {
    awaitOpen(channel);
  } catch (const std::exception& error) {
    failChannel(id, QString::fromUtf8(error.what()));
  }
  return true;
}

void SshConnectionCore::dropSocksClient(int clientId) {
  auto it = socksClients_.find(clientId);
  if (it == socksClients_.end()) return;
  ::close(it->second->fd);
  socksClients_.erase(it);
}

// Takes a client one step further: greeting, request, then handover of its socket to a channel.
// Except after an incomplete step or a greeting, the client has been erased on return, so `client`
// must not be used again.
bool SshConnectionCore::serveSocks(SocksClient& client) {
  char buffer[512];
  const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    dropSocksClient(client.id);
    return true;
  }
  if (got > 0) client.inbox.append(buffer, got);
  if (client.inbox.size() > 2 * kMaxSocks5Step) {  // no honest opening is that long
    dropSocksClient(client.id);
    return true;
  }
  // Parsed even when nothing new was read: a request that arrived together with the greeting is
  // already in the inbox.
  const Socks5Step step = client.greeted ? parseSocks5Request(client.inbox) : parseSocks5Greeting(client.inbox);
  switch (step.kind) {
    case Socks5Step::Kind::incomplete:
      return got > 0;
    case Socks5Step::Kind::refused:
      if (step.reply) sendAll(client.fd, *step.reply);
      dropSocksClient(client.id);
      return true;
    case Socks5Step::Kind::greeting:
      // Version 5, method 0 (no authentication). The explicit length matters, as the zero byte
      // would otherwise end the string.
      sendAll(client.fd, QByteArray("\x05\x00", 2));
      // Only the greeting goes: with 3 bytes of greeting and a 10-byte request in the inbox, the
      // 10 stay for the next turn.
      client.inbox.remove(0, step.length);
      client.greeted = true;
      return true;
    case Socks5Step::Kind::connect:
      break;
  }
  // The descriptor and the other fields still needed are taken out before the erase below destroys
  // the client.
  const int fd = std::exchange(client.fd, -1);
  const int forwardId = client.forwardId;
  const QByteArray early = client.inbox.mid(step.length);
  socksClients_.erase(client.id);
  const auto forward = forwards_.find(forwardId);
  const int boundPort = forward != forwards_.end() ? forward->second->boundPort : 0;
  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) {
    ::close(fd);
    return true;
  }
  sendAtOnce(fd);
  Channel& channel = openForwardChannel(raw, std::make_unique<SocketChannelEnd>(fd, true), forwardId,
                                        {step.host.toUtf8(), step.port, boundPort});
  // Bytes sent right behind the request have already left the socket, so they are queued here or
  // the host would never get them.
  channel.flow.toHost = early;
  const int id = channel.id;
  try {
    awaitOpen(channel);
  } catch (const std::exception& error) {
    failChannel(id, QString::fromUtf8(error.what()));
  }
  return true;
}

// The host's side of a remote forward: one connection made to the port it listens on.
bool SshConnectionCore::acceptForwarded(ssh_message message) {
  if (ssh_message_type(message) != SSH_REQUEST_CHANNEL_OPEN ||
      ssh_message_subtype(message) != SSH_CHANNEL_FORWARDED_TCPIP) {
    return false;
  }
  const int port = ssh_message_channel_request_open_destination_port(message);
  Forward* owner = nullptr;
  for (auto& [id, forward] : forwards_) {
    if (forward->remote && forward->boundPort == port) owner = forward.get();
  }
  if (!owner || ended_) return false;
  auto dialer = std::make_unique<TcpDialer>(owner->destinationHost, owner->destinationPort, baseTimeout_, io_.waker());
  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) return false;
  // Unlike openForwardChannel, this takes no open request: the host began the opening, and only
  // the acceptance below is owed.
  Channel& channel = addChannel(raw, std::make_unique<SocketChannelEnd>(std::move(dialer)));
  channel.forwardId = owner->id;
  // Accepted at once; what the host sends waits in the window until the destination answers.
  if (ssh_message_channel_request_open_reply_accept_channel(message, raw) != SSH_OK) {
    releaseChannel(channel);
    return false;
  }
  return true;
}

}  // namespace quorindal
