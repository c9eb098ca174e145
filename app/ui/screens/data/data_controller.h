#pragma once

// The data screen's logic: the saved database connections sorted by label with the state of
// their sessions, the selected connection, the table and the view chosen per connection, and
// which connections and databases are expanded in the connections pane. Sessions belong to the
// database manager; the screen never owns one. Tested without a window.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "db/db_session.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorindal {

class DbManager;
class VaultRepository;

// One table of one database.
struct DbTableRef {
  QString database;
  QString table;
  bool operator==(const DbTableRef&) const = default;
};

struct DataConnectionRow {
  DbConnectionItemPtr record;
  DbSessionState state = DbSessionState::idle;  // idle when the manager holds no session
  const QString& id() const { return record->id(); }
  bool operator==(const DataConnectionRow&) const = default;
};

// The views of a connection's workspace, in the tab bar's order.
enum class DataView { rows = 0, structure = 1, query = 2, users = 3 };

struct DataState {
  std::vector<DataConnectionRow> connections;
  std::optional<QString> selectedId;
  std::map<QString, DbTableRef> tableOf;
  std::map<QString, int> viewOf;
  // Connection ids whose row is expanded, and database keys (databaseKey()).
  std::set<QString> expanded;
  bool operator==(const DataState&) const = default;
};

// The key of a database in the expanded keys.
QString databaseKey(const QString& connectionId, const QString& database);

class DataController : public QObject {
  Q_OBJECT

 public:
  DataController(VaultRepository& vault, DbManager& manager, std::optional<QString> selectedId,
                 QObject* parent = nullptr);
  ~DataController() override;

  const Notifier<DataState>& state() const { return state_; }
  const DataState& current() const { return state_.value(); }
  DbManager& manager() const { return manager_; }

  // The selected connection's record, none when nothing is selected or no record has the id.
  DbConnectionItemPtr selectedRecord() const;
  // The selected connection's session (registered idle when the manager holds none), or null.
  DbSession* selectedSession();
  std::optional<DbTableRef> tableOf(const QString& id) const;
  int viewOf(const QString& id) const;

  // Reads the connections again from the vault (after a vault change).
  void refresh();
  // A new navigation target: a present id that differs from the selection selects it.
  void navigated(const std::optional<QString>& id);
  void select(const std::optional<QString>& id);
  // A click on a connection's row: selects it and connects it unless it is connecting or ready.
  QCoro::Task<void> choose(QString id);
  void toggle(const QString& key);
  void selectTable(const QString& id, const DbTableRef& table);
  void setView(const QString& id, int view);
  // Registers the session, expands the row, and opens it (nothing when connecting or ready).
  QCoro::Task<void> connectTo(QString id);
  QCoro::Task<void> disconnect(QString id);
  // Starts loading the tables of an expanded database once; a failure is silent and the next
  // call tries again.
  void ensureTables(DbSession& session, const QString& database);

 Q_SIGNALS:
  // A session changed (state, databases or tables): the trees and the workspace rebuild.
  void sessionsChanged();

 private:
  DbConnectionItemPtr recordOf(const QString& id) const;
  void follow();
  QCoro::Task<void> loadTables(DbSession* session, QString database);

  VaultRepository& vault_;
  DbManager& manager_;
  Notifier<DataState> state_;
  std::set<QString> loading_;  // database keys whose tables are being fetched
  std::set<DbSession*> watched_;
  Lifetime life_;
};

}  // namespace quorindal
