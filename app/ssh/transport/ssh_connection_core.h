#pragma once

#include "ssh/transport/channel_end.h"
#include "ssh/transport/ssh_channel_sink.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ssh/transport/ui_poster.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>  // ssh_send_keepalive is declared there, though clients use it too

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorindal {

// Says goodbye to the server and closes the session's socket. libssh sends the disconnect
// but leaves a socket it was handed (SSH_OPTIONS_FD, as every connection of ours is) open and
// forgets it, so ssh_free would not close it either. I/O thread only.
void disconnectSession(ssh_session session);

// The I/O-thread side of one authenticated connection: the libssh session, its channels and
// the sockets of its forwards. Every member runs on the connection's SshIoThread (asserted in
// debug builds); the UI side reaches it only through jobs posted there.
//
// How it is driven. The core is one poller of its I/O thread. Each turn it:
//   - pumps every channel through its ChannelEnd (channel_end.h): shells and processes
//     (SinkChannelEnd), the host's agent requests (AgentChannelEnd), forwarded connections
//     (SocketChannelEnd). A new kind of channel is a new ChannelEnd opened with openSession or
//     openSubsystem;
//   - accepts on the listening sockets of local and dynamic forwards, and reads the SOCKS
//     openings of dynamic forwards' clients;
//   - adds every descriptor it waits on, so the thread sleeps until one is ready.
// The host's forwarded connections (remote forwards) arrive through libssh's message
// callback, during the same turns.
//
// Nothing in a turn waits: a forwarded connection's channel is opened without waiting for the
// host's answer (the channel stays "opening" until it comes), and a remote forward's
// destination is dialled by a TcpDialer (name lookup on a worker, non-blocking connect). Each
// channel is pumped inside its own guard: whatever it throws closes that channel only, and
// when it belongs to a forward the reason goes to `forwardFailed`.
//
// Data moves as soon as a descriptor is ready. What comes from the host is taken only as far
// as its end has room (a sink's limit, a socket's write budget); the rest stays with libssh,
// whose window then holds the server back until the end catches up.
class SshConnectionCore {
 public:
  struct Callbacks {
    // Run on the UI thread (through the poster).
    std::function<void(bool withError, QString message)> ended;
    // One agent protocol message (without its length prefix) from agent channel `channelId`;
    // null when no agent is forwarded, so agent channels are refused.
    std::function<void(int channelId, QByteArray message)> agentRequest;
    // A connection through forward `forwardId` failed (its destination did not resolve or
    // answer, the host refused it); only that connection was closed.
    std::function<void(int forwardId, QString reason)> forwardFailed;
  };
  struct Pty {
    int columns = 80;
    int rows = 24;
    // Asked for as environment variables before the shell starts; a server that refuses one
    // (sshd without AcceptEnv for it) still gives the shell.
    QList<std::pair<QByteArray, QByteArray>> environment;
  };

  SshConnectionCore(SshIoThread& io, ssh_session session, std::chrono::milliseconds baseTimeout,
                    std::shared_ptr<UiPoster> poster, Callbacks callbacks);
  ~SshConnectionCore();
  SshConnectionCore(const SshConnectionCore&) = delete;
  SshConnectionCore& operator=(const SshConnectionCore&) = delete;

  // Opens a session channel (with a pseudo-terminal when `pty` is given) and starts the
  // login shell, or `command`, with `end` as its local end. Waits for the host's answers (one
  // round trip each). Returns the channel id; throws SshChannelException.
  int openSession(std::unique_ptr<ChannelEnd> end, std::optional<Pty> pty, const std::optional<QString>& command);
  // The same for shells and processes whose output goes to a sink.
  int openSession(std::shared_ptr<ChannelSink> sink, std::optional<Pty> pty, const std::optional<QString>& command);
  // Opens a session channel running `subsystem` (e.g. "sftp") with `end` as its local end.
  int openSubsystem(std::unique_ptr<ChannelEnd> end, const QString& subsystem);
  // Bytes for the host on a channel; dropped once its input is closed.
  void write(int channelId, const QByteArray& bytes);
  void closeInput(int channelId);  // after what was written
  void resize(int channelId, int columns, int rows);
  void closeChannel(int channelId);
  void agentReply(int channelId, const QByteArray& message);

  // Sends a keep-alive request without waiting for its answer; the poller calls `done` (on
  // this thread) once: with no failure when the host answered, TimeoutException when no answer
  // came within `timeout`, SshChannelException when the connection ended first. libssh keeps
  // one global request out at a time, so pings asked while one is out share its answer.
  // Throws SshChannelException when the connection is gone (`done` is then not called).
  using PingDone = std::function<void(std::exception_ptr failure)>;
  void ping(std::chrono::milliseconds timeout, PingDone done);

  // `bindAddresses`: numeric addresses, tried in turn (names are looked up before, off this
  // thread). Returns a forward id; throws std::system_error when the bind fails.
  int openLocalForward(const QStringList& bindAddresses, int bindPort, const QString& destinationHost,
                       int destinationPort, int* boundPort);
  // Throws std::logic_error when the server refuses.
  int openRemoteForward(const QString& bindAddress, int bindPort, const QString& destinationHost, int destinationPort,
                        int* boundPort);
  // A SOCKS5 proxy (no authentication, CONNECT only) whose connections leave from the host.
  int openDynamicForward(const QStringList& bindAddresses, int bindPort, int* boundPort);
  void closeForward(int forwardId);

  void disconnect();
  bool isOpen() const { return !ended_; }

 private:
  struct Channel;
  struct Forward;
  struct SocksClient;
  struct OpenRequest;
  struct OrphanOpen;
  struct PingWaiter {
    std::chrono::steady_clock::time_point deadline;
    PingDone done;
  };

  bool pollOnce(std::vector<pollfd>& waitOn);
  bool pumpChannel(Channel& channel);
  bool drainHeld(Channel& channel);
  bool awaitOpen(Channel& channel);
  void writeToHost(Channel& channel);
  void failChannel(int channelId, const QString& reason);
  bool pollOrphans();
  bool pollPing();
  void settlePing();
  int takeGlobalAnswer();
  void answerPings(const std::exception_ptr& failure);
  void checkOpen() const;
  Channel& addChannel(ssh_channel channel, std::unique_ptr<ChannelEnd> end);
  Channel& openForwardChannel(ssh_channel channel, std::unique_ptr<ChannelEnd> end, int forwardId, OpenRequest request);
  void releaseChannel(Channel& channel);
  void endConnection(bool byUs, const QString& failure = {});

  // Forwards (ssh_connection_forwards.cpp).
  bool pollForwards(std::vector<pollfd>& waitOn);
  bool acceptLocal(Forward& forward);
  bool serveSocks(SocksClient& client);
  bool acceptForwarded(ssh_message message);
  void dropSocksClient(int clientId);
  int listenOn(const QStringList& bindAddresses, int bindPort);

  static int onData(ssh_session, ssh_channel, void* data, uint32_t length, int isStderr, void* userdata);
  static void onEof(ssh_session, ssh_channel, void* userdata);
  static void onClose(ssh_session, ssh_channel, void* userdata);
  static void onExitStatus(ssh_session, ssh_channel, int status, void* userdata);
  static ssh_channel onAgentChannel(ssh_session session, void* userdata);
  static int onMessage(ssh_session session, ssh_message message, void* userdata);

  SshIoThread& io_;
  ssh_session session_;
  std::chrono::milliseconds baseTimeout_;
  std::shared_ptr<UiPoster> poster_;
  Callbacks callbacks_;
  ssh_callbacks_struct sessionCallbacks_{};
  int pollerId_ = 0;
  bool ended_ = false;
  int nextId_ = 1;
  std::map<int, std::unique_ptr<Channel>> channels_;
  std::map<int, std::unique_ptr<Forward>> forwards_;
  std::map<int, std::unique_ptr<SocksClient>> socksClients_;
  std::vector<std::unique_ptr<OrphanOpen>> orphans_;
  bool pingOut_ = false;  // a keep-alive request awaits its answer
  std::vector<PingWaiter> pingWaiters_;
};

}  // namespace quorindal
