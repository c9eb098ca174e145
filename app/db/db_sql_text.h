#pragma once

// Pieces of SQL text shared by both engines.

#include <QString>

#include <optional>

namespace quorindal {

// The identifier between `mark`s with every `mark` inside doubled. Throws DbException "client"
// for an identifier holding a NUL character, which the libraries would cut the statement at.
QString quoteDbIdentifier(const QString& identifier, QChar mark);

// "SELECT * FROM " table, then " WHERE " the trimmed filter (when not blank; the user's own
// condition, as typed), " ORDER BY " the quoted sort column and ASC/DESC, " LIMIT n OFFSET m".
QString dbPageStatement(const QString& tableRef, const std::optional<QString>& quotedSortColumn, bool ascending,
                        int limit, qint64 offset, const std::optional<QString>& filter);

}  // namespace quorindal
