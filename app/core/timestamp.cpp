#include "core/timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quorindal {
namespace {

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

constexpr qint64 kUnixEpochJulianDay = 2440588;

// The digits text[from, from + count) as a number, or -1 when one is not a digit.
int digitsAt(const QString& text, qsizetype from, int count) {
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The form every stored time has, "2026-09-20T08:15:30.123456Z", read without the general
// pattern: a vault opens ten thousand of them. Empty when the text has another form.
std::optional<std::optional<Timestamp>> parseCanonicalUtc(const QString& text) {
  const qsizetype size = text.size();
  if (size < 20 || size > 40 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
      text[16] != u':' || text[size - 1] != u'Z') {
    return std::nullopt;
  }
  const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  qint64 fractionMicros = 0;
  if (size > 20) {
    // ".d…d": microseconds from the first six digits, the rest dropped.
    if (text[19] != u'.' || size == 21) return std::nullopt;
    for (qsizetype i = 20; i < size - 1; ++i) {
      const int digit = digitsAt(text, i, 1);
      if (digit < 0) return std::nullopt;
      if (i < 26) fractionMicros = fractionMicros * 10 + digit;
    }
    for (qsizetype i = size - 1; i < 26; ++i) fractionMicros *= 10;
  }
  const QDate date(year, month, day);
  if (!date.isValid() || hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second))) {
    return std::optional<Timestamp>();
  }
  const qint64 seconds = (date.toJulianDay() - kUnixEpochJulianDay) * 86400 + hour * 3600 + minute * 60 + second;
  return std::optional<Timestamp>(Timestamp::fromMicros(seconds * 1000000 + fractionMicros));
}

}  // namespace

Timestamp Timestamp::fromDateTime(const QDateTime& time) { return Timestamp(time.toMSecsSinceEpoch() * 1000); }

Timestamp Timestamp::now() { return fromDateTime(QDateTime::currentDateTimeUtc()); }

qint64 Timestamp::millis() const { return floorDiv(micros_, 1000); }

QDateTime Timestamp::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC); }

QString Timestamp::toIso() const {
  const qint64 subMillis = micros_ - millis() * 1000;
  QString text = toDateTime().toString("yyyy-MM-ddTHH:mm:ss.zzz");
  if (subMillis != 0) text += QString("%1").arg(subMillis, 3, 10, QChar('0'));
  return text + "Z";
}

std::optional<Timestamp> Timestamp::parseIso(const QString& text) {
  if (auto canonical = parseCanonicalUtc(text)) return *canonical;
  static const QRegularExpression pattern(
      R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)");
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  const bool hasTime = match.capturedLength(4) > 0;
  const int hour = hasTime ? match.captured(4).toInt() : 0;
  const int minute = hasTime ? match.captured(5).toInt() : 0;
  const int second = match.capturedLength(6) > 0 ? match.captured(6).toInt() : 0;
  if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second))) return std::nullopt;
  qint64 fractionMicros = 0;
  if (match.capturedLength(7) > 0) {
    const QString digits = (match.captured(7) + "000000").left(6);
    fractionMicros = digits.toLongLong();
  }
  const QString zone = match.captured(8);
  QDateTime base;
  if (zone.isEmpty()) {
    base = QDateTime(date, QTime(0, 0), Qt::LocalTime);
    base = base.addSecs(hour * 3600 + minute * 60 + second);
  } else {
    int offsetSeconds = 0;
    if (zone != "Z" && zone != "z") {
      const QString digits = QString(zone).remove(':');
      const int sign = digits.startsWith('-') ? -1 : 1;
      const int hours = digits.mid(1, 2).toInt();
      const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
      offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    base = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(hour * 3600 + minute * 60 + second - offsetSeconds);
  }
  if (!base.isValid()) return std::nullopt;
  // Years far out (+300000) give milliseconds whose microseconds do not fit: not a time.
  qint64 micros = 0;
  if (__builtin_mul_overflow(base.toMSecsSinceEpoch(), qint64(1000), &micros) ||
      __builtin_add_overflow(micros, fractionMicros, &micros)) {
    return std::nullopt;
  }
  return Timestamp(micros);
}

}  // namespace quorindal
