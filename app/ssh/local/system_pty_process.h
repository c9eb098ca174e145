#pragma once

#include "core/clock.h"
#include "ssh/local/pty.h"
#include "ssh/local/pty_reader.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/types.h>

#include <memory>

namespace quorindal {

// One child on a pseudo-terminal whose master side is `masterFd` (owned, non-blocking).
// The end is found by polling waitpid: the shell can end while a background job still holds
// the terminal open, so the master's hang-up alone does not tell.
class SystemPtyProcess : public PtyProcess, public std::enable_shared_from_this<SystemPtyProcess> {
  Q_OBJECT
 public:
  SystemPtyProcess(pid_t pid, int masterFd, Clock& clock);
  ~SystemPtyProcess() override;

  void write(const QByteArray& bytes) override;
  void resize(int columns, int rows) override;
  void kill(int signal) override;
  void setReading(bool reading) override;
  void setOutputSink(OutputSink sink) override;
  std::function<void()> outputResumer() override;
  QCoro::Task<void> terminate(std::chrono::milliseconds grace) override;
  bool hasExited() const override { return exited_; }
  std::optional<bool> echoesInput() const override;
  std::optional<int> exitStatus() const override { return status_; }

  pid_t pid() const { return pid_; }

 private:
  void readAvailable();
  void flushPending();
  void pollExit();
  void closeMaster();
  // Hands a block to the sink, or emits it without one.
  void deliver(const QByteArray& block);

  pid_t pid_;
  int masterFd_;
  Clock& clock_;
  QSocketNotifier* readNotifier_;
  QSocketNotifier* writeNotifier_;
  QTimer* exitPoll_;
  QByteArray pending_;
  bool exited_ = false;
  bool readOpen_ = true;  // until the terminal's other side is closed
  bool paused_ = false;
  std::optional<int> status_;
  OutputSink sink_;
  std::unique_ptr<PtyReader> reader_;  // while there is a sink
  // Every reader's, and the resumers': made with the first of them.
  std::shared_ptr<PtyReader::Gate> gate_;
};

}  // namespace quorindal
