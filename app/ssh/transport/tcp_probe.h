#pragma once

#include "ssh/transport/name_lookup.h"
#include "ssh/transport/socket_handle.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class QHostInfo;

namespace quorindal {

// One TCP connection attempt that ends on whichever comes first: the connection, the time
// limit, or the end of `scope` (the object the probe is for). A probe that did not connect
// closes its socket the moment it ends, so a probe whose owner went holds nothing until its time
// limit, and the coroutine awaiting it goes on at once. A refused connection still waits for
// the limit.
//
// The connection it made is left unread, so the caller may take it and speak over it
// (takeConnection); one nobody takes is closed with the probe.
//
// Awaited once, in place (`co_await probe`), on the thread of `scope`. It resumes from the event
// loop, never inside a notification of its socket.
class TcpProbe {
 public:
  enum class Outcome { connected, timedOut, abandoned };

  TcpProbe(const QString& host, quint16 port, std::chrono::milliseconds limit, const QObject& scope);
  ~TcpProbe();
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
  // and why it failed.
  bool wasUnderWay() const { return underWay_; }
  QString errorText() const { return errorText_; }

  // After `connected`: the connection (non-blocking, nothing read from it yet), now the
  // caller's. Empty after any other outcome, and when the host reset the connection as it
  // accepted it (still `connected`: the host answered).
  SocketHandle takeConnection() { return std::move(connection_); }

 private:
  void lookedUp(const QHostInfo& info);
  void tryNextAddress();
  void writable();
  void closeAttempt();
  void settle(Outcome outcome);

  quint16 port_;
  int lookupId_ = -1;  // while the name is looked up
  std::vector<SocketAddress> addresses_;
  size_t next_ = 0;
  int lastError_ = EHOSTUNREACH;  // why the last address failed, once all have
  SocketHandle attempt_;          // the connection under way
  std::unique_ptr<QSocketNotifier> writableNotifier_;
  SocketHandle connection_;
  QTimer timer_;
  std::optional<Outcome> outcome_;
  bool underWay_ = false;
  QString errorText_;
  std::coroutine_handle<> waiter_;
  QObject context_;  // receives every queued settle; going first, it drops those still queued
};

}  // namespace quorindal
