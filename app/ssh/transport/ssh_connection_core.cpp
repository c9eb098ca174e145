#include "ssh/transport/ssh_connection_core.h"

#include "core/timeout_exception.h"
#include "ssh/transport/ssh_channel_exception.h"

#include <QtEndian>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quorindal {
namespace {

constexpr qsizetype kMaxWriteChunk = 32 * 1024;
constexpr qsizetype kSocketReadBudget = 256 * 1024;    // bytes waiting for the channel window
constexpr qsizetype kSocketWriteBudget = 1024 * 1024;  // bytes from the host waiting for a slow socket
constexpr qsizetype kMaxAgentMessage = 256 * 1024;
constexpr const char* kTerminalType = "xterm-256color";

QString errorOf(ssh_session session) { return QString::fromUtf8(ssh_get_error(session)); }

void setTimeout(ssh_session session, std::chrono::milliseconds timeout) {
  long seconds = static_cast<long>(timeout.count() / 1000);
  long micros = static_cast<long>((timeout.count() % 1000) * 1000);
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
}

addrinfo* resolve(const QString& host, int port, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  addrinfo* found = nullptr;
  const QByteArray service = QByteArray::number(port);
  const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
  if (rc != 0) throw std::runtime_error(std::string("cannot resolve ") + host.toStdString() + ": " + gai_strerror(rc));
  return found;
}

int portOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// Small writes (keystrokes, request/answer protocols) go out at once instead of waiting for
// the previous segment's acknowledgement. Not a TCP socket (a relay's socket pair): no-op.
void sendAtOnce(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A plain blocking connect for the local end of a remote forward.
int connectLocal(const QString& host, int port) {
  addrinfo* found = resolve(host, port, false);
  int fd = -1;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      sendAtOnce(fd);
      break;
    }
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace

void disconnectSession(ssh_session session) {
  // Invalid once libssh closed the socket itself (the server went away first).
  const socket_t fd = ssh_get_fd(session);
  ssh_disconnect(session);
  if (fd != SSH_INVALID_SOCKET) ::close(fd);
}

struct SshConnectionCore::Channel {
  SshConnectionCore* core = nullptr;
  int id = 0;
  ssh_channel channel = nullptr;
  ssh_channel_callbacks_struct callbacks{};
  std::shared_ptr<ChannelSink> sink;  // shells, processes
  bool agent = false;
  QByteArray agentInbox;
  int socketFd = -1;  // forwarded connections
  int forwardId = 0;
  QByteArray toSocket;
  bool socketEof = false;
  bool socketShut = false;
  QByteArray pendingWrite;
  bool closeInputRequested = false;
  bool eofSent = false;
  bool remoteEof = false;
  bool remoteEofPassed = false;  // told to the sink, or the socket's write side shut
  bool remoteClosed = false;
  bool closeRequested = false;
  // libssh still holds data of this stream (0 stdout, 1 stderr) that the receiver had no
  // room for.
  bool held[2] = {false, false};

  // What the receiver of the host's data takes now.
  size_t roomFor(bool isStderr) const {
    if (socketFd >= 0) {
      if (isStderr) return SIZE_MAX;  // a forward has no use for it
      return toSocket.size() >= kSocketWriteBudget ? 0 : size_t(kSocketWriteBudget - toSocket.size());
    }
    if (sink) return sink->room();
    return SIZE_MAX;
  }
  void take(const void* data, size_t length, bool isStderr) {
    if (socketFd >= 0) {
      if (!isStderr) toSocket.append(static_cast<const char*>(data), qsizetype(length));
    } else if (sink) {
      sink->pushData(data, length, isStderr);
    }
  }
  bool holding() const { return held[0] || held[1]; }
};

struct SshConnectionCore::Forward {
  int id = 0;
  bool remote = false;
  bool dynamic = false;
  int listenFd = -1;
  QString bindAddress;
  int boundPort = 0;
  QString destinationHost;
  int destinationPort = 0;
};

// A connection to the SOCKS proxy that has not asked for its destination yet.
struct SshConnectionCore::SocksClient {
  int id = 0;
  int fd = -1;
  int forwardId = 0;
  bool greeted = false;
  QByteArray inbox;
};

SshConnectionCore::SshConnectionCore(SshIoThread& io, ssh_session session, std::chrono::milliseconds baseTimeout,
                                     std::shared_ptr<UiPoster> poster, Callbacks callbacks)
    : io_(io),
      session_(session),
      baseTimeout_(baseTimeout),
      poster_(std::move(poster)),
      callbacks_(std::move(callbacks)) {
  ssh_callbacks_init(&sessionCallbacks_);
  sessionCallbacks_.userdata = this;
  if (callbacks_.agentRequest) sessionCallbacks_.channel_open_request_auth_agent_function = &onAgentChannel;
  ssh_set_callbacks(session_, &sessionCallbacks_);
  sendAtOnce(ssh_get_fd(session_));
  ssh_event_add_session(io_.event(), session_);
  pollerId_ = io_.addPoller([this](std::vector<pollfd>& waitOn) { return pollOnce(waitOn); });
}

SshConnectionCore::~SshConnectionCore() {
  endConnection(true);
  ssh_free(session_);
}

void SshConnectionCore::checkOpen() const {
  if (ended_ || !ssh_is_connected(session_)) throw SshChannelException(QStringLiteral("the connection has ended"));
}

SshConnectionCore::Channel& SshConnectionCore::addChannel(ssh_channel channel) {
  auto entry = std::make_unique<Channel>();
  entry->core = this;
  entry->id = nextId_++;
  entry->channel = channel;
  ssh_callbacks_init(&entry->callbacks);
  entry->callbacks.userdata = entry.get();
  entry->callbacks.channel_data_function = &onData;
  entry->callbacks.channel_eof_function = &onEof;
  entry->callbacks.channel_close_function = &onClose;
  entry->callbacks.channel_exit_status_function = &onExitStatus;
  ssh_set_channel_callbacks(channel, &entry->callbacks);
  Channel& added = *entry;
  channels_.emplace(added.id, std::move(entry));
  return added;
}

void SshConnectionCore::releaseChannel(Channel& channel) {
  if (channel.sink) channel.sink->pushClosed();
  if (channel.socketFd >= 0) ::close(channel.socketFd);
  ssh_remove_channel_callbacks(channel.channel, &channel.callbacks);
  ssh_channel_free(channel.channel);
  channels_.erase(channel.id);
}

int SshConnectionCore::openSession(std::shared_ptr<ChannelSink> sink, std::optional<Pty> pty,
                                   const std::optional<QString>& command) {
  checkOpen();
  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) throw SshChannelException(errorOf(session_));
  Channel& channel = addChannel(raw);
  channel.sink = std::move(sink);
  // The UI took data from a full sink: the thread goes on reading the channel.
  channel.sink->setOnRoom([io = &io_] { io->wake(); });
  auto fail = [&] {
    const QString message = errorOf(session_);
    channel.sink->detach();
    releaseChannel(channel);
    throw SshChannelException(message);
  };
  if (ssh_channel_open_session(raw) != SSH_OK) fail();
  // Best effort: a server that refuses agent forwarding still gives the shell.
  if (callbacks_.agentRequest) ssh_channel_request_auth_agent(raw);
  if (pty && ssh_channel_request_pty_size(raw, kTerminalType, pty->columns, pty->rows) != SSH_OK) fail();
  const int rc =
      command ? ssh_channel_request_exec(raw, command->toUtf8().constData()) : ssh_channel_request_shell(raw);
  if (rc != SSH_OK) fail();
  return channel.id;
}

void SshConnectionCore::write(int channelId, const QByteArray& bytes) {
  auto it = channels_.find(channelId);
  if (it != channels_.end() && !it->second->closeInputRequested) it->second->pendingWrite.append(bytes);
}

void SshConnectionCore::closeInput(int channelId) {
  auto it = channels_.find(channelId);
  if (it != channels_.end()) it->second->closeInputRequested = true;
}

void SshConnectionCore::resize(int channelId, int columns, int rows) {
  auto it = channels_.find(channelId);
  if (it != channels_.end() && !it->second->remoteClosed)
    ssh_channel_change_pty_size(it->second->channel, columns, rows);
}

void SshConnectionCore::closeChannel(int channelId) {
  auto it = channels_.find(channelId);
  if (it != channels_.end()) it->second->closeRequested = true;
}

void SshConnectionCore::agentReply(int channelId, const QByteArray& message) {
  auto it = channels_.find(channelId);
  if (it == channels_.end()) return;
  char length[4];
  qToBigEndian<quint32>(static_cast<quint32>(message.size()), length);
  it->second->pendingWrite.append(length, 4).append(message);
}

void SshConnectionCore::ping(std::chrono::milliseconds timeout) {
  checkOpen();
  setTimeout(session_, timeout);
  const auto start = std::chrono::steady_clock::now();
  // Sends "keepalive@openssh.com" with want-reply and waits for the answer; OpenSSH answers
  // with REQUEST_FAILURE, which is as good a round trip as any. libssh does not return
  // whether an answer came, so a wait that ran the full limit on a live connection is the
  // sign that none did.
  ssh_send_keepalive(session_);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  setTimeout(session_, baseTimeout_);
  if (!ssh_is_connected(session_)) throw SshChannelException(errorOf(session_));
  if (elapsed >= timeout) throw TimeoutException("ping");
}

int SshConnectionCore::listenOn(const QString& bindAddress, int bindPort) {
  addrinfo* found = resolve(bindAddress, bindPort, true);
  int fd = -1;
  int lastError = 0;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0) break;
    lastError = errno;
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    throw std::system_error(lastError, std::generic_category(),
                            "cannot listen on " + bindAddress.toStdString() + ":" + std::to_string(bindPort));
  }
  return fd;
}

int SshConnectionCore::openLocalForward(const QString& bindAddress, int bindPort, const QString& destinationHost,
                                        int destinationPort, int* boundPort) {
  checkOpen();
  const int fd = listenOn(bindAddress, bindPort);
  auto forward = std::make_unique<Forward>();
  forward->id = nextId_++;
  forward->listenFd = fd;
  forward->bindAddress = bindAddress;
  forward->boundPort = portOf(fd);
  forward->destinationHost = destinationHost;
  forward->destinationPort = destinationPort;
  *boundPort = forward->boundPort;
  const int id = forward->id;
  forwards_.emplace(id, std::move(forward));
  return id;
}

int SshConnectionCore::openDynamicForward(const QString& bindAddress, int bindPort, int* boundPort) {
  checkOpen();
  const int fd = listenOn(bindAddress, bindPort);
  auto forward = std::make_unique<Forward>();
  forward->id = nextId_++;
  forward->dynamic = true;
  forward->listenFd = fd;
  forward->bindAddress = bindAddress;
  forward->boundPort = portOf(fd);
  *boundPort = forward->boundPort;
  const int id = forward->id;
  forwards_.emplace(id, std::move(forward));
  return id;
}

int SshConnectionCore::openRemoteForward(const QString& bindAddress, int bindPort, const QString& destinationHost,
                                         int destinationPort, int* boundPort) {
  checkOpen();
  int bound = 0;
  if (ssh_channel_listen_forward(session_, bindAddress.toUtf8().constData(), bindPort, &bound) != SSH_OK) {
    throw std::logic_error("remote forward refused by the server");
  }
  auto forward = std::make_unique<Forward>();
  forward->id = nextId_++;
  forward->remote = true;
  forward->bindAddress = bindAddress;
  forward->boundPort = bindPort != 0 ? bindPort : bound;
  forward->destinationHost = destinationHost;
  forward->destinationPort = destinationPort;
  *boundPort = forward->boundPort;
  const int id = forward->id;
  forwards_.emplace(id, std::move(forward));
  return id;
}

void SshConnectionCore::closeForward(int forwardId) {
  auto it = forwards_.find(forwardId);
  if (it == forwards_.end()) return;
  const Forward& forward = *it->second;
  if (forward.listenFd >= 0) ::close(forward.listenFd);
  if (forward.remote && !ended_ && ssh_is_connected(session_)) {
    ssh_channel_cancel_forward(session_, forward.bindAddress.toUtf8().constData(), forward.boundPort);
  }
  std::vector<int> live;
  for (const auto& [id, channel] : channels_) {
    if (channel->forwardId == forwardId) live.push_back(id);
  }
  for (int id : live) releaseChannel(*channels_.at(id));
  for (auto client = socksClients_.begin(); client != socksClients_.end();) {
    if (client->second->forwardId == forwardId) {
      ::close(client->second->fd);
      client = socksClients_.erase(client);
    } else {
      ++client;
    }
  }
  forwards_.erase(it);
}

int SshConnectionCore::openSftp() {
  checkOpen();
  sftp_session sftp = sftp_new(session_);
  if (!sftp) throw SshChannelException(errorOf(session_));
  if (sftp_init(sftp) != SSH_OK) {
    const QString message = errorOf(session_);
    sftp_free(sftp);
    throw SshChannelException(message);
  }
  const int id = nextId_++;
  sftps_.emplace(id, sftp);
  return id;
}

sftp_session SshConnectionCore::sftp(int sftpId) const {
  const auto it = sftps_.find(sftpId);
  return it == sftps_.end() ? nullptr : it->second;
}

void SshConnectionCore::closeSftp(int sftpId) {
  const auto it = sftps_.find(sftpId);
  if (it == sftps_.end()) return;
  sftp_free(it->second);
  sftps_.erase(it);
}

void SshConnectionCore::disconnect() { endConnection(true); }

void SshConnectionCore::endConnection(bool byUs) {
  if (ended_) return;
  ended_ = true;
  const bool withError = !byUs && (ssh_get_status(session_) & SSH_CLOSED_ERROR) != 0;
  const QString message = errorOf(session_);
  std::vector<int> ids;
  for (const auto& [id, channel] : channels_) ids.push_back(id);
  for (int id : ids) {
    Channel& channel = *channels_.at(id);
    // The data libssh still holds is all there will be: the receivers get it whole.
    for (const bool isStderr : {false, true}) {
      char buffer[64 * 1024];
      int got = 0;
      while (channel.held[isStderr ? 1 : 0] &&
             (got = ssh_channel_read_nonblocking(channel.channel, buffer, sizeof buffer, isStderr ? 1 : 0)) > 0) {
        channel.take(buffer, size_t(got), isStderr);
      }
    }
    releaseChannel(channel);
  }
  for (auto& [id, forward] : forwards_) {
    if (forward->listenFd >= 0) ::close(forward->listenFd);
    forward->listenFd = -1;
  }
  for (auto& [id, client] : socksClients_) ::close(client->fd);
  socksClients_.clear();
  // Before the session lets its channels go: each SFTP session frees its own.
  for (auto& [id, sftp] : sftps_) sftp_free(sftp);
  sftps_.clear();
  io_.removePoller(pollerId_);
  ssh_event_remove_session(io_.event(), session_);
  // Only now: ssh_disconnect frees every channel the session still has.
  if (byUs) disconnectSession(session_);
  if (callbacks_.ended) {
    poster_->post([ended = callbacks_.ended, withError, message] { ended(withError, message); });
  }
}

bool SshConnectionCore::pollOnce(std::vector<pollfd>& waitOn) {
  if (ended_) return false;
  if (!ssh_is_connected(session_)) {
    endConnection(false);
    return true;
  }
  bool moved = false;
  std::vector<int> ids;
  for (const auto& [id, channel] : channels_) ids.push_back(id);
  for (int id : ids) {
    auto it = channels_.find(id);
    if (it != channels_.end() && pumpChannel(*it->second)) moved = true;
  }
  bool anyRemote = false;
  for (auto& [id, forward] : forwards_) {
    if (forward->remote) {
      anyRemote = true;
    } else if (forward->listenFd >= 0 && acceptLocal(*forward)) {
      moved = true;
    }
  }
  if (anyRemote && acceptRemote()) moved = true;
  std::vector<int> socks;
  for (const auto& [id, client] : socksClients_) socks.push_back(id);
  for (int id : socks) {
    auto it = socksClients_.find(id);
    if (it != socksClients_.end() && serveSocks(*it->second)) moved = true;
  }

  // What the thread sleeps on until the next turn.
  const int flags = ssh_get_poll_flags(session_);
  waitOn.push_back({ssh_get_fd(session_), short(((flags & SSH_WRITE_PENDING) ? POLLOUT : 0) | POLLIN), 0});
  for (const auto& [id, forward] : forwards_) {
    if (forward->listenFd >= 0) waitOn.push_back({forward->listenFd, POLLIN, 0});
  }
  for (const auto& [id, channel] : channels_) watchChannel(*channel, waitOn);
  for (const auto& [id, client] : socksClients_) waitOn.push_back({client->fd, POLLIN, 0});
  return moved;
}

void SshConnectionCore::watchChannel(const Channel& channel, std::vector<pollfd>& waitOn) const {
  if (channel.socketFd < 0) return;
  short events = 0;
  if (!channel.socketEof && !channel.closeRequested && !channel.remoteClosed &&
      channel.pendingWrite.size() < kSocketReadBudget) {
    events |= POLLIN;
  }
  if (!channel.toSocket.isEmpty()) events |= POLLOUT;
  if (events) waitOn.push_back({channel.socketFd, events, 0});
}

bool SshConnectionCore::drainHeld(Channel& channel) {
  bool moved = false;
  for (const bool isStderr : {false, true}) {
    bool& held = channel.held[isStderr ? 1 : 0];
    while (held && !channel.closeRequested) {
      const size_t room = channel.roomFor(isStderr);
      if (room == 0) break;
      char buffer[64 * 1024];
      const int got = ssh_channel_read_nonblocking(channel.channel, buffer, uint32_t(std::min(room, sizeof buffer)),
                                                   isStderr ? 1 : 0);
      if (got <= 0) {
        held = false;  // nothing left (or the channel went: nothing more will come)
        break;
      }
      channel.take(buffer, size_t(got), isStderr);
      moved = true;
    }
  }
  return moved;
}

bool SshConnectionCore::pumpChannel(Channel& channel) {
  bool moved = drainHeld(channel);
  const bool forwarded = channel.socketFd >= 0;
  // The local socket's bytes first, so they leave for the host in the same turn.
  if (forwarded && !channel.socketEof && !channel.closeRequested && !channel.remoteClosed &&
      channel.pendingWrite.size() < kSocketReadBudget) {
    char buffer[64 * 1024];
    const ssize_t got = ::recv(channel.socketFd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      channel.pendingWrite.append(buffer, got);
      moved = true;
    } else if (got == 0) {
      channel.socketEof = true;
      channel.closeInputRequested = true;
      moved = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      channel.closeRequested = true;
    }
  }
  if (!channel.remoteClosed && !channel.closeRequested) {
    while (!channel.pendingWrite.isEmpty()) {
      const qsizetype window = ssh_channel_window_size(channel.channel);
      const qsizetype chunk = std::min({window, channel.pendingWrite.size(), kMaxWriteChunk});
      if (chunk <= 0) break;
      const int written = ssh_channel_write(channel.channel, channel.pendingWrite.constData(), chunk);
      if (written < 0) {
        channel.closeRequested = true;
        break;
      }
      if (written == 0) break;
      channel.pendingWrite.remove(0, written);
      moved = true;
    }
    if (channel.closeInputRequested && channel.pendingWrite.isEmpty() && !channel.eofSent && !channel.closeRequested) {
      ssh_channel_send_eof(channel.channel);
      channel.eofSent = true;
      moved = true;
    }
  }
  // The host's end of file follows the last of its data.
  const bool allTaken = !channel.holding();
  if (channel.sink && channel.remoteEof && allTaken && !channel.remoteEofPassed) {
    channel.sink->pushEof(false);
    channel.sink->pushEof(true);
    channel.remoteEofPassed = true;
    moved = true;
  }
  if (forwarded) {
    if (!channel.toSocket.isEmpty()) {
      const ssize_t sent =
          ::send(channel.socketFd, channel.toSocket.constData(), channel.toSocket.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent > 0) {
        channel.toSocket.remove(0, sent);
        moved = true;
      } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        channel.toSocket.clear();
        channel.closeRequested = true;
      }
    }
    if (channel.remoteEof && allTaken && channel.toSocket.isEmpty() && !channel.socketShut) {
      ::shutdown(channel.socketFd, SHUT_WR);
      channel.socketShut = true;
      channel.remoteEofPassed = true;
    }
    if (channel.socketEof && channel.socketShut && channel.pendingWrite.isEmpty()) channel.closeRequested = true;
  }
  // What the host sent before closing still goes out.
  const bool undelivered =
      channel.holding() || !channel.toSocket.isEmpty() || ((channel.sink || forwarded) && !channel.remoteEofPassed);
  if (channel.remoteClosed && !channel.closeRequested && undelivered) return moved;
  if (channel.remoteClosed || channel.closeRequested) {
    releaseChannel(channel);
    return true;
  }
  return moved;
}

bool SshConnectionCore::acceptLocal(Forward& forward) {
  const int client = ::accept4(forward.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (client < 0) return false;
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
  Channel& channel = addChannel(raw);
  channel.socketFd = client;
  channel.forwardId = forward.id;
  if (ssh_channel_open_forward(raw, forward.destinationHost.toUtf8().constData(), forward.destinationPort, "127.0.0.1",
                               forward.boundPort) != SSH_OK) {
    releaseChannel(channel);
  }
  return true;
}

bool SshConnectionCore::acceptRemote() {
  int destinationPort = 0;
  ssh_channel raw = ssh_channel_open_forward_port(session_, 0, &destinationPort, nullptr, nullptr);
  if (!raw) return false;
  Forward* owner = nullptr;
  for (auto& [id, forward] : forwards_) {
    if (forward->remote && forward->boundPort == destinationPort) owner = forward.get();
  }
  const int fd = owner ? connectLocal(owner->destinationHost, owner->destinationPort) : -1;
  if (fd < 0) {
    ssh_channel_close(raw);
    ssh_channel_free(raw);
    return true;
  }
  Channel& channel = addChannel(raw);
  channel.socketFd = fd;
  channel.forwardId = owner->id;
  // Bytes that came with the open, before our callbacks were in place.
  channel.held[0] = true;
  drainHeld(channel);
  return true;
}

bool SshConnectionCore::serveSocks(SocksClient& client) {
  char buffer[512];
  const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  auto drop = [&] {
    ::close(client.fd);
    socksClients_.erase(int(client.id));
    return true;
  };
  auto reply = [&](char code) {
    const char answer[] = {5, code, 0, 1, 0, 0, 0, 0, 0, 0};
    ::send(client.fd, answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
  };
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return drop();
  if (got > 0) client.inbox.append(buffer, got);
  if (client.inbox.size() > 600) return drop();  // no honest request is that long
  const QByteArray& in = client.inbox;
  if (!client.greeted) {
    if (in.size() < 2) return got > 0;
    const int methods = static_cast<unsigned char>(in[1]);
    if (in[0] != 5) return drop();
    if (in.size() < 2 + methods) return got > 0;
    const bool noAuthOffered = in.mid(2, methods).contains(char(0));
    const char answer[] = {5, noAuthOffered ? char(0) : char(0xFF)};
    ::send(client.fd, answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (!noAuthOffered) return drop();
    client.inbox.remove(0, 2 + methods);
    client.greeted = true;
    return true;
  }
  if (in.size() < 4) return got > 0;
  if (in[0] != 5) return drop();
  QString host;
  qsizetype portAt = 0;
  switch (in[3]) {
    case 1:
      if (in.size() < 10) return got > 0;
      host = QStringLiteral("%1.%2.%3.%4")
                 .arg(static_cast<unsigned char>(in[4]))
                 .arg(static_cast<unsigned char>(in[5]))
                 .arg(static_cast<unsigned char>(in[6]))
                 .arg(static_cast<unsigned char>(in[7]));
      portAt = 8;
      break;
    case 3: {
      if (in.size() < 5) return got > 0;
      const int length = static_cast<unsigned char>(in[4]);
      if (in.size() < 5 + length + 2) return got > 0;
      host = QString::fromLatin1(in.mid(5, length));
      portAt = 5 + length;
      break;
    }
    case 4: {
      if (in.size() < 22) return got > 0;
      QStringList groups;
      for (int i = 0; i < 8; ++i) groups << QString::number(qFromBigEndian<quint16>(in.constData() + 4 + 2 * i), 16);
      host = groups.join(':');
      portAt = 20;
      break;
    }
    default:
      reply(8);  // address type not supported
      return drop();
  }
  if (in[1] != 1) {
    reply(7);  // only CONNECT
    return drop();
  }
  const int port = qFromBigEndian<quint16>(in.constData() + portAt);
  const QByteArray early = in.mid(portAt + 2);
  const int fd = client.fd;
  const int forwardId = client.forwardId;
  const int boundPort = forwards_.count(forwardId) ? forwards_.at(forwardId)->boundPort : 0;
  socksClients_.erase(int(client.id));

  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) {
    ::close(fd);
    return true;
  }
  sendAtOnce(fd);
  Channel& channel = addChannel(raw);
  channel.socketFd = fd;
  channel.forwardId = forwardId;
  channel.pendingWrite = early;
  const char refused[] = {5, 5, 0, 1, 0, 0, 0, 0, 0, 0};
  const char granted[] = {5, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  if (ssh_channel_open_forward(raw, host.toUtf8().constData(), port, "127.0.0.1", boundPort) != SSH_OK) {
    ::send(fd, refused, sizeof refused, MSG_DONTWAIT | MSG_NOSIGNAL);
    releaseChannel(channel);
    return true;
  }
  ::send(fd, granted, sizeof granted, MSG_DONTWAIT | MSG_NOSIGNAL);
  return true;
}

int SshConnectionCore::onData(ssh_session, ssh_channel, void* data, uint32_t length, int isStderr, void* userdata) {
  auto* channel = static_cast<Channel*>(userdata);
  if (channel->agent) {
    channel->agentInbox.append(static_cast<const char*>(data), length);
    while (channel->agentInbox.size() >= 4) {
      const quint32 size = qFromBigEndian<quint32>(channel->agentInbox.constData());
      if (size > kMaxAgentMessage) {
        channel->closeRequested = true;
        break;
      }
      if (channel->agentInbox.size() < 4 + static_cast<qsizetype>(size)) break;
      QByteArray message = channel->agentInbox.mid(4, size);
      channel->agentInbox.remove(0, 4 + size);
      SshConnectionCore* core = channel->core;
      core->poster_->post(
          [request = core->callbacks_.agentRequest, id = channel->id, message] { request(id, message); });
    }
    return static_cast<int>(length);
  }
  // What the receiver has no room for stays with libssh (which then keeps the window
  // closed) and is fetched once room comes free.
  const size_t taken = std::min<size_t>(length, channel->roomFor(isStderr != 0));
  if (taken < length) channel->held[isStderr ? 1 : 0] = true;
  if (taken > 0) channel->take(data, taken, isStderr != 0);
  return static_cast<int>(taken);
}

// Passed on by pumpChannel once the data before it is taken.
void SshConnectionCore::onEof(ssh_session, ssh_channel, void* userdata) {
  static_cast<Channel*>(userdata)->remoteEof = true;
}

void SshConnectionCore::onClose(ssh_session, ssh_channel, void* userdata) {
  auto* channel = static_cast<Channel*>(userdata);
  channel->remoteClosed = true;
  channel->remoteEof = true;  // a close without an end of file ends the data all the same
}

void SshConnectionCore::onExitStatus(ssh_session, ssh_channel, int status, void* userdata) {
  auto* channel = static_cast<Channel*>(userdata);
  if (channel->sink) channel->sink->pushExitStatus(status);
}

ssh_channel SshConnectionCore::onAgentChannel(ssh_session session, void* userdata) {
  auto* core = static_cast<SshConnectionCore*>(userdata);
  ssh_channel raw = ssh_channel_new(session);
  if (!raw) return nullptr;
  Channel& channel = core->addChannel(raw);
  channel.agent = true;
  return raw;
}

}  // namespace quorindal
