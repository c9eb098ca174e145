#include "ui/dev/fake_connection_log.h"

#include "ui/dev/demo_data.h"

namespace quorindal::demo {

FakeConnectionLog::FakeConnectionLog(Clock& clock)
    : clock_(clock), entries_(fakeLogEntries(Timestamp::fromDateTime(clock.now()))) {}

QList<LogEntry> FakeConnectionLog::recent() const { return entries_.mid(0, 500); }

QCoro::Task<void> FakeConnectionLog::clear() {
  entries_.clear();
  changed();
  co_return;
}

void FakeConnectionLog::add(const LogNote& note) {
  const std::optional<QString> detail = note.detail.isEmpty() ? std::nullopt : std::optional<QString>(note.detail);
  entries_.prepend(LogEntry{Timestamp::fromDateTime(clock_.now()), note.endpoint, note.event, note.hostId, detail});
  changed();
}

void FakeConnectionLog::keepOnly(const std::function<bool(const LogEntry&)>& test) {
  entries_.removeIf([&](const LogEntry& entry) { return !test(entry); });
  changed();
}

void FakeConnectionLog::changed() {
  ++revision_;
  Q_EMIT revisionChanged(revision_);
}

}  // namespace quorindal::demo
