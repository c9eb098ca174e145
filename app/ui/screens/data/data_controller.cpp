/*
 * Keeps the data screen's state in one notifier value and turns user actions into updates of it or
 * calls on the session manager. Records come in through refresh(), session states through
 * follow(), which runs after a refresh and when the manager reports a change. Selection, table,
 * view and expansion are stored by id apart from the rows, so they survive a new reading of the
 * vault. Opening and loading are coroutines whose outcome is read from the session, not from a
 * return value.
 */
#include "ui/screens/data/data_controller.h"

#include "core/ignoring_failure.h"
#include "db/db_exception.h"
#include "db/db_manager.h"
#include "vault/vault_enums.h"
#include "vault/vault_repository.h"

#include <algorithm>

namespace quorindal {

// Connection c1 with database shop gives c1/shop. In the expanded set the bare c1 opens the
// connection's row and c1/shop the database below it.
QString databaseKey(const QString& connectionId, const QString& database) { return connectionId + '/' + database; }

DataController::DataController(VaultRepository& vault, DbManager& manager, std::optional<QString> selectedId,
                               QObject* parent)
    : QObject(parent), vault_(vault), manager_(manager) {
  connect(&manager_, &DbManager::changed, this, [this] {
    // The rows are brought up to date before the signal, so its listeners already read the new
    // states.
    follow();
    Q_EMIT sessionsChanged();
  });
  // The id is taken without a check; selectedRecord() returns null while no row has it.
  state_.update([&](DataState& s) { s.selectedId = std::move(selectedId); });
  refresh();
}

// Tells a table load that is still waiting that the controller is gone, so it will not touch
// loading_ when it resumes.
DataController::~DataController() { life_.end(); }

DbConnectionItemPtr DataController::recordOf(const QString& id) const {
  return std::dynamic_pointer_cast<const DbConnectionItem>(vault_.byId(VaultItemType::dbConnection, id));
}

DbConnectionItemPtr DataController::selectedRecord() const {
  const DataState& s = current();
  if (!s.selectedId) return nullptr;
  for (const DataConnectionRow& row : s.connections) {
    if (row.id() == *s.selectedId) return row.record;
  }
  return nullptr;
}

DbSession* DataController::selectedSession() {
  const DbConnectionItemPtr record = selectedRecord();
  return record ? manager_.sessionFor(record) : nullptr;
}

std::optional<DbTableRef> DataController::tableOf(const QString& id) const {
  const auto found = current().tableOf.find(id);
  if (found == current().tableOf.end()) return std::nullopt;
  return found->second;
}

int DataController::viewOf(const QString& id) const {
  const auto found = current().viewOf.find(id);
  return found == current().viewOf.end() ? 0 : found->second;
}

// Sorted by the lower-cased label, in code-unit order.
void DataController::refresh() {
  std::vector<DataConnectionRow> rows;
  for (const VaultItemPtr& item : vault_.all(VaultItemType::dbConnection)) {
    if (auto c = std::dynamic_pointer_cast<const DbConnectionItem>(item)) rows.push_back({.record = std::move(c)});
  }
  // Prod and prod compare as equal here; the stable sort leaves them in the vault's order instead
  // of letting them swap between refreshes.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.record->label().toLower() < b.record->label().toLower();
  });
  // The fresh rows all say idle until follow() fills in the real states.
  state_.update([&](DataState& s) { s.connections = rows; });
  follow();
}

void DataController::follow() {
  state_.update([&](DataState& s) {
    for (DataConnectionRow& row : s.connections) {
      // sessionOf() only looks a session up. sessionFor() would register one for a row that is
      // merely being listed.
      const DbSession* session = manager_.sessionOf(row.id());
      row.state = session ? session->state() : DbSessionState::idle;
    }
  });
}

void DataController::navigated(const std::optional<QString>& id) {
  if (id && id != current().selectedId) select(id);
}

void DataController::select(const std::optional<QString>& id) {
  state_.update([&](DataState& s) { s.selectedId = id; });
}

// The id is taken by value, because the coroutine may outlive the caller's string.
QCoro::Task<void> DataController::choose(QString id) {
  select(id);
  const DbSession* session = manager_.sessionOf(id);
  const bool busy =
      session && (session->state() == DbSessionState::connecting || session->state() == DbSessionState::ready);
  if (busy) co_return;
  QCoro::Task<void> connecting = connectTo(id);
  co_await std::move(connecting);
}

void DataController::toggle(const QString& key) {
  state_.update([&](DataState& s) {
    // erase() returns how many keys it removed; 0 means the key was absent, so it is added.
    if (!s.expanded.erase(key)) s.expanded.insert(key);
  });
}

void DataController::selectTable(const QString& id, const DbTableRef& table) {
  // One update sets all three, so listeners do not meet the new table together with the old view.
  state_.update([&](DataState& s) {
    s.selectedId = id;
    s.tableOf[id] = table;
    s.viewOf[id] = int(DataView::rows);
  });
}

void DataController::setView(const QString& id, int view) {
  state_.update([&](DataState& s) { s.viewOf[id] = view; });
}

QCoro::Task<void> DataController::connectTo(QString id) {
  const DbConnectionItemPtr record = recordOf(id);
  if (!record) co_return;
  DbSession* session = manager_.sessionFor(record);
  state_.update([&](DataState& s) { s.expanded.insert(id); });
  // The session outlives this screen in the manager; its outcome arrives through its changes.
  QCoro::Task<void> opening = session->open();
  co_await std::move(opening);
}

QCoro::Task<void> DataController::disconnect(QString id) {
  QCoro::Task<void> closing = manager_.closeSession(id);
  co_await std::move(closing);
}

void DataController::ensureTables(DbSession& session, const QString& database) {
  if (session.state() != DbSessionState::ready || session.cachedTables(database)) return;
  const QString key = databaseKey(session.connection().id(), database);
  // Rebuilds may ask again while a load is running; a key that is already present means one is
  // under way.
  if (!loading_.insert(key).second) return;
  ignoringFailure(loadTables(&session, database));
}

QCoro::Task<void> DataController::loadTables(DbSession* session, QString database) {
  // Worked out before the wait, as the session is not to be used after it.
  const QString key = databaseKey(session->connection().id(), database);
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<std::vector<DbTable>> loading = session->loadTables(database);
    co_await std::move(loading);
  } catch (const DbException&) {
    // Silent: the row keeps its loading hint and the next rebuild tries again.
  }
  // After the controller's destruction no member may be used, so this check comes before loading_.
  if (guard.gone()) co_return;
  // Done after success and failure alike: after a success the session's cache stops further loads,
  // after a failure the next call may try again.
  loading_.erase(key);
}

}  // namespace quorindal
