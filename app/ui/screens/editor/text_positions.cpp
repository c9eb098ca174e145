/*
 * Converts a place in one line by cutting the line there and measuring the part before it in the
 * other encoding.
 */
#include "ui/screens/editor/text_positions.h"

#include <QString>

#include <algorithm>

namespace quorindal {

int utf8OffsetOf(const QByteArray& lineUtf8, int utf16Column) {
  const QString line = QString::fromUtf8(lineUtf8);
  qsizetype column = std::clamp<qsizetype>(utf16Column, 0, line.size());
  // In "a😀b" column 2 lies between the surrogates, so it steps back to 1 and gives byte 1.
  if (column > 0 && column < line.size() && line[column].isLowSurrogate()) --column;
  return int(QStringView(line).left(column).toUtf8().size());
}

int utf16ColumnOf(const QByteArray& lineUtf8, int utf8Offset) {
  qsizetype offset = std::clamp<qsizetype>(utf8Offset, 0, lineUtf8.size());
  // Continuation bytes are 10xxxxxx.
  while (offset > 0 && offset < lineUtf8.size() && (quint8(lineUtf8[offset]) & 0xC0) == 0x80) --offset;
  return int(QString::fromUtf8(lineUtf8.left(offset)).size());
}

}  // namespace quorindal
