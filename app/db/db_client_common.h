#pragma once

// What the PostgreSQL and MySQL clients share around their connection: the failure kinds, the
// bound values of a statement, a statement's turn on the connection's line, and a change kept
// only when it reached exactly one row.

#include "db/db_line.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorindal {

// The kinds of DbException (db_exception.h).
inline const QString kDbClosed = QStringLiteral("closed");
inline const QString kDbNetwork = QStringLiteral("network");
inline const QString kDbServer = QStringLiteral("server");
inline const QString kDbClient = QStringLiteral("client");

// A statement's bound values, none for NULL.
using DbParams = std::vector<std::optional<QByteArray>>;

// The number a server sent as text, or none when it is not a whole number.
std::optional<qint64> dbWholeNumber(const std::optional<QString>& text);

// Holds a line's turn for one operation and gives it back however the operation ends; keeps
// the connection that owns the line alive meanwhile.
class DbTurn {
 public:
  DbTurn(std::shared_ptr<void> owner, DbLine& line) : owner_(std::move(owner)), line_(line) {}
  ~DbTurn() { line_.giveTurn(); }
  DbTurn(const DbTurn&) = delete;
  DbTurn& operator=(const DbTurn&) = delete;

 private:
  std::shared_ptr<void> owner_;
  DbLine& line_;
};

// Waits for the line (DbLine::takeTurn) on behalf of `owner`, which holds it.
QCoro::Task<std::unique_ptr<DbTurn>> takeDbTurn(std::shared_ptr<void> owner, DbLine& line);

// Inside the caller's turn: runs `begin`, then the change, then COMMIT when the change reached
// exactly one row and ROLLBACK otherwise (a table without transactions keeps it anyway; the
// caller still learns the count). The change's failure wins over the ending's.
QCoro::Task<qint64> changeOneRow(QString begin, std::function<QCoro::Task<qint64>()> change,
                                 std::function<QCoro::Task<void>(QString)> runText);

}  // namespace quorindal
