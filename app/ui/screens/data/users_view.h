#pragma once

// The users and structure views of a connection: the server's logins, with a new-login dialog
// (generated passwords) and a drop that asks first; and a table's columns as a read-only grid.
// Thin widgets over UsersViewController and StructureViewController; each loads when made.

#include "db/db_records.h"
#include "vault/vault_enums.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

#include <optional>

namespace quorindal {

class DbResultView;
class DbSession;
class StructureViewController;
class UsersViewController;
class VoModalRoute;
class VoSelectBase;
class VoText;
class VoTextField;
struct NewUserSpec;
struct StructureViewState;
struct UsersViewState;

class UsersView : public QWidget {
  Q_OBJECT

 public:
  UsersView(DbSession& session, QWidget* parent = nullptr);
  ~UsersView() override;

  UsersViewController& controller() const { return *controller_; }

  // Asks, then drops the login; a toast tells the outcome.
  QCoro::Task<void> drop(DbUser user);
  // Runs the new-user dialog, then creates the login; a toast tells the outcome.
  QCoro::Task<void> create();

 private:
  void apply(const UsersViewState& s);

  UsersViewController* controller_;
  VoText* title_ = nullptr;
  VoText* message_ = nullptr;
  QWidget* list_ = nullptr;
  QWidget* scroll_ = nullptr;
  QMap<QString, QWidget*> rows_;
};

// The form of a new login; closes its route with a NewUserSpec.
class NewUserDialog : public QWidget {
  Q_OBJECT

 public:
  NewUserDialog(DbEngine engine, QStringList databases, VoModalRoute& route, QWidget* parent = nullptr);

  void generate();
  void save();
  VoTextField* nameField() const { return name_; }
  VoTextField* hostField() const { return host_; }
  VoTextField* passwordField() const { return password_; }
  void setGrant(std::optional<QString> database);

 private:
  DbEngine engine_;
  VoModalRoute& route_;
  VoTextField* name_ = nullptr;
  VoTextField* host_ = nullptr;
  VoTextField* password_ = nullptr;
  VoSelectBase* grantSelect_ = nullptr;
  std::optional<QString> grant_;
};

class StructureView : public QWidget {
  Q_OBJECT

 public:
  StructureView(DbSession& session, QString database, QString table, QWidget* parent = nullptr);
  ~StructureView() override;

  StructureViewController& controller() const { return *controller_; }
  DbResultView* grid() const { return grid_; }

 private:
  void apply(const StructureViewState& s);

  StructureViewController* controller_;
  VoText* count_ = nullptr;
  VoText* message_ = nullptr;
  DbResultView* grid_ = nullptr;
};

}  // namespace quorindal
