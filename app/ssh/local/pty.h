#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorindal {

// What a local terminal starts: an executable with its arguments, environment and working directory.
struct LocalShell {
  QString path;
  QStringList args;
  std::optional<QString> home;
  std::map<QString, QString> environment;

  // A login shell of $SHELL, else /bin/zsh, else /bin/sh, with the terminal variables set.
  // `home`, when not empty, becomes HOME and the working directory.
  static LocalShell resolve(const std::map<QString, QString>& environment, const QString& home);
};

// Starting or driving a pseudo-terminal failed; `message` is the system's error text.
class PtyException : public std::runtime_error {
 public:
  explicit PtyException(const QString& message);
  const QString& message() const { return message_; }
  QString toString() const { return QStringLiteral("PtyException(") + message_ + QStringLiteral(")"); }

 private:
  QString message_;
};

// The operation does not exist in this build (no local pseudo-terminals).
class UnsupportedOperation : public std::runtime_error {
 public:
  explicit UnsupportedOperation(const QString& message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// A process on a pseudo-terminal. Held through a shared_ptr: terminate() keeps the process
// alive until it has ended, so an owner may let go of it right after asking it to end.
// Slots connected to `finished` may release the process, but only with deleteLater semantics
// in mind: the emitting code touches nothing afterwards.
class PtyProcess : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void write(const QByteArray& bytes) = 0;  // ignored after exit
  virtual void resize(int columns, int rows) = 0;   // ignored after exit or for sizes <= 0
  virtual void kill(int signal) = 0;                // errors ignored
  // Pauses and resumes reading the output (the reader is behind); the last output still comes
  // out before `finished`.
  virtual void setReading(bool reading) = 0;
  // Takes a block of output; answers false when its receiver is behind, which pauses reading
  // until setReading(true).
  using OutputSink = std::function<bool(QByteArrayView block)>;
  // From now on the output goes to `sink` instead of `output`, read and handed over on a thread
  // of the process's own (the last of it, read as the process ends, on this object's thread
  // before `finished`), so a flood of output costs this object's thread nothing. The sink must
  // take blocks from any thread. An empty sink goes back to `output`; once this returns, the
  // sink it replaced is not called again.
  virtual void setOutputSink(OutputSink sink) = 0;
  // What ends a pause the sink asked for from the sink's own side: a call safe from any thread
  // and at any time, also after the process is gone (it then does nothing), so a receiver on
  // another thread resumes the reading without a round trip through this object's thread.
  // Empty when the output is read on this object's thread (then setReading(true)).
  virtual std::function<void()> outputResumer() { return {}; }
  // SIGHUP, then SIGKILL when the process has not ended within `grace`.
  virtual QCoro::Task<void> terminate(std::chrono::milliseconds grace) = 0;
  virtual bool hasExited() const = 0;
  // Whether the terminal echoes input now (the program's terminal modes); none when unknown.
  virtual std::optional<bool> echoesInput() const { return std::nullopt; }
  // The exit status, 128 + signal number for a process ended by a signal; none before exit or
  // when waiting for the process failed.
  virtual std::optional<int> exitStatus() const = 0;

  // Waits for the end of the process.
  QCoro::Task<std::optional<int>> exitCode();

 Q_SIGNALS:
  void output(const QByteArray& block);
  void finished();
};

class PtySpawner {
 public:
  virtual ~PtySpawner() = default;

  virtual bool supported() const = 0;
  virtual LocalShell shell() = 0;
  // Without a shell, the spawner's own shell() runs. Throws PtyException.
  virtual QCoro::Task<std::shared_ptr<PtyProcess>> spawn(int columns, std::optional<LocalShell> shell, int rows) = 0;
};

// The spawner of builds without local terminals.
class NoPty : public PtySpawner {
 public:
  bool supported() const override { return false; }
  LocalShell shell() override { return {}; }
  // Always throws UnsupportedOperation("no local PTY on this platform").
  QCoro::Task<std::shared_ptr<PtyProcess>> spawn(int columns, std::optional<LocalShell> shell, int rows) override;
};

}  // namespace quorindal
