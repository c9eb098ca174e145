#include "ui/screens/data/data_controller.h"

#include "db/db_exception.h"
#include "db/db_manager.h"
#include "vault/vault_enums.h"
#include "vault/vault_repository.h"

namespace quorindal {

namespace {

QString engineName(DbEngine engine) {
  switch (engine) {
    case DbEngine::mysql:
      return QStringLiteral("MySQL");
    case DbEngine::mariadb:
      return QStringLiteral("MariaDB");
    case DbEngine::postgres:
      return QStringLiteral("PostgreSQL");
  }
  return {};
}

}  // namespace

DataController::DataController(VaultRepository& vault, DbManager& manager, std::optional<QString> selectedId,
                               QObject* parent)
    : QObject(parent), vault_(vault), manager_(manager) {
  connect(&manager_, &DbManager::changed, this, [this] { follow(); });
  refresh();
  if (selectedId) select(*selectedId);
}

DataController::~DataController() { life_.end(); }

DbConnectionItemPtr DataController::connectionOf(const QString& id) const {
  return std::dynamic_pointer_cast<const DbConnectionItem>(vault_.byId(VaultItemType::dbConnection, id));
}

void DataController::refresh() {
  std::vector<DataConnectionRow> rows;
  for (const VaultItemPtr& item : vault_.all(VaultItemType::dbConnection)) {
    const auto c = std::dynamic_pointer_cast<const DbConnectionItem>(item);
    if (!c) continue;
    QString endpoint = engineName(c->engine()) + QStringLiteral(" · ") + c->host() + ':' + QString::number(c->port());
    rows.push_back({.id = c->id(), .label = c->label().isEmpty() ? c->host() : c->label(), .endpoint = endpoint});
  }
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.label.localeAwareCompare(b.label) < 0; });
  state_.update([&](DataState& s) { s.connections = rows; });
  follow();
}

// The sessions' states, and the chosen session's databases, into the state.
void DataController::follow() {
  state_.update([&](DataState& s) {
    for (DataConnectionRow& row : s.connections) {
      const DbSession* session = manager_.sessionOf(row.id);
      row.state = session ? session->state() : DbSessionState::idle;
      row.error = session ? session->error() : std::nullopt;
    }
    const DbSession* session = s.selectedId ? manager_.sessionOf(*s.selectedId) : nullptr;
    const bool ready = session && session->state() == DbSessionState::ready;
    s.databases = ready ? session->databases() : QStringList();
    if (!ready) {
      s.database.reset();
      s.tables.reset();
      s.tablesError.reset();
    }
  });
}

void DataController::select(const QString& id) {
  if (current().selectedId == id) return;
  state_.update([&](DataState& s) {
    s.selectedId = id;
    s.database.reset();
    s.tables.reset();
    s.tablesError.reset();
  });
  follow();
}

QCoro::Task<void> DataController::connectSelected() {
  const auto id = current().selectedId;
  if (!id) co_return;
  const DbConnectionItemPtr connection = connectionOf(*id);
  if (!connection) co_return;
  const LifetimeGuard guard = life_.guard();
  DbSession* session = manager_.sessionFor(connection);
  QCoro::Task<void> opening = session->open();
  co_await std::move(opening);
  if (guard.gone()) co_return;
  follow();
  const DataState& s = current();
  if (s.selectedId != id || s.databases.isEmpty()) co_return;
  // The connection's own database first, else the first one listed.
  const QString preferred = connection->database().value_or(QString());
  QCoro::Task<void> choosing = selectDatabase(s.databases.contains(preferred) ? preferred : s.databases.first());
  co_await std::move(choosing);
}

QCoro::Task<void> DataController::disconnectSelected() {
  const auto id = current().selectedId;
  if (!id) co_return;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> closing = manager_.closeSession(*id);
  co_await std::move(closing);
  if (!guard.gone()) follow();
}

QCoro::Task<void> DataController::selectDatabase(QString database) {
  state_.update([&](DataState& s) {
    s.database = database;
    s.tables.reset();
    s.tablesError.reset();
  });
  QCoro::Task<void> loading = loadTables();
  co_await std::move(loading);
}

QCoro::Task<void> DataController::loadTables() {
  const DataState s = current();
  DbSession* session = s.selectedId ? manager_.sessionOf(*s.selectedId) : nullptr;
  if (!session || !s.database) co_return;
  const LifetimeGuard guard = life_.renew();  // the latest choice of database wins
  try {
    QCoro::Task<std::vector<DbTable>> loading = session->loadTables(*s.database);
    std::vector<DbTable> tables = co_await std::move(loading);
    if (guard.stale()) co_return;
    state_.update([&](DataState& next) { next.tables = tables; });
  } catch (const DbException& e) {
    if (guard.stale()) co_return;
    state_.update([&](DataState& next) { next.tablesError = e.shown(); });
  }
}

}  // namespace quorindal
