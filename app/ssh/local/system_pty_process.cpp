#include "ssh/local/system_pty_process.h"

#include <QCoreApplication>

#include <cerrno>
#include <coroutine>
#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

constexpr auto kExitPollInterval = 25ms;
constexpr qsizetype kReadChunk = 64 * 1024;
// Bytes read in one wake-up before returning to the event loop, so a flood cannot starve it.
constexpr qsizetype kReadPerWakeup = 256 * 1024;

std::optional<int> decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

// Resumes the awaiting coroutine when the process ends or `grace` passes, whichever is first.
// Resumption is posted to the event loop: resuming inside the finished signal or the clock's
// callback could end the coroutine and free the process while those are still on the stack.
class ExitOrTimeout {
 public:
  ExitOrTimeout(PtyProcess& process, Clock& clock, std::chrono::milliseconds grace)
      : process_(process), clock_(clock), grace_(grace) {}

  bool await_ready() const { return process_.hasExited(); }

  void await_suspend(std::coroutine_handle<> handle) {
    auto resumed = std::make_shared<bool>(false);
    auto resume = [handle, resumed] {
      if (*resumed) return;
      *resumed = true;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    };
    connection_ = QObject::connect(&process_, &PtyProcess::finished, resume);
    call_ = clock_.schedule(grace_, resume);
  }

  void await_resume() {
    QObject::disconnect(connection_);
    if (call_) call_->cancel();
  }

 private:
  PtyProcess& process_;
  Clock& clock_;
  std::chrono::milliseconds grace_;
  QMetaObject::Connection connection_;
  ScheduledCallHandle call_;
};

}  // namespace

SystemPtyProcess::SystemPtyProcess(pid_t pid, int masterFd, Clock& clock)
    : pid_(pid),
      masterFd_(masterFd),
      clock_(clock),
      readNotifier_(new QSocketNotifier(masterFd, QSocketNotifier::Read, this)),
      writeNotifier_(new QSocketNotifier(masterFd, QSocketNotifier::Write, this)),
      exitPoll_(new QTimer(this)) {
  writeNotifier_->setEnabled(false);
  connect(readNotifier_, &QSocketNotifier::activated, this, &SystemPtyProcess::readAvailable);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &SystemPtyProcess::flushPending);
  connect(exitPoll_, &QTimer::timeout, this, &SystemPtyProcess::pollExit);
  exitPoll_->start(kExitPollInterval);
}

SystemPtyProcess::~SystemPtyProcess() {
  if (!exited_) {
    // Nobody waits for it any more: end it now rather than leave an orphan or a zombie.
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  closeMaster();
}

void SystemPtyProcess::write(const QByteArray& bytes) {
  if (exited_ || masterFd_ < 0 || bytes.isEmpty()) return;
  pending_.append(bytes);
  flushPending();
}

void SystemPtyProcess::flushPending() {
  while (!pending_.isEmpty() && masterFd_ >= 0) {
    const ssize_t written = ::write(masterFd_, pending_.constData(), static_cast<size_t>(pending_.size()));
    if (written > 0) {
      pending_.remove(0, written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      writeNotifier_->setEnabled(true);
      return;
    }
    // The terminal is gone (the child closed it): nothing more can be delivered.
    pending_.clear();
  }
  writeNotifier_->setEnabled(false);
}

void SystemPtyProcess::resize(int columns, int rows) {
  if (exited_ || masterFd_ < 0 || columns <= 0 || rows <= 0) return;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(masterFd_, TIOCSWINSZ, &size);
}

void SystemPtyProcess::setReading(bool reading) {
  paused_ = !reading;
  if (reader_) {
    if (reading) {
      reader_->resume();
    } else {
      reader_->hold();
    }
    return;
  }
  if (masterFd_ >= 0) readNotifier_->setEnabled(readOpen_ && !paused_);
}

void SystemPtyProcess::setOutputSink(OutputSink sink) {
  if (reader_) {
    readOpen_ = readOpen_ && !reader_->closed();
    reader_.reset();
  }
  sink_ = std::move(sink);
  if (masterFd_ < 0) return;
  if (sink_ && readOpen_) {
    readNotifier_->setEnabled(false);
    if (!gate_) gate_ = std::make_shared<PtyReader::Gate>();
    reader_ = std::make_unique<PtyReader>(masterFd_, sink_, gate_);
    if (paused_) reader_->hold();
  } else {
    readNotifier_->setEnabled(readOpen_ && !paused_);
  }
}

std::function<void()> SystemPtyProcess::outputResumer() {
  if (!gate_) gate_ = std::make_shared<PtyReader::Gate>();
  return [gate = gate_] { gate->resume(); };
}

void SystemPtyProcess::deliver(const QByteArray& block) {
  if (block.isEmpty()) return;
  if (sink_) {
    sink_(block);
  } else {
    Q_EMIT output(block);
  }
}

void SystemPtyProcess::kill(int signal) {
  if (exited_) return;
  ::kill(pid_, signal);
}

QCoro::Task<void> SystemPtyProcess::terminate(std::chrono::milliseconds grace) {
  if (exited_) co_return;
  auto self = shared_from_this();  // the owner may drop the process while it is ending
  ::kill(pid_, SIGHUP);
  co_await ExitOrTimeout(*this, clock_, grace);
  if (!exited_) ::kill(pid_, SIGKILL);
}

void SystemPtyProcess::readAvailable() {
  if (masterFd_ < 0) return;
  QByteArray block;
  char buffer[kReadChunk];
  while (block.size() < kReadPerWakeup) {
    const ssize_t got = ::read(masterFd_, buffer, sizeof buffer);
    if (got > 0) {
      block.append(buffer, got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // EIO or end of file: every holder of the terminal's other side has closed it.
    readOpen_ = false;
    readNotifier_->setEnabled(false);
    break;
  }
  if (!block.isEmpty()) Q_EMIT output(block);
}

void SystemPtyProcess::pollExit() {
  int status = 0;
  const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
  if (reaped == 0) return;
  if (reaped < 0 && errno == EINTR) return;
  exitPoll_->stop();
  status_ = reaped == pid_ ? decodeStatus(status) : std::nullopt;
  if (reader_) {
    // Everything it read is handed over; the rest is read here.
    readOpen_ = readOpen_ && !reader_->closed();
    reader_.reset();
  }
  // What the process wrote last is still in the terminal: hand it out before the end.
  if (readOpen_) {
    readOpen_ = false;
    readNotifier_->setEnabled(false);
    QByteArray block;
    char buffer[kReadChunk];
    for (;;) {
      const ssize_t got = ::read(masterFd_, buffer, sizeof buffer);
      if (got > 0) {
        block.append(buffer, got);
      } else if (!(got < 0 && errno == EINTR)) {
        break;
      }
    }
    deliver(block);
  }
  exited_ = true;
  pending_.clear();
  closeMaster();
  Q_EMIT finished();
}

std::optional<bool> SystemPtyProcess::echoesInput() const {
  // The master side reads the terminal modes the program set on its side.
  termios modes{};
  if (masterFd_ < 0 || exited_ || ::tcgetattr(masterFd_, &modes) != 0) return std::nullopt;
  return (modes.c_lflag & ECHO) != 0;
}

void SystemPtyProcess::closeMaster() {
  reader_.reset();  // it reads the descriptor until then
  if (masterFd_ < 0) return;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  ::close(masterFd_);
  masterFd_ = -1;
}

}  // namespace quorindal
