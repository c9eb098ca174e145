#pragma once

// The demo's connection log: in memory, newest first, seeded with the canned history; no limit on
// its length and nothing written to disk.

#include "core/clock.h"
#include "core/connection_log.h"

#include <functional>

namespace quorindal::demo {

class FakeConnectionLog final : public ConnectionLog {
  Q_OBJECT
 public:
  explicit FakeConnectionLog(Clock& clock = Clock::system());

  int revision() const override { return revision_; }
  QList<LogEntry> recent() const override;
  QCoro::Task<void> clear() override;
  void add(const LogNote& note) override;

  // Removes every entry the test refuses, as one change.
  void keepOnly(const std::function<bool(const LogEntry&)>& test);
  // Every entry, newest first.
  const QList<LogEntry>& entries() const { return entries_; }

 private:
  void changed();

  Clock& clock_;
  QList<LogEntry> entries_;
  int revision_ = 0;
};

}  // namespace quorindal::demo
