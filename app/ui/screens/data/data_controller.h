#pragma once

// The data screen's logic: the saved database connections with the state of their sessions,
// connecting and disconnecting, and the tables of the chosen database with their estimated
// row counts. Tested without a window.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "db/db_session.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace quorindal {

class DbManager;
class VaultRepository;

struct DataConnectionRow {
  QString id;
  QString label;
  QString endpoint;  // "engine · host:port", and "via host" when tunnelled
  DbSessionState state = DbSessionState::idle;
  std::optional<QString> error;
  bool operator==(const DataConnectionRow&) const = default;
};

struct DataState {
  std::vector<DataConnectionRow> connections;
  std::optional<QString> selectedId;
  QStringList databases;
  std::optional<QString> database;
  std::optional<std::vector<DbTable>> tables;  // none until loaded
  std::optional<QString> tablesError;
  bool operator==(const DataState&) const = default;
};

class DataController : public QObject {
  Q_OBJECT

 public:
  DataController(VaultRepository& vault, DbManager& manager, std::optional<QString> selectedId,
                 QObject* parent = nullptr);
  ~DataController() override;

  const Notifier<DataState>& state() const { return state_; }
  const DataState& current() const { return state_.value(); }

  // Reads the connections again from the vault (after a vault change).
  void refresh();
  void select(const QString& id);
  QCoro::Task<void> connectSelected();
  QCoro::Task<void> disconnectSelected();
  QCoro::Task<void> selectDatabase(QString database);

 private:
  DbConnectionItemPtr connectionOf(const QString& id) const;
  void follow();
  QCoro::Task<void> loadTables();

  VaultRepository& vault_;
  DbManager& manager_;
  Notifier<DataState> state_;
  Lifetime life_;
};

}  // namespace quorindal
