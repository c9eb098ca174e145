#pragma once

// The live state of one saved database connection: its client (through an SSH tunnel when the
// connection names a vault host), the server's databases, a cache of tables per database, and
// the history of the console's statements.

#include "core/lifetime.h"
#include "db/db_client_factory.h"
#include "db/db_engine_client.h"
#include "vault/db_connection_item.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorindal {

class LocalTunnel;

enum class DbSessionState { idle, connecting, ready, failed, closed };
QString toString(DbSessionState state);

struct DbQueryRecord {
  QString sql;
  std::optional<int> rows;
  std::optional<QString> error;
  std::optional<std::chrono::microseconds> elapsed;
  bool operator==(const DbQueryRecord&) const = default;
};

// Opens a tunnel through a vault host to an address and port seen from there. Fails with
// CommandRunException (its code, and a detail in its message).
using DbTunnelOpener =
    std::function<QCoro::Task<std::shared_ptr<LocalTunnel>>(QString hostId, QString address, int port)>;

struct DbSessionDeps {
  DbClientFactory clients;
  DbTunnelOpener tunnels;
  QString caBundlePath;  // the authorities TLS connections trust
  // When set, asked at each open instead: the setting may change while sessions live.
  std::function<QString()> caBundle;
};

class DbSession : public QObject {
  Q_OBJECT

 public:
  static constexpr int kHistoryLimit = 100;

  DbSession(DbConnectionItemPtr connection, DbSessionDeps deps, QObject* parent = nullptr);
  ~DbSession() override;

  const DbConnectionItem& connection() const { return *connection_; }
  // The new values are used at the next open.
  void setConnection(DbConnectionItemPtr connection) { connection_ = std::move(connection); }
  DbSessionState state() const { return state_; }
  const std::optional<QString>& error() const { return error_; }
  const QStringList& databases() const { return databases_; }
  const std::vector<DbQueryRecord>& history() const { return history_; }
  // The cached tables of a database, or none before loadTables.
  std::optional<std::vector<DbTable>> cachedTables(const QString& database) const;
  bool hasTunnel() const { return tunnel_ != nullptr; }
  // The client's quoting, or the identifier unchanged before a client exists.
  QString quote(const QString& identifier) const;

  // Never fails: ends in ready, or failed with error().
  QCoro::Task<void> open();
  QCoro::Task<void> close();
  QCoro::Task<std::vector<DbTable>> loadTables(QString database);

  QCoro::Task<DbResult> page(QString database, QString table, std::optional<QString> sortColumn, bool ascending,
                             int limit, qint64 offset, std::optional<QString> filter);
  QCoro::Task<std::vector<DbColumnInfo>> columns(QString database, QString table);
  QCoro::Task<std::vector<DbUser>> users();
  QCoro::Task<qint64> insertRow(QString database, QString table, std::vector<DbColumnValue> values);
  QCoro::Task<qint64> updateCell(QString database, QString table, QString column, DbRowKey key,
                                 std::optional<QString> value);
  QCoro::Task<qint64> deleteRow(QString database, QString table, DbRowKey key);
  QCoro::Task<void> createUser(std::optional<QString> database, QString host, QString name, QString password);
  QCoro::Task<void> dropUser(std::optional<QString> host, QString name);
  // Runs the statement and records it in the history (newest first, at most kHistoryLimit).
  QCoro::Task<DbResult> query(QString sql);
  // Stops the running statement of query(), which then fails with the server's text.
  QCoro::Task<void> cancel();

  // Ends the session without waiting: closes what it holds in the background, stops notifying.
  void dispose();

 Q_SIGNALS:
  void changed();

 private:
  DbEngineClient& readyClient() const;
  void setState(DbSessionState state, std::optional<QString> error);
  void record(DbQueryRecord record);
  QCoro::Task<void> closeTunnel();
  void notify();

  DbConnectionItemPtr connection_;
  DbSessionDeps deps_;
  std::shared_ptr<DbEngineClient> client_;
  std::shared_ptr<LocalTunnel> tunnel_;
  DbSessionState state_ = DbSessionState::idle;
  std::optional<QString> error_;
  QStringList databases_;
  std::map<QString, std::vector<DbTable>> tables_;
  std::vector<DbQueryRecord> history_;
  bool disposed_ = false;
  Lifetime life_;
};

}  // namespace quorindal
