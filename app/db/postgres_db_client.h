#pragma once

// A PostgreSQL connection through libpq's asynchronous calls on the UI loop. Tables are those of
// the "public" schema, always written schema-qualified so that a login's search path never
// sends a statement to a same-named table elsewhere; values go as text parameters of
// unspecified type, bound apart from the statement.

#include "db/db_engine_client.h"

#include <memory>

namespace quorindal {

class Clock;

class PostgresDbClient final : public DbEngineClient {
 public:
  explicit PostgresDbClient(Clock& clock);
  ~PostgresDbClient() override;

  QCoro::Task<void> open(DbOpenParams params) override;
  QCoro::Task<void> close() override;
  bool isOpen() const override { return conn_ != nullptr; }

  QCoro::Task<QStringList> databases() override;
  QCoro::Task<std::vector<DbTable>> tables(QString database) override;
  QCoro::Task<std::vector<DbColumnInfo>> columns(QString database, QString table) override;
  QCoro::Task<DbResult> page(QString database, QString table, std::optional<QString> sortColumn, bool ascending,
                             int limit, qint64 offset, std::optional<QString> filter) override;
  QCoro::Task<DbResult> query(QString statement) override;
  QCoro::Task<qint64> insertRow(QString database, QString table, std::vector<DbColumnValue> values) override;
  QCoro::Task<qint64> updateCell(QString database, QString table, QString column, DbRowKey key,
                                 std::optional<QString> value) override;
  QCoro::Task<qint64> deleteRow(QString database, QString table, DbRowKey key) override;
  QCoro::Task<std::vector<DbUser>> users() override;
  QCoro::Task<void> createUser(std::optional<QString> database, QString host, QString name, QString password) override;
  QCoro::Task<void> dropUser(std::optional<QString> host, QString name) override;

  QString quote(const QString& identifier) const override;
  QCoro::Task<void> cancel() override;
  // "public".⟨table⟩
  QString tableRef(const QString& table) const;
  // The database the connection is bound to ("postgres" until opened).
  const QString& database() const { return database_; }

  struct Conn;

 private:
  std::shared_ptr<Conn> take() const;

  Clock& clock_;
  std::shared_ptr<Conn> conn_;
  DbOpenParams params_;  // for the connection a cancel opens
  QString database_ = QStringLiteral("postgres");
};

}  // namespace quorindal
