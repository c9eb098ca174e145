/*
 * Drives a tick that reschedules itself, sends pings through the callback given to start() and
 * counts misses until the run dies. The state of a connection sits in a shared Run that KeepAlive
 * owns; timers and coroutines hold it weakly, lock it again after a wait and check `active` before
 * they change it. Pings and probes have separate in-flight flags, so one of each can be out at
 * once.
 */
#include "ssh/session/keep_alive.h"

#include "ssh/session/link_status.h"

namespace quorindal {

// Ping coroutines hold the run weakly: a run that was stopped or replaced (or a KeepAlive that
// is gone) makes every late answer a no-op.
struct KeepAlive::Run {
  Clock& clock;
  Timing timing;
  std::chrono::milliseconds pingLimit;
  Ping ping;
  OnDead onDead;
  bool active = true;
  int missed = 0;
  bool pingInFlight = false;
  bool probeInFlight = false;
  ScheduledCallHandle tick;

  void end() {
    active = false;
    if (tick) tick->cancel();
    tick.reset();
  }
};

namespace {

using RunPtr = std::shared_ptr<KeepAlive::Run>;

void die(const RunPtr& run) {
  run->end();
  // The owner may start a new run from inside the callback; keep ours alive meanwhile.
  const KeepAlive::OnDead onDead = run->onDead;
  if (onDead) onDead(reasons::timeout);
}

void countMiss(const RunPtr& run) {
  ++run->missed;
  // With the default timing a silent link gets its ping at 10 s, misses at the ticks of 20 s and
  // 30 s, and dies at 30 s, before the ping's own limit ends at 40 s.
  if (run->missed >= run->timing.maxMisses) die(run);
}

// Whether one round trip answered within `limit`. A ping that fails is a missed ping, never
// an error of the session.
QCoro::Task<bool> roundTripAnswered(KeepAlive::Ping ping, std::chrono::milliseconds limit) {
  try {
    QCoro::Task<void> roundTrip = ping(limit);
    co_await std::move(roundTrip);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<void> sendPing(std::weak_ptr<KeepAlive::Run> weak) {
  KeepAlive::Ping ping;
  std::chrono::milliseconds limit{};
  {
    // The strong reference ends with this block, so the wait below does not keep a stopped run
    // alive.
    const RunPtr run = weak.lock();
    if (!run) co_return;
    ping = run->ping;
    limit = run->pingLimit;
  }
  QCoro::Task<bool> roundTrip = roundTripAnswered(std::move(ping), limit);
  const bool answered = co_await std::move(roundTrip);
  const RunPtr run = weak.lock();
  if (!run || !run->active) co_return;
  run->pingInFlight = false;
  if (answered) {
    run->missed = 0;
  } else {
    countMiss(run);
  }
}

QCoro::Task<void> sendProbe(std::weak_ptr<KeepAlive::Run> weak) {
  KeepAlive::Ping ping;
  std::chrono::milliseconds limit{};
  {
    const RunPtr run = weak.lock();
    if (!run) co_return;
    ping = run->ping;
    limit = run->timing.probeTimeout;
  }
  QCoro::Task<bool> roundTrip = roundTripAnswered(std::move(ping), limit);
  const bool answered = co_await std::move(roundTrip);
  const RunPtr run = weak.lock();
  if (!run || !run->active) co_return;
  run->probeInFlight = false;
  // One failed probe ends the run whatever `missed` says; an answered one leaves that count as it
  // is.
  if (!answered) die(run);
}

void scheduleTick(const RunPtr& run);

void tick(const std::weak_ptr<KeepAlive::Run>& weak) {
  const RunPtr run = weak.lock();
  if (!run || !run->active) return;
  // Comes before the miss is counted, so that a death in countMiss() finds the new tick in the run
  // and cancels it.
  scheduleTick(run);
  if (run->pingInFlight) {
    countMiss(run);
    return;
  }
  // Set before the call because a QCoro task starts at once: a ping that finishes without
  // suspending clears the flag before sendPing() returns.
  run->pingInFlight = true;
  sendPing(run);
}

void scheduleTick(const RunPtr& run) {
  std::weak_ptr<KeepAlive::Run> weak = run;
  run->tick = run->clock.schedule(run->timing.interval, [weak] { tick(weak); });
}

}  // namespace

KeepAlive::KeepAlive(Clock& clock, Timing timing) : clock_(clock), timing_(timing) {}

KeepAlive::~KeepAlive() { stop(); }

void KeepAlive::start(Ping ping, OnDead onDead) {
  stop();
  run_ = std::make_shared<Run>(Run{clock_, timing_, pingLimit(), std::move(ping), std::move(onDead)});
  scheduleTick(run_);
}

void KeepAlive::stop() {
  if (run_) run_->end();
  run_.reset();
}

void KeepAlive::probe() {
  if (!run_ || !run_->active || run_->probeInFlight) return;
  run_->probeInFlight = true;
  sendProbe(run_);
}

bool KeepAlive::running() const { return run_ && run_->active; }
int KeepAlive::missedPings() const { return run_ ? run_->missed : 0; }
bool KeepAlive::pingInFlight() const { return run_ && run_->pingInFlight; }
bool KeepAlive::probeInFlight() const { return run_ && run_->probeInFlight; }

}  // namespace quorindal
