/*
 * Does the work behind the users and structure views: makes passwords, checks the new-login form
 * and runs the session's calls. Loads publish their result or error through state_, while drop and
 * create return an error text, or nothing on success, and then load again. Each load renews the
 * lifetime guard, so an answer that has been overtaken is discarded instead of written over a
 * newer one.
 */
#include "ui/screens/data/users_view_controller.h"

#include "core/crypto/bytes.h"
#include "db/db_exception.h"

namespace quorindal {

namespace {

// Thrown when session_ is null, so a dropped session takes the same path as a database error.
const QString kClosed = QStringLiteral("closed");

}  // namespace

QString generateDbPassword() {
  // sizeof counts the string's closing zero, which must not become a password character.
  constexpr int alphabet = int(sizeof(kDbPasswordAlphabet)) - 1;
  // Bytes at or above the last whole multiple of the alphabet are drawn again, so every
  // character is equally likely.
  constexpr int limit = 256 - 256 % alphabet;
  QString password;
  while (password.size() < kDbPasswordLength) {
    QByteArray bytes = randomBytes(kDbPasswordLength * 2);
    for (const char c : bytes) {
      // A plain char may be signed: byte 200 would read as -56, pass the limit test and index
      // before the alphabet.
      const int b = static_cast<unsigned char>(c);
      // With an alphabet of 62, for example, limit is 256 - 8 = 248 and bytes 248 to 255 are
      // skipped. The second test ignores the bytes left over once the password is full.
      if (b >= limit || password.size() == kDbPasswordLength) continue;
      password += QLatin1Char(kDbPasswordAlphabet[b % alphabet]);
    }
    zeroBytes(bytes);
  }
  return password;
}

// Tests both fields before returning, so the form can mark both at once. The name is trimmed, but
// the password is kept exactly as typed, spaces included. A spec is set only when there is no
// error.
NewUserCheck checkNewUser(DbEngine engine, const QString& name, const QString& host, const QString& password,
                          std::optional<QString> grant, const QString& required) {
  NewUserCheck check;
  if (name.trimmed().isEmpty()) check.nameError = required;
  if (password.isEmpty()) check.passwordError = required;
  if (check.nameError || check.passwordError) return check;
  const QString trimmedHost = host.trimmed();
  // The condition covers both tests before the question mark: Postgres gets "%" whatever the host,
  // and so does a blank host. On MySQL " localhost " becomes "localhost".
  check.spec =
      NewUserSpec{.name = name.trimmed(),
                  .host = engine == DbEngine::postgres || trimmedHost.isEmpty() ? QStringLiteral("%") : trimmedHost,
                  .password = password,
                  .grant = std::move(grant)};
  return check;
}

UsersViewController::UsersViewController(DbSession& session, QObject* parent) : QObject(parent), session_(&session) {}

// Ending the lifetime tells suspended coroutines, through their guards, not to touch this object
// when they resume.
UsersViewController::~UsersViewController() { life_.end(); }

DbEngine UsersViewController::engine() const { return session_ ? session_->connection().engine() : DbEngine::mysql; }

QStringList UsersViewController::databases() const { return session_ ? session_->databases() : QStringList(); }

QCoro::Task<void> UsersViewController::load() {
  const LifetimeGuard guard = life_.renew();
  try {
    if (!session_) throw DbException(kClosed);
    QCoro::Task<std::vector<DbUser>> loading = session_->users();
    std::vector<DbUser> users = co_await std::move(loading);
    if (guard.stale()) co_return;
    state_.update([&](UsersViewState& s) {
      s.users = std::move(users);
      s.error.reset();
    });
  } catch (const DbException& e) {
    if (guard.stale()) co_return;
    // Only the error is set; users from an earlier load stay in the state until a load succeeds.
    state_.update([&](UsersViewState& s) { s.error = e.shown(); });
  }
}

// Superusers are refused here too, since the disabled button guards only one way in. A failure is
// returned and not put in the state, so the list stays visible.
QCoro::Task<std::optional<QString>> UsersViewController::drop(DbUser user) {
  if (user.superuser) co_return std::optional<QString>(QStringLiteral("client: a superuser is not dropped here"));
  const LifetimeGuard guard = life_.guard();
  try {
    if (!session_) throw DbException(kClosed);
    QCoro::Task<void> dropping = session_->dropUser(user.host, user.name);
    co_await std::move(dropping);
  } catch (const DbException& e) {
    co_return std::optional<QString>(e.shown());
  }
  // The login is already dropped here, so the result is success even if the controller has gone or
  // the reload fails; a reload's database error shows up in state_.
  if (!guard.gone()) {
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UsersViewController::create(NewUserSpec spec) {
  const LifetimeGuard guard = life_.guard();
  try {
    if (!session_) throw DbException(kClosed);
    // Host comes before name, as in dropUser. Both are strings, so swapping them would still
    // compile.
    QCoro::Task<void> creating = session_->createUser(spec.grant, spec.host, spec.name, spec.password);
    co_await std::move(creating);
  } catch (const DbException& e) {
    co_return std::optional<QString>(e.shown());
  }
  if (!guard.gone()) {
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
  }
  co_return std::nullopt;
}

StructureViewController::StructureViewController(DbSession& session, QString database, QString table, QObject* parent)
    : QObject(parent), session_(&session), database_(std::move(database)), table_(std::move(table)) {}

StructureViewController::~StructureViewController() { life_.end(); }

QCoro::Task<void> StructureViewController::load() {
  const LifetimeGuard guard = life_.renew();
  try {
    if (!session_) throw DbException(kClosed);
    QCoro::Task<std::vector<DbColumnInfo>> loading = session_->columns(database_, table_);
    std::vector<DbColumnInfo> columns = co_await std::move(loading);
    if (guard.stale()) co_return;
    state_.update([&](StructureViewState& s) {
      s.columns = std::move(columns);
      s.error.reset();
    });
  } catch (const DbException& e) {
    if (guard.stale()) co_return;
    state_.update([&](StructureViewState& s) { s.error = e.shown(); });
  } catch (const std::exception& e) {
    if (guard.stale()) co_return;
    // Other standard exceptions also become a visible message here instead of leaving the
    // coroutine.
    state_.update([&](StructureViewState& s) { s.error = QString::fromUtf8(e.what()); });
  }
}

// Makes one row of six cells per column, so titles needs six entries in the same order. A missing
// default becomes a cell without a value, distinct from an empty default text.
std::shared_ptr<const DbResult> StructureViewController::asResult(const std::vector<DbColumnInfo>& columns,
                                                                  const QStringList& titles) {
  std::vector<DbOwnedCells::Row> rows;
  for (const DbColumnInfo& c : columns) {
    rows.push_back({c.name.toUtf8(), c.type.toUtf8(), QByteArray(c.nullable ? "YES" : "NO"), c.key.toUtf8(),
                    c.defaultValue ? std::optional<QByteArray>(c.defaultValue->toUtf8()) : std::nullopt,
                    c.extra.toUtf8()});
  }
  auto result = std::make_shared<DbResult>();
  result->columns = titles;
  for (int i = 0; i < titles.size(); ++i) result->kinds << DbValueKind::text;
  result->cells = std::make_shared<const DbOwnedCells>(std::move(rows));
  return result;
}

}  // namespace quorindal
