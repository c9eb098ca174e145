/*
 * Turns stored log entries into what a list can show, with free functions that keep no state. An
 * event code becomes a tone and the tone a theme colour, an entry becomes a row id or a date text,
 * and a query narrows the entries.
 */
#include "ui/screens/parc/logs/logs_model.h"

#include "ui/theme/vo_colors.h"
#include "ui/util/fuzzy_score.h"
#include "ui/util/size_time_format.h"

namespace quorindal {

// Codes are compared exactly, case included; a code not listed here is muted.
LogTone toneOf(const QString& event) {
  if (event == QLatin1String("failed") || event == QLatin1String("host_key_blocked")) return LogTone::danger;
  if (event == QLatin1String("reconnected") || event == QLatin1String("attempt_failed") ||
      event == QLatin1String("waiting_network")) {
    return LogTone::warning;
  }
  if (event == QLatin1String("connected")) return LogTone::success;
  return LogTone::muted;
}

QColor toneColor(LogTone tone, const VoColors& colors) {
  switch (tone) {
    case LogTone::danger:
      return colors.danger;
    case LogTone::warning:
      return colors.warning;
    case LogTone::success:
      return colors.success;
    case LogTone::muted:
      // Leaves for the return after the switch, which gives the muted ink.
      break;
  }
  return colors.inkMuted;
}

QString logRowId(const LogEntry& entry) {
  return QString::number(entry.at.micros()) + QLatin1Char('-') + entry.endpoint;
}

QList<LogEntry> filterLogEntries(const QList<LogEntry>& entries, const QString& query) {
  const QString q = query.trimmed();
  if (q.isEmpty()) return entries;
  QList<LogEntry> kept;
  for (const LogEntry& entry : entries) {
    // A missing detail counts as empty text, and the query is matched against the three fields
    // together.
    const QString text =
        entry.endpoint + QLatin1Char(' ') + entry.event + QLatin1Char(' ') + entry.detail.value_or(QString());
    if (fuzzyScore(q, text)) kept.append(entry);
  }
  return kept;
}

QString logDateCell(const LogEntry& entry) {
  const QDateTime at = entry.at.toDateTime();
  // The first five characters drop the year: "31/12/2026" becomes "31/12".
  return shortDate(at).left(5) + QLatin1Char(' ') + timeOfDay(at);
}

QString logFullDate(const LogEntry& entry) {
  const QDateTime at = entry.at.toDateTime();
  return shortDate(at) + QLatin1Char(' ') + timeOfDay(at);
}

}  // namespace quorindal
