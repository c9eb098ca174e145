#pragma once

// Waiting for a signal of an object that may be destroyed first.
//
// qCoro(sender, &Sender::signal) never resumes when the sender is destroyed without emitting,
// nor when it emits and is destroyed before the event loop delivers the queued resume (the
// resume is queued to the sender itself). The waiting frame, and every frame awaiting it,
// then stays suspended for good. `signalOrGone` always resumes, once:
//
//   QCoro::Task<bool> finishing = signalOrGone(process, &Process::finished);
//   if (!co_await std::move(finishing)) co_return;  // the process went: touch nothing of it
//   use(process->exitStatus());
//
// True when `signal` came and the sender still exists; false when the sender was destroyed
// (before or after emitting), or was null. Like qCoro, it resumes from the event loop, never
// inside the emit. The sender lives on the waiting thread. Destroying the waiting task while
// it waits leaves nothing behind.

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <coroutine>
#include <utility>

namespace quorindal {

namespace signal_or_gone_detail {

class Wait {
 public:
  template <class Sender, class Signal>
  Wait(Sender* sender, Signal signal) : sender_(sender) {
    if (!sender) {
      settled_ = true;
      return;
    }
    // Queued to an object of the wait's own, so the resume survives the sender; no arguments
    // are taken, so none is copied or bound.
    came_ = QObject::connect(
        sender, signal, &context_, [this] { settle(); }, Qt::QueuedConnection);
    gone_ = QObject::connect(
        sender, &QObject::destroyed, &context_, [this] { settle(); }, Qt::QueuedConnection);
  }
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;

  // The wait stays where it is (g++ 12 would copy an awaiter co_awaited as an lvalue).
  auto operator co_await() noexcept {
    struct Awaiter {
      Wait* wait;
      bool await_ready() const noexcept { return wait->settled_; }
      void await_suspend(std::coroutine_handle<> waiter) noexcept { wait->waiter_ = waiter; }
      bool await_resume() const noexcept { return !wait->sender_.isNull(); }
    };
    return Awaiter{this};
  }

 private:
  void settle() {
    if (settled_) return;
    settled_ = true;
    QObject::disconnect(came_);
    QObject::disconnect(gone_);
    if (std::coroutine_handle<> waiter = std::exchange(waiter_, {})) waiter.resume();
  }

  QPointer<QObject> sender_;
  QObject context_;  // the receiver of both connections: going, it drops what is queued to it
  QMetaObject::Connection came_;
  QMetaObject::Connection gone_;
  bool settled_ = false;
  std::coroutine_handle<> waiter_;
};

}  // namespace signal_or_gone_detail

template <class Sender, class Signal>
QCoro::Task<bool> signalOrGone(Sender* sender, Signal signal) {
  signal_or_gone_detail::Wait waiting(sender, signal);
  co_return co_await waiting;
}

}  // namespace quorindal
