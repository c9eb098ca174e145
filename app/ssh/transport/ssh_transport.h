#pragma once

// One authenticated SSH connection as the engine sees it, and what runs inside it.

#include "ssh/manager/remote_command_runner.h"
#include "ssh/transport/ssh_exec_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quorindal {

class SftpBrowser;

// An interactive shell (or a command) on a pseudo-terminal. `output` merges standard output
// and standard error in arrival order.
class SshShell : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void write(const QByteArray& bytes) = 0;  // copies the bytes
  virtual void resize(int columns, int rows) = 0;
  virtual QCoro::Task<void> close() = 0;
  virtual bool isDone() const = 0;
  virtual std::optional<int> exitStatus() const = 0;
  // Resolves once the channel has closed, with the exit status the server sent.
  QCoro::Task<std::optional<int>> done();

 Q_SIGNALS:
  void output(const QByteArray& block);
  // Both streams have ended (also when the connection went).
  void outputEnded();
  void finished();
};

// A command without a pseudo-terminal; its two output streams stay apart.
class SshProcess : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void write(const QByteArray& bytes) = 0;  // copies the bytes
  virtual QCoro::Task<void> closeStdin() = 0;
  virtual void kill() = 0;  // closes the channel; no signal is sent
  virtual bool isDone() const = 0;
  virtual std::optional<int> exitStatus() const = 0;
  QCoro::Task<std::optional<int>> exitCode();

 Q_SIGNALS:
  void stdoutData(const QByteArray& block);
  void stderrData(const QByteArray& block);
  void stdoutEnded();
  void stderrEnded();
  void finished();
};

class ForwardHandle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual int boundPort() const = 0;  // the port actually listened on
  virtual QCoro::Task<void> close() = 0;

 Q_SIGNALS:
  // One connection through the forward could not be made (its destination did not resolve or
  // answer, the host refused it); the forward itself stays open.
  void connectionFailed(const QString& reason);
};

// `exec` (from RemoteCommandRunner) throws TimeoutException when its limit passes; the
// connection's own failures surface as the exceptions of the SSH library wrapper
// (SshChannelException), never as SshConnectException.
class SshTransport : public QObject, public RemoteCommandRunner {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDefaultExecTimeout{15000};

  using QObject::QObject;

  bool isConnected() const override { return !isClosed(); }

  virtual QCoro::Task<std::shared_ptr<SshShell>> openShell(int columns, int rows,
                                                           std::optional<QString> command = std::nullopt) = 0;
  virtual QCoro::Task<std::shared_ptr<SshProcess>> openProcess(QString command) = 0;
  // A new SFTP browser on its own channel of this connection; it closes when the connection
  // ends. Transports without SFTP (test doubles) throw std::logic_error.
  virtual QCoro::Task<std::shared_ptr<SftpBrowser>> openSftp();
  // An empty bind address means loopback, never every interface.
  virtual QCoro::Task<std::shared_ptr<ForwardHandle>> openLocalForward(QString bindAddress, int bindPort,
                                                                       QString destinationAddress,
                                                                       int destinationPort) = 0;
  // Throws a state error "remote forward refused by the server" when the server says no.
  virtual QCoro::Task<std::shared_ptr<ForwardHandle>> openRemoteForward(QString bindAddress, int bindPort,
                                                                        QString destinationAddress,
                                                                        int destinationPort) = 0;
  // A local SOCKS5 proxy whose connections leave from the host; port 0 lets the system choose.
  virtual QCoro::Task<std::shared_ptr<ForwardHandle>> openDynamicForward(QString bindAddress, int bindPort) = 0;
  // A keep-alive round trip; throws TimeoutException when no answer came within `timeout`.
  virtual QCoro::Task<void> ping(std::chrono::milliseconds timeout) = 0;
  virtual QCoro::Task<void> close() = 0;
  // Ends the connection at once; never throws.
  virtual void destroy() = 0;
  virtual bool isClosed() const = 0;
  // Resolves when the connection ends; throws SshChannelException when it ended on an error.
  virtual QCoro::Task<void> done() = 0;

 Q_SIGNALS:
  void ended();
};

}  // namespace quorindal
