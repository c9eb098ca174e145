#include "ui/util/size_time_format.h"

#include "l10n/app_localizations.h"

namespace quorindal {

namespace {
const Text kBytes{"size.bytes", "{size} B", "{size} o"};
const Text kKilobytes{"size.kilobytes", "{size} KB", "{size} Ko"};
const Text kMegabytes{"size.megabytes", "{size} MB", "{size} Mo"};
const Text kGigabytes{"size.gigabytes", "{size} GB", "{size} Go"};
}  // namespace

QString humanSize(const AppLocalizations& t, qint64 bytes) {
  const auto say = [&t](const Text& unit, const QString& size) { return t.text(unit, {{"size", size}}); };
  if (bytes < 1024) return say(kBytes, QString::number(bytes));
  const double k = bytes / 1024.0;
  if (k < 1024) return say(kKilobytes, QString::number(k, 'f', k < 10 ? 1 : 0));
  const double m = k / 1024;
  if (m < 1024) return say(kMegabytes, QString::number(m, 'f', m < 10 ? 1 : 0));
  const double g = m / 1024;
  return say(kGigabytes, QString::number(g, 'f', g < 10 ? 2 : 1));
}

namespace {
const Text kNever{"time.never", "never", "jamais"};
const Text kJustNow{"time.justNow", "just now", "à l'instant"};
const Text kMinutesAgo{"time.minutesAgo", "{count} min ago", "il y a {count} min"};
const Text kHoursAgo{"time.hoursAgo", "{count} h ago", "il y a {count} h"};
const Text kDaysAgo{"time.daysAgo", "{count} d ago", "il y a {count} j"};
}  // namespace

QString relativeTime(const AppLocalizations& t, const std::optional<Timestamp>& time, Timestamp now) {
  if (!time) return t.text(kNever);
  const qint64 micros = now.micros() - time->micros();
  const qint64 minutes = micros / (60LL * 1000000);  // truncates towards zero
  const qint64 hours = minutes / 60;
  const qint64 days = hours / 24;
  if (minutes < 1) return t.text(kJustNow);
  if (hours < 1) return t.text(kMinutesAgo, {{"count", QString::number(minutes)}});
  if (days >= 1) return t.text(kDaysAgo, {{"count", QString::number(days)}});
  return t.text(kHoursAgo, {{"count", QString::number(hours)}});
}

namespace {
QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
}  // namespace

QString shortDate(const QDateTime& time) {
  const QDate d = time.date();
  return two(d.day()) + u'/' + two(d.month()) + u'/' + QString::number(d.year());
}

QString shortDateTime(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  return two(d.day()) + u'/' + two(d.month()) + u' ' + two(t.hour()) + u':' + two(t.minute());
}

QString timeOfDay(const QDateTime& time) {
  const QTime t = time.time();
  return two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

}  // namespace quorindal
