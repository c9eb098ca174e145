#pragma once

#include "ssh/transport/ssh_channel_sink.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ssh/transport/ui_poster.h"

#include <QByteArray>
#include <QString>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>  // ssh_send_keepalive is declared there, though clients use it too
#include <libssh/sftp.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorindal {

// Says goodbye to the server and closes the session's socket. libssh sends the disconnect
// but leaves a socket it was handed (SSH_OPTIONS_FD, as every connection of ours is) open and
// forgets it, so ssh_free would not close it either. I/O thread only.
void disconnectSession(ssh_session session);

// The I/O-thread side of one authenticated connection: the libssh session, its channels
// and the sockets of its forwards. Every member runs on the connection's SshIoThread; the
// UI side reaches it only through jobs posted there.
//
// Data moves as soon as a descriptor is ready: the I/O thread sleeps on the session's
// socket and every forward socket. What comes from the host is taken only as far as its
// receiver has room (a channel sink's limit, a forward socket's write budget); the rest
// stays with libssh, whose window then holds the server back until the receiver catches up.
class SshConnectionCore {
 public:
  struct Callbacks {
    // Run on the UI thread (through the poster).
    std::function<void(bool withError, QString message)> ended;
    // One agent protocol message (without its length prefix) from agent channel `channelId`;
    // null when no agent is forwarded, so agent channels are refused.
    std::function<void(int channelId, QByteArray message)> agentRequest;
  };
  struct Pty {
    int columns = 80;
    int rows = 24;
  };

  SshConnectionCore(SshIoThread& io, ssh_session session, std::chrono::milliseconds baseTimeout,
                    std::shared_ptr<UiPoster> poster, Callbacks callbacks);
  ~SshConnectionCore();
  SshConnectionCore(const SshConnectionCore&) = delete;
  SshConnectionCore& operator=(const SshConnectionCore&) = delete;

  // Opens a session channel (with a pseudo-terminal when `pty` is given) and starts the
  // login shell, or `command`. Returns the channel id; throws SshChannelException.
  int openSession(std::shared_ptr<ChannelSink> sink, std::optional<Pty> pty, const std::optional<QString>& command);
  void write(int channelId, const QByteArray& bytes);
  void closeInput(int channelId);  // after what was written
  void resize(int channelId, int columns, int rows);
  void closeChannel(int channelId);
  void agentReply(int channelId, const QByteArray& message);

  // Throws TimeoutException when no answer came in time, SshChannelException when the
  // connection is gone.
  void ping(std::chrono::milliseconds timeout);

  // Returns a forward id; throws std::system_error when the bind fails.
  int openLocalForward(const QString& bindAddress, int bindPort, const QString& destinationHost, int destinationPort,
                       int* boundPort);
  // Throws std::logic_error when the server refuses.
  int openRemoteForward(const QString& bindAddress, int bindPort, const QString& destinationHost, int destinationPort,
                        int* boundPort);
  // A SOCKS5 proxy (no authentication, CONNECT only) whose connections leave from the host.
  int openDynamicForward(const QString& bindAddress, int bindPort, int* boundPort);
  void closeForward(int forwardId);

  // Opens an SFTP session (the "sftp" subsystem on a channel of its own) and returns its
  // id; throws SshChannelException.
  int openSftp();
  // Null once closed or when the connection has ended.
  sftp_session sftp(int sftpId) const;
  void closeSftp(int sftpId);

  void disconnect();
  bool isOpen() const { return !ended_; }

 private:
  struct Channel;
  struct Forward;
  struct SocksClient;

  bool pollOnce(std::vector<pollfd>& waitOn);
  bool pumpChannel(Channel& channel);
  bool drainHeld(Channel& channel);
  void watchChannel(const Channel& channel, std::vector<pollfd>& waitOn) const;
  bool acceptLocal(Forward& forward);
  bool acceptRemote();
  int listenOn(const QString& bindAddress, int bindPort);
  bool serveSocks(SocksClient& client);
  Channel& addChannel(ssh_channel channel);
  void releaseChannel(Channel& channel);
  void endConnection(bool byUs);
  void checkOpen() const;

  static int onData(ssh_session, ssh_channel, void* data, uint32_t length, int isStderr, void* userdata);
  static void onEof(ssh_session, ssh_channel, void* userdata);
  static void onClose(ssh_session, ssh_channel, void* userdata);
  static void onExitStatus(ssh_session, ssh_channel, int status, void* userdata);
  static ssh_channel onAgentChannel(ssh_session session, void* userdata);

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
  std::map<int, sftp_session> sftps_;
};

}  // namespace quorindal
