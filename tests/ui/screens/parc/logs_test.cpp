// The connection-log section's rules: tones, row ids, the search and the UTC date cells.
#include "ui/screens/parc/logs/logs_model.h"
#include "ui/theme/vo_colors.h"

#include <time.h>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks the pure rules that turn stored log entries into what the log list shows: a tone and
// colour for each event, the search filter, row ids and date cells. The helper builds an entry
// without a host, with defaults for what a test does not care about. Nothing here needs a vault or
// a window; the only global state touched is the process time zone, which the last test changes
// and puts back.
LogEntry entry(const QString& event, const QString& endpoint = "root@db:22", std::optional<QString> detail = {},
               Timestamp at = Timestamp::epoch()) {
  return {.at = at, .endpoint = endpoint, .event = event, .hostId = std::nullopt, .detail = std::move(detail)};
}

TEST(LogsModel, EachEventHasItsTone) {
  struct Case {
    const char* event;
    LogTone tone;
  };
  // The whole code decides, not a word in it: "failed" is danger, "attempt_failed" a warning and
  // "forward_failed" muted.
  const Case cases[] = {{"failed", LogTone::danger},           {"host_key_blocked", LogTone::danger},
                        {"reconnected", LogTone::warning},     {"attempt_failed", LogTone::warning},
                        {"waiting_network", LogTone::warning}, {"connected", LogTone::success},
                        {"forward_failed", LogTone::muted},    {"disconnected", LogTone::muted}};
  for (const Case& c : cases) EXPECT_EQ(toneOf(c.event), c.tone) << c.event;
  // Four different colours, so that a tone mapped to the wrong one cannot pass.
  VoColors colors;
  colors.danger = QColor(1, 0, 0);
  colors.warning = QColor(2, 0, 0);
  colors.success = QColor(3, 0, 0);
  colors.inkMuted = QColor(4, 0, 0);
  EXPECT_EQ(toneColor(LogTone::danger, colors), colors.danger);
  EXPECT_EQ(toneColor(LogTone::warning, colors), colors.warning);
  EXPECT_EQ(toneColor(LogTone::success, colors), colors.success);
  EXPECT_EQ(toneColor(LogTone::muted, colors), colors.inkMuted);
}

TEST(LogsModel, TheSearchReadsTheCodeNotTheLabel) {
  const QList<LogEntry> all = {entry("host_key_added"), entry("connected", "root@web:22"),
                               entry("host_key_blocked", "root@db:22", "key changed"),
                               entry("forward_failed", "root@db:22", "bind 127.0.0.1:5432: in use")};
  struct Case {
    const char* query;
    QStringList events;
  };
  // An empty query keeps every entry in its order. "in use" occurs only in the detail of
  // forward_failed, so details are searched too.
  const Case cases[] = {{"", {"host_key_added", "connected", "host_key_blocked", "forward_failed"}},
                        {"host_key", {"host_key_added", "host_key_blocked"}},
                        {"key added", {}},  // the label of host_key_added is not searched
                        {"in use", {"forward_failed"}}};
  for (const Case& c : cases) {
    QStringList events;
    for (const LogEntry& e : filterLogEntries(all, c.query)) events << e.event;
    EXPECT_EQ(events, c.events) << c.query;
  }
}

TEST(LogsModel, RowIdsAndDatesComeFromTheStoredUtcTime) {
  const Timestamp newYearsEve = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC));
  // The 7 microseconds show up in the row id but not in the date cells, which stop at seconds.
  // Entries within the same second can thus have different ids.
  const LogEntry e = entry("connected", "root@db:22", std::nullopt, newYearsEve.addMicros(7));
  EXPECT_EQ(logRowId(e), QString::number(newYearsEve.micros() + 7) + "-root@db:22");
  EXPECT_EQ(logDateCell(e), "31/12 23:30:00");
  EXPECT_EQ(logFullDate(e), "31/12/2026 23:30:00");
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Pacific/Kiritimati");  // UTC+14: the next day locally
  // The C library reads TZ again only when told to. Local time is now 13:30 on 1 January, yet the
  // cell must still read 31/12 23:30:00.
  tzset();
  EXPECT_EQ(logDateCell(e), "31/12 23:30:00");
  // A null value means TZ was not set, so it is removed rather than set to an empty text. The
  // second tzset gives later tests the original zone.
  if (zone.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", zone);
  }
  tzset();
}

}  // namespace
}  // namespace quorindal::test
