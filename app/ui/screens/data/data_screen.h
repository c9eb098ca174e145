#pragma once

// The Data screen: the saved database connections in a pane, each expandable to its schema
// tree, and the selected connection's workspace. Wide: the pane beside the workspace (or an
// empty state); narrow (a window under 720 wide): the pane or the workspace. A thin widget over
// DataController.

#include "core/lifetime.h"
#include "ui/screens/data/connection_workspace.h"
#include "vault/db_connection_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class DataController;
class DbManager;
class DbSession;
class VaultRepository;
class VoText;
struct DbTableRef;

class DataScreen : public QWidget {
  Q_OBJECT

 public:
  // `parent` must be inside a provider scope. No id: the connections pane alone.
  DataScreen(std::optional<QString> connectionId, QWidget* parent);
  ~DataScreen() override;

  DataController& controller() const { return *controller_; }
  bool narrow() const { return narrow_; }
  // The workspace shown, or null.
  ConnectionWorkspace* workspace() const { return workspace_; }

  // What the pane's and the workspace's controls run.
  QCoro::Task<void> choose(QString id);
  void selectTable(const QString& id, const DbTableRef& table);
  QCoro::Task<void> newConnection();
  QCoro::Task<void> edit(DbConnectionItemPtr connection);
  QCoro::Task<void> connectionMenu(DbConnectionItemPtr connection, QPoint globalPos);
  QCoro::Task<void> pickTable();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void rebuildPane();
  void rebuildRight();
  // The pane and the right area for the layout, the workspace shown or not.
  void arrange(bool workspaceShown);
  // The selected connection's workspace on the right, or the empty state.
  void showRight(const DbConnectionItemPtr& record, DbSession* session);
  QWidget* makePane();
  QWidget* makeEmpty();

  std::shared_ptr<VaultRepository> vault_;
  std::shared_ptr<DbManager> manager_;
  DataController* controller_ = nullptr;
  bool narrow_ = false;
  QWidget* pane_ = nullptr;  // the connections pane (header and list)
  QWidget* list_ = nullptr;  // the pane's body, rebuilt at each change
  QWidget* divider_ = nullptr;
  QWidget* right_ = nullptr;  // the workspace, the empty state, or nothing (narrow)
  QPointer<ConnectionWorkspace> workspace_;
  std::optional<QString> rightKey_;  // none: nothing shown yet, or the texts changed language
  bool rightNarrow_ = false;         // the layout the shown key was made in
  Lifetime life_;
};

}  // namespace quorindal
