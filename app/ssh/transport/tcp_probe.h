#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>

namespace quorindal {

// One TCP connection attempt that ends on whichever comes first: the connection, the time
// limit, or the end of `scope` (the object the probe is for). It closes its socket the moment
// it ends, so a probe whose owner went holds nothing until its time limit, and the coroutine
// awaiting it goes on at once. A refused connection still waits for the limit.
//
// Awaited once, in place (`co_await probe`), on the thread of `scope`. Like qCoro, it resumes
// from the event loop, never inside a signal of its socket.
class TcpProbe {
 public:
  enum class Outcome { connected, timedOut, abandoned };

  TcpProbe(const QString& host, quint16 port, std::chrono::milliseconds limit, const QObject& scope);
  TcpProbe(const TcpProbe&) = delete;
  TcpProbe& operator=(const TcpProbe&) = delete;

  auto operator co_await() noexcept {
    struct Awaiter {
      TcpProbe* probe;
      bool await_ready() const noexcept { return probe->outcome_.has_value(); }
      void await_suspend(std::coroutine_handle<> waiter) noexcept { probe->waiter_ = waiter; }
      Outcome await_resume() const noexcept { return *probe->outcome_; }
    };
    return Awaiter{this};
  }

  // After a time-out: whether the connection was still under way (not refused or failed),
  // and what the socket said.
  bool wasUnderWay() const { return underWay_; }
  QString errorText() const { return errorText_; }

 private:
  void settle(Outcome outcome);

  QTcpSocket socket_;
  QTimer timer_;
  std::optional<Outcome> outcome_;
  bool underWay_ = false;
  QString errorText_;
  std::coroutine_handle<> waiter_;
  QObject context_;  // receives every queued settle; going first, it drops those still queued
};

}  // namespace quorindal
