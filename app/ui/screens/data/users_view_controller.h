#pragma once

// The logic of the users and structure views, without a window: the server's logins (the last
// load wins), creating a login from the new-user form, dropping one, generated passwords, and a
// table's columns as a result the grid shows.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "db/db_session.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace quorindal {

// The 63 characters a generated password is drawn from: no I, O, l, 0 or 1 to misread.
inline constexpr char kDbPasswordAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!#%+-_";
inline constexpr int kDbPasswordLength = 24;
// 24 characters, each drawn uniformly from the alphabet by the secure random source.
QString generateDbPassword();

// What the new-user form hands back.
struct NewUserSpec {
  QString name;                  // trimmed
  QString host;                  // "%" for PostgreSQL, and for an empty host
  QString password;              // as typed
  std::optional<QString> grant;  // the database to grant every privilege on
  bool operator==(const NewUserSpec&) const = default;
};

struct NewUserCheck {
  std::optional<QString> nameError;
  std::optional<QString> passwordError;
  std::optional<NewUserSpec> spec;  // none while an error stands
};
// Both fields checked at once: a name of blanks is missing, a password of blanks is not.
NewUserCheck checkNewUser(DbEngine engine, const QString& name, const QString& host, const QString& password,
                          std::optional<QString> grant, const QString& required);

struct UsersViewState {
  std::optional<std::vector<DbUser>> users;  // none until the first list arrives
  std::optional<QString> error;
  bool operator==(const UsersViewState&) const = default;
};

class UsersViewController : public QObject {
  Q_OBJECT

 public:
  explicit UsersViewController(DbSession& session, QObject* parent = nullptr);
  ~UsersViewController() override;

  const Notifier<UsersViewState>& state() const { return state_; }
  const UsersViewState& current() const { return state_.value(); }
  DbEngine engine() const;
  QStringList databases() const;

  // The list stays as it is while a load runs; the last load started wins.
  QCoro::Task<void> load();
  // Each gives the failure's text, or none on success (then loads again). A superuser is
  // never dropped.
  QCoro::Task<std::optional<QString>> drop(DbUser user);
  QCoro::Task<std::optional<QString>> create(NewUserSpec spec);

 private:
  QPointer<DbSession> session_;
  Notifier<UsersViewState> state_;
  Lifetime life_;
};

struct StructureViewState {
  std::optional<std::vector<DbColumnInfo>> columns;  // none until loaded
  std::optional<QString> error;
  bool operator==(const StructureViewState&) const = default;
};

class StructureViewController : public QObject {
  Q_OBJECT

 public:
  StructureViewController(DbSession& session, QString database, QString table, QObject* parent = nullptr);
  ~StructureViewController() override;

  const Notifier<StructureViewState>& state() const { return state_; }
  const StructureViewState& current() const { return state_.value(); }
  const QString& database() const { return database_; }
  const QString& table() const { return table_; }

  QCoro::Task<void> load();
  // One row per column: name, type, "YES"/"NO", key, default (NULL without one), extra.
  static std::shared_ptr<const DbResult> asResult(const std::vector<DbColumnInfo>& columns, const QStringList& titles);

 private:
  QPointer<DbSession> session_;
  QString database_, table_;
  Notifier<StructureViewState> state_;
  Lifetime life_;
};

}  // namespace quorindal
