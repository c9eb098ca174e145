#pragma once

// One open connection to one database server. Every statement of the database client is built
// here; identifiers and values from the user or the server only ever travel as quoted
// identifiers or bound values, except the statement and filter the user types to run.

#include "db/db_records.h"
#include "db/db_result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorindal {

struct DbOpenParams {
  QString host;  // where to connect: the server, or 127.0.0.1 through a tunnel
  int port = 0;
  QString user;
  QString password;
  QString database;  // may be empty
  bool tls = false;
  // The name the server's certificate must carry; empty means `host`. Through a tunnel it is the
  // name the user typed, while `host` is the tunnel's end.
  QString tlsServerName;
  bool tunnelled = false;
  // The certificate authorities to trust (a PEM bundle file).
  QString caBundlePath;
};

class DbEngineClient {
 public:
  virtual ~DbEngineClient() = default;

  // Every operation fails with DbException; those that run a statement fail with kind
  // "closed" before open and after close.
  virtual QCoro::Task<void> open(DbOpenParams params) = 0;
  virtual QCoro::Task<void> close() = 0;
  virtual bool isOpen() const = 0;

  virtual QCoro::Task<QStringList> databases() = 0;
  virtual QCoro::Task<std::vector<DbTable>> tables(QString database) = 0;
  virtual QCoro::Task<std::vector<DbColumnInfo>> columns(QString database, QString table) = 0;
  // The filter is the user's own SQL condition, inserted as typed.
  virtual QCoro::Task<DbResult> page(QString database, QString table, std::optional<QString> sortColumn, bool ascending,
                                     int limit, qint64 offset, std::optional<QString> filter) = 0;
  // The user's statement, sent unchanged and alone.
  virtual QCoro::Task<DbResult> query(QString statement) = 0;
  virtual QCoro::Task<qint64> insertRow(QString database, QString table, std::vector<DbColumnValue> values) = 0;
  // Edits change at most one row: when the key reaches any other number of rows the change is
  // rolled back (where the table supports it) and that number returned.
  virtual QCoro::Task<qint64> updateCell(QString database, QString table, QString column, DbRowKey key,
                                         std::optional<QString> value) = 0;
  virtual QCoro::Task<qint64> deleteRow(QString database, QString table, DbRowKey key) = 0;
  virtual QCoro::Task<std::vector<DbUser>> users() = 0;
  virtual QCoro::Task<void> createUser(std::optional<QString> database, QString host, QString name,
                                       QString password) = 0;
  virtual QCoro::Task<void> dropUser(std::optional<QString> host, QString name) = 0;

  virtual QString quote(const QString& identifier) const = 0;

  // Asks the server, over a connection of its own, to stop this connection's running statement,
  // which then fails with the server's text. Nothing when none runs.
  virtual QCoro::Task<void> cancel() = 0;
};

}  // namespace quorindal
