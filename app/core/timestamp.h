#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace quorindal {

// A UTC instant with microsecond precision. Stored records keep the microseconds that
// other devices wrote, which QDateTime (milliseconds) would lose.
class Timestamp {
 public:
  constexpr Timestamp() = default;
  static constexpr Timestamp fromMicros(qint64 microsSinceEpoch) { return Timestamp(microsSinceEpoch); }
  static Timestamp fromDateTime(const QDateTime& time);
  static constexpr Timestamp epoch() { return Timestamp(0); }
  static Timestamp now();

  constexpr qint64 micros() const { return micros_; }
  qint64 millis() const;         // toward minus infinity
  QDateTime toDateTime() const;  // UTC, microseconds cut to milliseconds

  Timestamp addMicros(qint64 us) const { return Timestamp(micros_ + us); }
  Timestamp addMillis(qint64 ms) const { return Timestamp(micros_ + ms * 1000); }
  Timestamp addSecs(qint64 s) const { return Timestamp(micros_ + s * 1000000); }

  // 2026-09-20T08:15:30.000Z, with three more digits when the microseconds are not zero.
  QString toIso() const;

  // Lenient ISO 8601 reader: a date alone, "T" or a space before the time, optional
  // fractions, optional "Z" or numeric offset; a time without a zone is local time.
  static std::optional<Timestamp> parseIso(const QString& text);

  friend constexpr auto operator<=>(Timestamp, Timestamp) = default;

 private:
  constexpr explicit Timestamp(qint64 micros) : micros_(micros) {}
  qint64 micros_ = 0;
};

}  // namespace quorindal
