/*
 * Builds the quoted names and the paged SELECT that a table view needs.
 */
#include "db/db_sql_text.h"

#include "db/db_exception.h"

namespace quorindal {

QString quoteDbIdentifier(const QString& identifier, QChar mark) {
  if (identifier.contains(QChar(0))) {
    throw DbException(QStringLiteral("client"), QStringLiteral("a name holds a NUL character"));
  }
  QString doubled = identifier;
  // With a backtick as the mark, the name a`b becomes `a``b`, so a mark inside the name cannot end
  // it early.
  doubled.replace(mark, QString(2, mark));
  return mark + doubled + mark;
}

QString dbPageStatement(const QString& tableRef, const std::optional<QString>& quotedSortColumn, bool ascending,
                        int limit, qint64 offset, const std::optional<QString>& filter) {
  QString sql = QStringLiteral("SELECT * FROM ") + tableRef;
  if (filter && !filter->trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + filter->trimmed();
  if (quotedSortColumn) {
    sql += QStringLiteral(" ORDER BY ") + *quotedSortColumn +
           (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
  }
  // Negative numbers are raised to 0: a limit of -5 and an offset of -1 give LIMIT 0 OFFSET 0,
  // which is valid SQL and returns no rows.
  sql += QStringLiteral(" LIMIT ") + QString::number(std::max(0, limit)) + QStringLiteral(" OFFSET ") +
         QString::number(std::max<qint64>(0, offset));
  return sql;
}

}  // namespace quorindal
