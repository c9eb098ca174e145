#pragma once

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/lifetime.h"

#include <QFuture>
#include <QHash>
#include <QThreadPool>

#include <deque>
#include <vector>

namespace quorindal {

// The log's file as read, and redacted again, on the log's thread.
struct LoadedConnectionLog {
  bool exists = false;
  std::vector<LogEntry> entries;  // empty when the file was damaged
  bool holdsRedactions = false;
};

// The connection log kept in a JSON file ("connection_log.json" in the support folder): the
// newest 1000 entries, written owner-only at most once a second after changes.
class ConnectionLogImpl : public ConnectionLog {
  Q_OBJECT
 public:
  static constexpr int kMaxEntries = 1000;
  static constexpr int kRecentEntries = 500;
  static constexpr std::chrono::milliseconds kFlushDelay{1000};

  // No input or output happens here.
  ConnectionLogImpl(QString file, Clock& clock, QObject* parent = nullptr);
  ~ConnectionLogImpl() override;

  // Loads the file on the log's thread; nothing needs to wait for it. A damaged file gives an empty
  // log (and stays until the next write). Entries added meanwhile are kept after the loaded ones;
  // a clear meanwhile drops what was read; a rename or a write meanwhile waits for the read first.
  QCoro::Task<void> init();

  int revision() const override { return revision_; }
  QList<LogEntry> recent() const override;
  QCoro::Task<void> clear() override;
  void add(const LogNote& note) override;

  // Writes the entries as they are now. Returns false (and keeps the old file) when the write
  // failed; never throws.
  QCoro::Task<bool> flush();

  // Moves entries to new host ids after the vault's id migration.
  void renameHostIds(const QHash<QString, QString>& newIdByOldId);

  const QString& file() const { return file_; }

 private:
  // Joins what init read to the entries, once, waiting for the read where it has not ended.
  void joinLoaded();
  void changed();
  void scheduleFlush();
  void flushBeforeQuit();

  QString file_;
  Clock& clock_;
  std::deque<LogEntry> entries_;
  int revision_ = 0;
  ScheduledCallHandle pendingFlush_;
  QFuture<LoadedConnectionLog> loading_;  // from init until joined, or dropped by a clear
  // One worker thread: file operations run off the UI loop, one at a time, in the order they
  // were asked for, so a removal can never be overtaken by an older write.
  QThreadPool io_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
