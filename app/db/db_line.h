#pragma once

// What both engine clients need around their library's connection on the UI thread: waiting
// for the socket without blocking (a QSocketNotifier per wait), one statement at a time, and a
// close that wakes every wait.

#include "core/clock.h"

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace quorindal {

class DbLine {
 public:
  // How long a statement waits for the connection to be free, and a connection for its handshake.
  static constexpr std::chrono::milliseconds kWaitLimit{15000};

  struct Event {
    bool readable = false;
    bool writable = false;
    bool timedOut = false;
    bool closed = false;
  };

  explicit DbLine(Clock& clock) : clock_(clock) {}
  ~DbLine();
  DbLine(const DbLine&) = delete;
  DbLine& operator=(const DbLine&) = delete;

  Clock& clock() const { return clock_; }

  // Resumes when the socket is readable or writable (as asked), the time-out passed, or the
  // line was shut. One socket wait at a time.
  class SocketWait;
  SocketWait waitSocket(int fd, bool read, bool write, std::optional<std::chrono::milliseconds> timeout);

  // Waits until no other statement holds the line, at most kWaitLimit. Throws DbException
  // "network" when the wait is too long, "closed" when the line is shut.
  QCoro::Task<void> takeTurn();
  void giveTurn();

  // Wakes every wait with `closed`; later waits end at once.
  void shut();
  bool isShut() const { return shut_; }
  bool isBusy() const { return busy_; }

  struct Pending {
    std::coroutine_handle<> handle;
    Event event;
    bool done = false;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    ScheduledCallHandle timer;
  };

  class SocketWait {
   public:
    SocketWait(DbLine& line, int fd, bool read, bool write, std::optional<std::chrono::milliseconds> timeout)
        : line_(line), fd_(fd), read_(read), write_(write), timeout_(timeout) {}
    bool await_ready() const noexcept { return line_.shut_; }
    void await_suspend(std::coroutine_handle<> handle);
    Event await_resume() const;

   private:
    DbLine& line_;
    int fd_;
    bool read_, write_;
    std::optional<std::chrono::milliseconds> timeout_;
    std::shared_ptr<Pending> pending_;
  };

 private:
  class TurnWait;
  static void finish(const std::shared_ptr<Pending>& pending, Event event);
  static void release(Pending& pending);

  Clock& clock_;
  bool shut_ = false;
  bool busy_ = false;
  std::shared_ptr<Pending> socketWait_;
  std::deque<std::shared_ptr<Pending>> turnWaits_;
};

}  // namespace quorindal
