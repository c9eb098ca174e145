#pragma once

// One connection's workspace: its header (engine, label, endpoint, connect or disconnect,
// edit, menu) and, once connected, the Data, Structure, Query and Users tabs; before that, the
// connection's state. Follows the session's changes; the screen owns the chosen table and view.

#include "ui/screens/data/data_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorindal {

class VaultRepository;
class VoTabs;

struct ConnectionWorkspaceActions {
  std::function<void(int)> changeView;
  std::function<void()> connect;
  std::function<void()> disconnect;
  std::function<void()> edit;
  std::function<void(QPoint)> menu;
  std::function<void()> back;       // narrow layout only
  std::function<void()> pickTable;  // narrow layout only
};

class ConnectionWorkspace : public QWidget {
  Q_OBJECT

 public:
  ConnectionWorkspace(DataController& controller, const VaultRepository& vault, DbConnectionItemPtr connection,
                      DbSession& session, bool narrow, ConnectionWorkspaceActions actions, QWidget* parent = nullptr);

  // Shows the session's present state, the chosen table and view.
  void refresh();
  // The same connection as stored again (edited): the header shows its new values.
  void setConnection(DbConnectionItemPtr connection);
  QWidget* body() const { return body_; }
  // What holds the body; it cross-fades when the body changes.
  QWidget* bodyHolder() const { return bodyHolder_; }

 private:
  void rebuildHeader();
  QWidget* makeState();

  DataController& controller_;
  const VaultRepository& vault_;
  DbConnectionItemPtr connection_;
  QPointer<DbSession> session_;
  bool narrow_;
  ConnectionWorkspaceActions actions_;
  QWidget* header_ = nullptr;
  VoTabs* tabs_ = nullptr;
  QWidget* bodyHolder_ = nullptr;
  QWidget* body_ = nullptr;
  QString headerKey_;
};

}  // namespace quorindal
