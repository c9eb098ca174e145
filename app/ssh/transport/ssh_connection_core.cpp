#include "ssh/transport/ssh_connection_core.h"

#include "core/timeout_exception.h"
#include "ssh/transport/agent_channel_end.h"
#include "ssh/transport/sink_channel_end.h"
#include "ssh/transport/ssh_channel_exception.h"
#include "ssh/transport/ssh_core_parts.h"

#include <QtEndian>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace quorindal {
namespace {

// What one channel hands libssh per turn of the I/O loop: a fast link is fed in few turns,
// and the other channels (a terminal beside a transfer) are served after no more than this.
constexpr qsizetype kWritePerTurn = 256 * 1024;
constexpr const char* kTerminalType = "xterm-256color";

QString errorOf(ssh_session session) { return QString::fromUtf8(ssh_get_error(session)); }

// Small writes (keystrokes, request/answer protocols) go out at once instead of waiting for
// the previous segment's acknowledgement. Not a TCP socket (a relay's socket pair): no-op.
void sendSessionAtOnce(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// libssh calls that would otherwise wait for the host (an answer, or a flush of what the socket
// cannot take yet) return at once while it lives; blocking mode comes back when it ends.
class NonBlocking {
 public:
  explicit NonBlocking(ssh_session session) : session_(session) { ssh_set_blocking(session_, 0); }
  ~NonBlocking() { ssh_set_blocking(session_, 1); }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  ssh_session session_;
};

QString reasonOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("unknown failure");
  }
}

}  // namespace

void disconnectSession(ssh_session session) {
  Q_ASSERT(SshIoThread::onAnyIoThread());
  // Invalid once libssh closed the socket itself (the server went away first).
  const socket_t fd = ssh_get_fd(session);
  ssh_disconnect(session);
  if (fd != SSH_INVALID_SOCKET) ::close(fd);
}

SshConnectionCore::SshConnectionCore(SshIoThread& io, ssh_session session, std::chrono::milliseconds baseTimeout,
                                     std::shared_ptr<UiPoster> poster, Callbacks callbacks)
    : io_(io),
      session_(session),
      baseTimeout_(baseTimeout),
      poster_(std::move(poster)),
      callbacks_(std::move(callbacks)) {
  Q_ASSERT(io_.onIoThread());
  ssh_callbacks_init(&sessionCallbacks_);
  sessionCallbacks_.userdata = this;
  if (callbacks_.agentRequest) sessionCallbacks_.channel_open_request_auth_agent_function = &onAgentChannel;
  ssh_set_callbacks(session_, &sessionCallbacks_);
  // The host's forwarded connections arrive here, as they come, instead of being waited for.
  ssh_set_message_callback(session_, &onMessage, this);
  sendSessionAtOnce(ssh_get_fd(session_));
  ssh_event_add_session(io_.event(), session_);
  pollerId_ =
      io_.addPoller([this](std::vector<pollfd>& waitOn) { return pollOnce(waitOn); },
                    [this](const std::string& reason) { endConnection(false, QString::fromStdString(reason)); });
}

SshConnectionCore::~SshConnectionCore() {
  Q_ASSERT(io_.onIoThread());
  endConnection(true);
  ssh_free(session_);
}

void SshConnectionCore::checkOpen() const {
  if (ended_ || !ssh_is_connected(session_)) throw SshChannelException(QStringLiteral("the connection has ended"));
}

SshConnectionCore::Channel& SshConnectionCore::addChannel(ssh_channel channel, std::unique_ptr<ChannelEnd> end) {
  auto entry = std::make_unique<Channel>();
  entry->id = nextId_++;
  entry->channel = channel;
  entry->end = std::move(end);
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

SshConnectionCore::Channel& SshConnectionCore::openForwardChannel(ssh_channel channel, std::unique_ptr<ChannelEnd> end,
                                                                  int forwardId, OpenRequest request) {
  Channel& added = addChannel(channel, std::move(end));
  added.forwardId = forwardId;
  added.opening = std::move(request);
  return added;
}

void SshConnectionCore::releaseChannel(Channel& channel) {
  const NonBlocking nonBlocking(session_);  // the close is sent, not waited for
  if (channel.end) channel.end->closed();
  ssh_remove_channel_callbacks(channel.channel, &channel.callbacks);
  if (channel.opening && !ended_) {
    orphans_.push_back(std::make_unique<OrphanOpen>(OrphanOpen{channel.channel, *channel.opening}));
  } else {
    ssh_channel_free(channel.channel);
  }
  channels_.erase(channel.id);
}

void SshConnectionCore::failChannel(int channelId, const QString& reason) {
  auto it = channels_.find(channelId);
  if (it == channels_.end()) return;
  const int forwardId = it->second->forwardId;
  releaseChannel(*it->second);
  if (forwardId && callbacks_.forwardFailed) {
    poster_->post([failed = callbacks_.forwardFailed, forwardId, reason] { failed(forwardId, reason); });
  }
}

int SshConnectionCore::openSession(std::unique_ptr<ChannelEnd> end, std::optional<Pty> pty,
                                   const std::optional<QString>& command) {
  Q_ASSERT(io_.onIoThread());
  checkOpen();
  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) throw SshChannelException(errorOf(session_));
  Channel& channel = addChannel(raw, std::move(end));
  const int id = channel.id;
  auto fail = [&] {
    const QString message = errorOf(session_);
    channel.end.reset();  // never opened: nothing to tell it
    releaseChannel(channel);
    throw SshChannelException(message);
  };
  if (ssh_channel_open_session(raw) != SSH_OK) fail();
  // Best effort: a server that refuses agent forwarding still gives the shell.
  if (callbacks_.agentRequest) ssh_channel_request_auth_agent(raw);
  if (pty && ssh_channel_request_pty_size(raw, kTerminalType, pty->columns, pty->rows) != SSH_OK) fail();
  if (pty) {
    for (const auto& [name, value] : pty->environment) {
      ssh_channel_request_env(raw, name.constData(), value.constData());  // refused: ignored
    }
  }
  const int rc =
      command ? ssh_channel_request_exec(raw, command->toUtf8().constData()) : ssh_channel_request_shell(raw);
  if (rc != SSH_OK) fail();
  return id;
}

int SshConnectionCore::openSession(std::shared_ptr<ChannelSink> sink, std::optional<Pty> pty,
                                   const std::optional<QString>& command) {
  // The UI took data from a full sink: the thread goes on reading the channel.
  sink->setOnRoom([waker = io_.waker()] { waker->wake(); });
  try {
    return openSession(std::make_unique<SinkChannelEnd>(sink), pty, command);
  } catch (...) {
    sink->detach();
    throw;
  }
}

int SshConnectionCore::openSubsystem(std::unique_ptr<ChannelEnd> end, const QString& subsystem) {
  Q_ASSERT(io_.onIoThread());
  checkOpen();
  ssh_channel raw = ssh_channel_new(session_);
  if (!raw) throw SshChannelException(errorOf(session_));
  Channel& channel = addChannel(raw, std::move(end));
  const int id = channel.id;
  if (ssh_channel_open_session(raw) != SSH_OK ||
      ssh_channel_request_subsystem(raw, subsystem.toUtf8().constData()) != SSH_OK) {
    const QString message = errorOf(session_);
    channel.end.reset();
    releaseChannel(channel);
    throw SshChannelException(message);
  }
  return id;
}

void SshConnectionCore::write(int channelId, const QByteArray& bytes) {
  Q_ASSERT(io_.onIoThread());
  auto it = channels_.find(channelId);
  if (it != channels_.end() && !it->second->flow.inputEnded) it->second->flow.toHost.append(bytes);
}

void SshConnectionCore::closeInput(int channelId) {
  Q_ASSERT(io_.onIoThread());
  auto it = channels_.find(channelId);
  if (it != channels_.end()) it->second->flow.inputEnded = true;
}

void SshConnectionCore::resize(int channelId, int columns, int rows) {
  Q_ASSERT(io_.onIoThread());
  auto it = channels_.find(channelId);
  if (it != channels_.end() && !it->second->flow.hostClosed)
    ssh_channel_change_pty_size(it->second->channel, columns, rows);
}

void SshConnectionCore::closeChannel(int channelId) {
  Q_ASSERT(io_.onIoThread());
  auto it = channels_.find(channelId);
  if (it != channels_.end()) it->second->closeRequested = true;
}

void SshConnectionCore::agentReply(int channelId, const QByteArray& message) {
  Q_ASSERT(io_.onIoThread());
  auto it = channels_.find(channelId);
  if (it == channels_.end()) return;
  char length[4];
  qToBigEndian<quint32>(static_cast<quint32>(message.size()), length);
  it->second->flow.toHost.append(length, 4).append(message);
}

void SshConnectionCore::ping(std::chrono::milliseconds timeout, PingDone done) {
  Q_ASSERT(io_.onIoThread());
  checkOpen();
  pingWaiters_.push_back({std::chrono::steady_clock::now() + timeout, std::move(done)});
  if (pingOut_) return;
  // "keepalive@openssh.com" with want-reply; OpenSSH answers with REQUEST_FAILURE, which is as
  // good a round trip as any. Without blocking, libssh sends it and returns at once.
  const NonBlocking nonBlocking(session_);
  ssh_send_keepalive(session_);
  pingOut_ = true;
}

// libssh keeps one global request out at a time. Asked to cancel a forward while one is out, it
// sends nothing: it only reads (and clears) that request's answer, SSH_AGAIN while none came.
int SshConnectionCore::takeGlobalAnswer() { return ssh_channel_cancel_forward(session_, "", 0); }

void SshConnectionCore::answerPings(const std::exception_ptr& failure) {
  std::vector<PingWaiter> waiters;
  waiters.swap(pingWaiters_);
  for (PingWaiter& waiter : waiters) waiter.done(failure);
}

// Whether the host answered the keep-alive request, asked without waiting; waits past their
// limit are told so.
bool SshConnectionCore::pollPing() {
  if (!pingOut_) return false;
  int rc = SSH_AGAIN;
  {
    const NonBlocking nonBlocking(session_);
    rc = takeGlobalAnswer();
  }
  if (rc != SSH_AGAIN) {
    pingOut_ = false;
    // A connection that went meanwhile fails its pings when it ends.
    if (ssh_is_connected(session_)) answerPings(nullptr);
    return true;
  }
  const auto now = std::chrono::steady_clock::now();
  std::vector<PingWaiter> late;
  for (auto it = pingWaiters_.begin(); it != pingWaiters_.end();) {
    if (it->deadline <= now) {
      late.push_back(std::move(*it));
      it = pingWaiters_.erase(it);
    } else {
      ++it;
    }
  }
  for (PingWaiter& waiter : late) waiter.done(std::make_exception_ptr(TimeoutException("ping")));
  return !late.empty();
}

// A forward's global request would read the keep-alive's answer as its own: that answer is
// taken first, waited for (in blocking mode, within the session's time limit) as the forward's
// own answer is.
void SshConnectionCore::settlePing() {
  if (!pingOut_ || takeGlobalAnswer() == SSH_AGAIN) return;
  pingOut_ = false;
  if (ssh_is_connected(session_)) answerPings(nullptr);
}

void SshConnectionCore::disconnect() {
  Q_ASSERT(io_.onIoThread());
  endConnection(true);
}

void SshConnectionCore::endConnection(bool byUs, const QString& failure) {
  if (ended_) return;
  ended_ = true;
  const bool withError = !failure.isEmpty() || (!byUs && (ssh_get_status(session_) & SSH_CLOSED_ERROR) != 0);
  const QString message = failure.isEmpty() ? errorOf(session_) : failure;
  std::vector<int> ids;
  for (const auto& [id, channel] : channels_) ids.push_back(id);
  for (int id : ids) {
    Channel& channel = *channels_.at(id);
    // The data libssh still holds is all there will be: the ends get it whole.
    for (const bool isStderr : {false, true}) {
      char buffer[64 * 1024];
      int got = 0;
      while (channel.held[isStderr ? 1 : 0] && !channel.failure &&
             (got = ssh_channel_read_nonblocking(channel.channel, buffer, sizeof buffer, isStderr ? 1 : 0)) > 0) {
        try {
          channel.end->take(buffer, size_t(got), isStderr);
        } catch (const std::exception&) {
          break;
        }
      }
    }
    releaseChannel(channel);
  }
  for (const std::unique_ptr<OrphanOpen>& orphan : orphans_) ssh_channel_free(orphan->channel);
  orphans_.clear();
  answerPings(std::make_exception_ptr(SshChannelException(QStringLiteral("the connection has ended"))));
  for (auto& [id, forward] : forwards_) {
    if (forward->listenFd >= 0) ::close(forward->listenFd);
    forward->listenFd = -1;
  }
  for (auto& [id, client] : socksClients_) ::close(client->fd);
  socksClients_.clear();
  io_.removePoller(pollerId_);
  ssh_event_remove_session(io_.event(), session_);
  ssh_set_message_callback(session_, nullptr, nullptr);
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
  bool moved = pollOrphans();
  if (pollPing()) moved = true;
  std::vector<int> ids;
  for (const auto& [id, channel] : channels_) ids.push_back(id);
  for (int id : ids) {
    auto it = channels_.find(id);
    if (it == channels_.end()) continue;
    // Whatever one channel throws ends that channel, never its neighbours.
    try {
      if (pumpChannel(*it->second)) moved = true;
    } catch (...) {
      failChannel(id, reasonOf(std::current_exception()));
      moved = true;
    }
  }
  if (pollForwards(waitOn)) moved = true;

  // What the thread sleeps on until the next turn.
  const int flags = ssh_get_poll_flags(session_);
  waitOn.push_back({ssh_get_fd(session_), short(((flags & SSH_WRITE_PENDING) ? POLLOUT : 0) | POLLIN), 0});
  for (const auto& [id, channel] : channels_) {
    if (!channel->opening) channel->end->watch(waitOn, channel->flow);
  }
  return moved;
}

bool SshConnectionCore::pollOrphans() {
  bool moved = false;
  for (auto it = orphans_.begin(); it != orphans_.end();) {
    OrphanOpen& orphan = **it;
    const NonBlocking nonBlocking(session_);
    const int rc = ssh_channel_open_forward(orphan.channel, orphan.request.host.constData(), orphan.request.port,
                                            "127.0.0.1", orphan.request.originPort);
    if (rc == SSH_AGAIN) {
      ++it;
      continue;
    }
    ssh_channel_free(orphan.channel);  // closes it on the host when it opened
    it = orphans_.erase(it);
    moved = true;
  }
  return moved;
}

// Asks libssh, without waiting, whether the host answered the channel's opening.
bool SshConnectionCore::awaitOpen(Channel& channel) {
  const OpenRequest& request = *channel.opening;
  int rc = SSH_AGAIN;
  {
    const NonBlocking nonBlocking(session_);
    rc = ssh_channel_open_forward(channel.channel, request.host.constData(), request.port, "127.0.0.1",
                                  request.originPort);
  }
  if (rc == SSH_AGAIN) return false;
  channel.opening.reset();
  const bool accepted = rc == SSH_OK;
  channel.end->openAnswered(accepted);
  if (!accepted) {
    throw SshChannelException(QStringLiteral("the host could not open ") + QString::fromUtf8(request.host) +
                              QLatin1Char(':') + QString::number(request.port) + QStringLiteral(": ") +
                              errorOf(session_));
  }
  return true;
}

bool SshConnectionCore::drainHeld(Channel& channel) {
  bool moved = false;
  for (const bool isStderr : {false, true}) {
    bool& held = channel.held[isStderr ? 1 : 0];
    while (held && !channel.closeRequested) {
      const size_t room = channel.end->room(isStderr);
      if (room == 0) break;
      char buffer[64 * 1024];
      channel.draining = true;
      const int got = ssh_channel_read_nonblocking(channel.channel, buffer, uint32_t(std::min(room, sizeof buffer)),
                                                   isStderr ? 1 : 0);
      channel.draining = false;
      if (got <= 0) {
        held = false;  // nothing left (or the channel went: nothing more will come)
        break;
      }
      channel.end->take(buffer, size_t(got), isStderr);
      moved = true;
    }
  }
  return moved;
}

// Never waits for the peer. In blocking mode libssh flushes every write to the socket and
// holds the thread while the peer reads slowly; here it keeps what the socket cannot take yet
// and the poll loop sends it when the socket is writable. Bytes go to libssh only while it
// holds no such backlog, so the rest waits in the channel's own queue, in order, and the
// other channels' requests are not queued behind a large write. Each channel sends at most
// kWritePerTurn per turn, so the channels take turns and a turn stays short.
void SshConnectionCore::writeToHost(Channel& channel) {
  ChannelFlow& flow = channel.flow;
  const NonBlocking nonBlocking(session_);
  qsizetype budget = kWritePerTurn;
  while (budget > 0 && !flow.toHost.isEmpty() && !(ssh_get_poll_flags(session_) & SSH_WRITE_PENDING)) {
    const qsizetype window = ssh_channel_window_size(channel.channel);
    const qsizetype chunk = std::min({window, flow.toHost.size(), budget});
    if (chunk <= 0) break;
    const int written = ssh_channel_write(channel.channel, flow.toHost.constData(), uint32_t(chunk));
    if (written == SSH_ERROR) {
      channel.closeRequested = true;
      return;
    }
    if (written <= 0) break;  // SSH_AGAIN: a key exchange runs
    flow.toHost.remove(0, written);
    budget -= written;
  }
  if (flow.inputEnded && flow.toHost.isEmpty() && !channel.eofSent) {
    ssh_channel_send_eof(channel.channel);
    channel.eofSent = true;
  }
}

bool SshConnectionCore::pumpChannel(Channel& channel) {
  if (channel.failure) throw SshChannelException(*channel.failure);
  if (channel.opening) return awaitOpen(channel);
  ChannelFlow& flow = channel.flow;
  bool moved = drainHeld(channel);
  flow.hostEnded = channel.remoteEof && !channel.holding();
  if (!channel.closeRequested) {
    const qsizetype waiting = flow.toHost.size();
    const bool eofSent = channel.eofSent;
    if (channel.end->pump(flow)) moved = true;
    if (!flow.hostClosed) writeToHost(channel);
    if (flow.toHost.size() != waiting || channel.eofSent != eofSent) moved = true;
  }
  // What the host sent before closing still goes out.
  const bool undelivered = channel.holding() || !channel.end->delivered(flow);
  if (flow.hostClosed && !channel.closeRequested && !flow.finished && undelivered) return moved;
  if (flow.hostClosed || channel.closeRequested || flow.finished) {
    releaseChannel(channel);
    return true;
  }
  return moved;
}

int SshConnectionCore::onData(ssh_session, ssh_channel, void* data, uint32_t length, int isStderr, void* userdata) {
  auto* channel = static_cast<Channel*>(userdata);
  if (channel->failure || !channel->end) return static_cast<int>(length);
  if (channel->draining) {
    channel->held[isStderr ? 1 : 0] = true;
    return 0;
  }
  // No exception may cross libssh: a failing end is failed by the next pump.
  try {
    // What the end has no room for stays with libssh (which then keeps the window closed)
    // and is fetched once room comes free.
    const size_t taken = std::min<size_t>(length, channel->end->room(isStderr != 0));
    if (taken < length) channel->held[isStderr ? 1 : 0] = true;
    if (taken > 0) channel->end->take(static_cast<const char*>(data), taken, isStderr != 0);
    return static_cast<int>(taken);
  } catch (...) {
    channel->failure = reasonOf(std::current_exception());
    return static_cast<int>(length);
  }
}

// Passed on by pumpChannel once the data before it is taken.
void SshConnectionCore::onEof(ssh_session, ssh_channel, void* userdata) {
  static_cast<Channel*>(userdata)->remoteEof = true;
}

void SshConnectionCore::onClose(ssh_session, ssh_channel, void* userdata) {
  auto* channel = static_cast<Channel*>(userdata);
  channel->flow.hostClosed = true;
  channel->remoteEof = true;  // a close without an end of file ends the data all the same
}

void SshConnectionCore::onExitStatus(ssh_session, ssh_channel, int status, void* userdata) {
  auto* channel = static_cast<Channel*>(userdata);
  if (channel->end) channel->end->exitStatus(status);
}

ssh_channel SshConnectionCore::onAgentChannel(ssh_session session, void* userdata) {
  auto* core = static_cast<SshConnectionCore*>(userdata);
  try {
    const int id = core->nextId_;  // the id addChannel gives it
    auto end = std::make_unique<AgentChannelEnd>(
        [poster = core->poster_, request = core->callbacks_.agentRequest, id](QByteArray message) {
          poster->post([request, id, message = std::move(message)] { request(id, message); });
        });
    ssh_channel raw = ssh_channel_new(session);
    if (!raw) return nullptr;
    core->addChannel(raw, std::move(end));
    return raw;
  } catch (...) {
    return nullptr;
  }
}

int SshConnectionCore::onMessage(ssh_session, ssh_message message, void* userdata) {
  auto* core = static_cast<SshConnectionCore*>(userdata);
  try {
    return core->acceptForwarded(message) ? 0 : 1;
  } catch (...) {
    return 1;  // libssh refuses it
  }
}

}  // namespace quorindal
