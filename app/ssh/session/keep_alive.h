#pragma once

#include "core/clock.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quorindal {

// Notices a silent SSH connection. While running it pings every interval; a link whose pings go
// unanswered at two ticks is declared dead. A liveness probe (after a wake-up, a network change,
// a resume or a reconnect request) is one short ping whose failure alone declares it dead.
//
// Each connection is one run, from start() to stop() or to its death: ticks, ping answers and
// probes of an earlier run change nothing, so a late answer never touches the next connection.
class KeepAlive {
 public:
  struct Timing {
    std::chrono::milliseconds interval{10000};
    int maxMisses = 2;
    std::chrono::milliseconds probeTimeout{3000};
  };

  // One keep-alive round trip within the limit; throws (any error) when there was no answer.
  using Ping = std::function<QCoro::Task<void>(std::chrono::milliseconds limit)>;
  // Told once per run, with the reason "timeout"; the run has already stopped.
  using OnDead = std::function<void(QString reason)>;

  KeepAlive(Clock& clock, Timing timing);
  explicit KeepAlive(Clock& clock) : KeepAlive(clock, Timing{}) {}
  ~KeepAlive();
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

  // Begins a run for a newly attached connection, ending any earlier run.
  void start(Ping ping, OnDead onDead);
  void stop();
  // Sends a probe unless no run is going or a probe is already in flight.
  void probe();

  bool running() const;
  int missedPings() const;
  bool pingInFlight() const;
  bool probeInFlight() const;
  // Three intervals: a ping that outlives two ticks has already cost the link.
  std::chrono::milliseconds pingLimit() const { return timing_.interval * 3; }

  struct Run;

 private:
  Clock& clock_;
  Timing timing_;
  std::shared_ptr<Run> run_;
};

}  // namespace quorindal
