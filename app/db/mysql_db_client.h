#pragma once

// A MySQL or MariaDB connection through Connector/C's non-blocking calls on the UI loop. The
// user's statements and table pages go as plain query text (one statement: multi-statements
// stay off); every statement that carries values is prepared, with the values bound by position.

#include "db/db_engine_client.h"

#include <memory>

namespace quorindal {

class Clock;

class MySqlDbClient final : public DbEngineClient {
 public:
  explicit MySqlDbClient(Clock& clock);
  ~MySqlDbClient() override;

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
  // ⟨database⟩.⟨table⟩
  QString tableRef(const QString& database, const QString& table) const;

  struct Conn;

 private:
  std::shared_ptr<Conn> take() const;

  Clock& clock_;
  std::shared_ptr<Conn> conn_;
  DbOpenParams params_;  // for the connection a cancel opens
};

}  // namespace quorindal
