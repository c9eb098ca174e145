#pragma once

// What the connection-log list shows: the search, the row ids, the tone of an event and the
// date cell (UTC, as stored).

#include "core/log_entry.h"

#include <QColor>
#include <QList>
#include <QString>

namespace quorindal {

struct VoColors;

enum class LogTone { danger, warning, success, muted };

LogTone toneOf(const QString& event);
QColor toneColor(LogTone tone, const VoColors& colors);

// The entry's time in microseconds since the epoch, "-", and its endpoint; two entries of the
// same time and endpoint share it.
QString logRowId(const LogEntry& entry);

// The entries a query keeps, in their order: all of them for a blank query, else those whose
// endpoint, event code (not its label) and detail fuzzy-match it.
QList<LogEntry> filterLogEntries(const QList<LogEntry>& entries, const QString& query);

// "31/12 23:30:00": day and month, then the time of day, of the stored UTC time.
QString logDateCell(const LogEntry& entry);
// "31/12/2026 23:30:00".
QString logFullDate(const LogEntry& entry);

}  // namespace quorindal
