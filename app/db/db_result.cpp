/*
 * Reads single cells of a result and turns their text into typed values on request. value() starts
 * from text(), which takes the raw bytes from the cells object, and then parses them by the
 * column's kind. A position outside the rows or columns reads like SQL NULL, and text that does
 * not parse comes back unchanged.
 */
#include "db/db_result.h"

#include <QDateTime>

namespace quorindal {

std::optional<QByteArrayView> DbOwnedCells::cell(int row, int column) const {
  if (row < 0 || row >= rowCount()) return std::nullopt;
  const Row& r = rows_[static_cast<size_t>(row)];
  if (column < 0 || static_cast<size_t>(column) >= r.size() || !r[static_cast<size_t>(column)]) return std::nullopt;
  // The view points into rows_, so it is good only while this object lives.
  return QByteArrayView(*r[static_cast<size_t>(column)]);
}

std::optional<QString> DbResult::text(int row, int column) const {
  if (!cells) return std::nullopt;
  const auto bytes = cells->cell(row, column);
  if (!bytes) return std::nullopt;
  return QString::fromUtf8(*bytes);
}

namespace {

// PostgreSQL writes "2026-01-02 03:04:05.123456+01" (the zone may be +hh, +hh:mm or +hh:mm:ss).
QDateTime parseTimestamp(QString text, bool withZone) {
  text.replace(' ', 'T');
  if (withZone) {
    // Qt reads an offset only as ±hh:mm.
    const qsizetype sign = std::max(text.lastIndexOf('+'), text.lastIndexOf('-'));
    // "2026-01-02T03:04:05+01" has its sign at 19 and a size of 22, so the difference is 3 and
    // ":00" is added. Comparing with the T keeps the dashes of the date from passing as a zone
    // sign.
    if (sign > text.indexOf('T') && text.size() - sign == 3) text += QStringLiteral(":00");
  }
  return QDateTime::fromString(text, Qt::ISODateWithMs);
}

}  // namespace

QVariant DbResult::value(int row, int column) const {
  const auto shown = text(row, column);
  if (!shown) return {};
  // A column past the end of kinds is read as text.
  const DbValueKind kind = column < kinds.size() ? kinds[column] : DbValueKind::text;
  bool ok = false;
  switch (kind) {
    case DbValueKind::text:
      return *shown;
    case DbValueKind::integer: {
      const qlonglong v = shown->toLongLong(&ok);
      if (ok) return v;
      break;
    }
    case DbValueKind::real: {
      const double v = shown->toDouble(&ok);
      if (ok) return v;
      break;
    }
    case DbValueKind::boolean:
      if (*shown == QLatin1String("t")) return true;
      if (*shown == QLatin1String("f")) return false;
      break;
    case DbValueKind::date: {
      const QDate d = QDate::fromString(*shown, Qt::ISODate);
      if (d.isValid()) return d;
      break;
    }
    case DbValueKind::dateTime:
    case DbValueKind::dateTimeWithZone: {
      const QDateTime t = parseTimestamp(*shown, kind == DbValueKind::dateTimeWithZone);
      if (t.isValid()) return t;
      break;
    }
  }
  return *shown;  // infinity, BC dates, out-of-range numbers: shown as the server wrote them
}

}  // namespace quorindal
