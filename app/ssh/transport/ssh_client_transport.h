#pragma once

#include "core/lifetime.h"
#include "ssh/transport/forwarded_agent.h"
#include "ssh/transport/ssh_connection_core.h"
#include "ssh/transport/ssh_io_thread.h"
#include "ssh/transport/ssh_transport.h"
#include "ssh/transport/ui_poster.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

namespace quorindal {

// The transport over one libssh session. The session and its channels live on the
// connection's own I/O thread; this object lives on the UI thread and talks to them through
// jobs, receiving their output through queued calls.
class SshClientTransport final : public SshTransport {
  Q_OBJECT
 public:
  // `core` is connected and authenticated on `io`; `socketFd` is our own descriptor of the
  // connection's socket (libssh holds another), so destroy() can cut it at once.
  SshClientTransport(std::shared_ptr<SshIoThread> io, int socketFd, std::shared_ptr<ForwardedAgent> agent);
  ~SshClientTransport() override;

  // Called once by the connector, on the I/O thread, to build the core with this object's
  // callbacks.
  SshConnectionCore::Callbacks coreCallbacks();
  std::shared_ptr<UiPoster> poster() const { return poster_; }
  void adoptCore(std::shared_ptr<SshConnectionCore> core) { core_ = std::move(core); }
  void setHostKeyLine(QString line) { hostKeyLine_ = std::move(line); }
  // The host key the server presented and was accepted ("<type> <base64>").
  QString hostKeyLine() const { return hostKeyLine_; }
  // Something the byte stream needs for as long as the connection lives (the relay bridge).
  void keepAlongside(std::unique_ptr<QObject> companion) { companion_ = std::move(companion); }

  QCoro::Task<SshExecResult> exec(QString command, std::optional<QString> stdinText,
                                  std::chrono::milliseconds timeout) override;
  QCoro::Task<std::shared_ptr<SshShell>> openShell(int columns, int rows, std::optional<QString> command) override;
  QCoro::Task<std::shared_ptr<SshProcess>> openProcess(QString command) override;
  QCoro::Task<std::shared_ptr<SftpBrowser>> openSftp() override;
  QCoro::Task<std::shared_ptr<ForwardHandle>> openLocalForward(QString bindAddress, int bindPort,
                                                               QString destinationAddress,
                                                               int destinationPort) override;
  QCoro::Task<std::shared_ptr<ForwardHandle>> openRemoteForward(QString bindAddress, int bindPort,
                                                                QString destinationAddress,
                                                                int destinationPort) override;
  QCoro::Task<std::shared_ptr<ForwardHandle>> openDynamicForward(QString bindAddress, int bindPort) override;
  QCoro::Task<void> ping(std::chrono::milliseconds timeout) override;
  QCoro::Task<void> close() override;
  void destroy() override;
  bool isClosed() const override { return closed_; }
  QCoro::Task<void> done() override;

 private:
  // Runs `job` on the I/O thread with the core; throws SshChannelException once it is gone.
  template <typename T>
  QFuture<T> onCore(std::function<T(SshConnectionCore&)> job);
  void markEnded(bool withError, const QString& message);
  void onForwardFailed(int forwardId, const QString& reason);
  QCoro::Task<std::shared_ptr<ForwardHandle>> adoptForward(QFuture<std::pair<int, int>> opening);
  void onAgentRequest(int channelId, QByteArray message);
  QCoro::Task<void> serveAgent(int channelId);

  std::unique_ptr<QObject> companion_;
  std::shared_ptr<SshIoThread> io_;
  std::shared_ptr<SshConnectionCore> core_;  // released on the I/O thread
  std::shared_ptr<UiPoster> poster_;
  std::shared_ptr<ForwardedAgent> agent_;
  int socketFd_;
  bool closed_ = false;
  std::optional<QString> endError_;
  QHash<int, QPointer<ForwardHandle>> forwards_;  // by the core's forward id
  QHash<int, QList<QByteArray>> agentQueues_;
  QSet<int> agentBusy_;
  QString hostKeyLine_;
  Lifetime life_;  // ended first by the destructor

  friend class SshClientShell;
  friend class SshClientProcess;
  friend class SshClientForward;
};

}  // namespace quorindal
