#include "db/db_line.h"

#include "db/db_exception.h"

#include <QSocketNotifier>

namespace quorindal {

DbLine::~DbLine() {
  // Waits left now are never resumed: their coroutines belong to a client being torn down.
  if (socketWait_) release(*socketWait_);
  for (auto& wait : turnWaits_) release(*wait);
}

void DbLine::release(Pending& pending) {
  pending.done = true;
  delete pending.reader;
  delete pending.writer;
  pending.reader = pending.writer = nullptr;
  if (pending.timer) pending.timer->cancel();
  pending.timer.reset();
}

void DbLine::finish(const std::shared_ptr<Pending>& pending, Event event) {
  if (pending->done) return;
  pending->event = event;
  // The notifiers may be the very senders of this call: hand them to the loop to delete.
  if (pending->reader) pending->reader->setEnabled(false), pending->reader->deleteLater();
  if (pending->writer) pending->writer->setEnabled(false), pending->writer->deleteLater();
  pending->reader = pending->writer = nullptr;
  if (pending->timer) pending->timer->cancel();
  pending->timer.reset();
  pending->done = true;
  pending->handle.resume();
}

DbLine::SocketWait DbLine::waitSocket(int fd, bool read, bool write, std::optional<std::chrono::milliseconds> timeout) {
  return SocketWait(*this, fd, read, write, timeout);
}

void DbLine::SocketWait::await_suspend(std::coroutine_handle<> handle) {
  pending_ = std::make_shared<Pending>();
  pending_->handle = handle;
  line_.socketWait_ = pending_;
  std::weak_ptr<Pending> weak = pending_;
  if (read_) {
    pending_->reader = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(pending_->reader, &QSocketNotifier::activated, [weak] {
      if (auto p = weak.lock()) finish(p, Event{.readable = true});
    });
  }
  if (write_) {
    pending_->writer = new QSocketNotifier(fd_, QSocketNotifier::Write);
    QObject::connect(pending_->writer, &QSocketNotifier::activated, [weak] {
      if (auto p = weak.lock()) finish(p, Event{.writable = true});
    });
  }
  if (timeout_) {
    pending_->timer = line_.clock_.schedule(*timeout_, [weak] {
      if (auto p = weak.lock()) finish(p, Event{.timedOut = true});
    });
  }
}

DbLine::Event DbLine::SocketWait::await_resume() const {
  if (!pending_) return Event{.closed = true};
  return pending_->event;
}

class DbLine::TurnWait {
 public:
  explicit TurnWait(DbLine& line) : line_(line) {}
  bool await_ready() const noexcept { return line_.shut_ || !line_.busy_; }
  void await_suspend(std::coroutine_handle<> handle) {
    pending_ = std::make_shared<Pending>();
    pending_->handle = handle;
    line_.turnWaits_.push_back(pending_);
    std::weak_ptr<Pending> weak = pending_;
    DbLine* line = &line_;
    pending_->timer = line_.clock_.schedule(kWaitLimit, [weak, line] {
      auto p = weak.lock();
      if (!p || p->done) return;
      std::erase(line->turnWaits_, p);
      finish(p, Event{.timedOut = true});
    });
  }
  Event await_resume() const {
    if (line_.shut_) return Event{.closed = true};
    return pending_ ? pending_->event : Event{};
  }

 private:
  DbLine& line_;
  std::shared_ptr<Pending> pending_;
};

QCoro::Task<void> DbLine::takeTurn() {
  const Event event = co_await TurnWait(*this);
  if (event.closed) throw DbException(QStringLiteral("closed"));
  if (event.timedOut) {
    throw DbException(QStringLiteral("network"), QStringLiteral("the connection stayed busy with another statement"));
  }
  busy_ = true;
}

void DbLine::giveTurn() {
  busy_ = false;
  if (turnWaits_.empty()) return;
  auto next = turnWaits_.front();
  turnWaits_.pop_front();
  // The next statement takes the line as it resumes (busy_ is set before any other code runs).
  finish(next, Event{});
}

void DbLine::shut() {
  if (shut_) return;
  shut_ = true;
  if (auto wait = std::exchange(socketWait_, nullptr)) finish(wait, Event{.closed = true});
  auto waits = std::exchange(turnWaits_, {});
  for (auto& wait : waits) finish(wait, Event{.closed = true});
}

}  // namespace quorindal
