/*
 * Runs one database connection through its states and forwards the statements to its engine
 * client. open() builds the tunnel when one is asked for, then the client, then reads the database
 * list, and only then becomes ready; the forwarded operations refuse to start in another state.
 * Coroutines here can outlive the session, so they take a LifetimeGuard before waiting and check
 * it before they touch members again. close() waits for the client and tunnel to end, while
 * dispose() hands both to a background task.
 */
#include "db/db_session.h"

#include "db/db_exception.h"
#include "ssh/manager/command_result.h"
#include "ssh/manager/local_tunnel.h"

namespace quorindal {

namespace {

const QString kClosed = QStringLiteral("closed");

// Takes both by value, so the coroutine's frame keeps them alive. The client goes first because
// its goodbye may travel through the tunnel, and its errors are swallowed so that the tunnel is
// closed in any case.
QCoro::Task<void> closeInBackground(std::shared_ptr<DbEngineClient> client, std::shared_ptr<LocalTunnel> tunnel) {
  if (client) {
    try {
      QCoro::Task<void> closing = client->close();
      co_await std::move(closing);
    } catch (...) {
    }
  }
  if (tunnel) {
    QCoro::Task<void> closing = tunnel->close();
    co_await std::move(closing);
  }
}

QString shownError(const DbException& e) {
  return e.message() ? e.kind() + QStringLiteral(": ") + *e.message() : e.kind();
}

}  // namespace

QString toString(DbSessionState state) {
  switch (state) {
    case DbSessionState::idle:
      return QStringLiteral("DbSessionState.idle");
    case DbSessionState::connecting:
      return QStringLiteral("DbSessionState.connecting");
    case DbSessionState::ready:
      return QStringLiteral("DbSessionState.ready");
    case DbSessionState::failed:
      return QStringLiteral("DbSessionState.failed");
    case DbSessionState::closed:
      return QStringLiteral("DbSessionState.closed");
  }
  return {};
}

DbSession::DbSession(DbConnectionItemPtr connection, DbSessionDeps deps, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), deps_(std::move(deps)) {}

DbSession::~DbSession() { life_.end(); }

std::optional<std::vector<DbTable>> DbSession::cachedTables(const QString& database) const {
  const auto found = tables_.find(database);
  if (found == tables_.end()) return std::nullopt;
  return found->second;
}

QString DbSession::quote(const QString& identifier) const { return client_ ? client_->quote(identifier) : identifier; }

void DbSession::notify() {
  if (!disposed_) Q_EMIT changed();
}

void DbSession::setState(DbSessionState state, std::optional<QString> error) {
  state_ = state;
  error_ = std::move(error);
  notify();
}

QCoro::Task<void> DbSession::closeTunnel() {
  // Taken out before the wait, so a second call meanwhile finds no tunnel and returns.
  auto tunnel = std::exchange(tunnel_, nullptr);
  if (!tunnel) co_return;
  QCoro::Task<void> closing = tunnel->close();  // never throws
  co_await std::move(closing);
}

QCoro::Task<void> DbSession::open() {
  // A call during another open returns at once without waiting for it, so the end of this task
  // does not by itself mean ready.
  if (state_ == DbSessionState::connecting || state_ == DbSessionState::ready) co_return;
  const LifetimeGuard guard = life_.guard();
  setState(DbSessionState::connecting, std::nullopt);
  // setConnection may replace connection_ during the waits below; this copy keeps the item behind
  // the reference alive.
  const DbConnectionItemPtr held = connection_;
  const DbConnectionItem& connection = *held;
  DbOpenParams params{.host = connection.host(),
                      .port = connection.port(),
                      .user = connection.username(),
                      .password = connection.password(),
                      .database = connection.database().value_or(QString()),
                      .tls = connection.tls(),
                      .tlsServerName = {},
                      .tunnelled = false,
                      .caBundlePath = deps_.caBundle ? deps_.caBundle() : deps_.caBundlePath};
  std::shared_ptr<DbEngineClient> client;
  std::optional<QString> failure;
  try {
    if (connection.viaHostId() && !connection.viaHostId()->isEmpty()) {
      try {
        QCoro::Task<std::shared_ptr<LocalTunnel>> opening =
            deps_.tunnels(*connection.viaHostId(), connection.host(), connection.port());
        auto tunnel = co_await std::move(opening);
        // The session ended while the tunnel was being opened. Only this frame knows the tunnel,
        // so it is closed here and no member is touched.
        if (guard.gone()) {
          QCoro::Task<void> closing = tunnel->close();
          co_await std::move(closing);
          co_return;
        }
        tunnel_ = std::move(tunnel);
      } catch (const CommandRunException& e) {
        // The tunnel is the connection's network: its failure is a network failure.
        throw DbException(
            QStringLiteral("network"),
            QStringLiteral("tunnel: ") + e.code() + (e.message().isEmpty() ? QString() : " (" + e.message() + ')'));
      }
      params.tlsServerName = connection.host();
      params.host = QStringLiteral("127.0.0.1");
      params.port = tunnel_->port();
      params.tunnelled = true;
    }
    client = std::shared_ptr<DbEngineClient>(deps_.clients(connection.engine()));
    QCoro::Task<void> opening = client->open(params);
    co_await std::move(opening);
    // The client is not in client_ yet, so dispose() could not have closed it; that falls to this
    // frame.
    if (guard.gone()) {
      QCoro::Task<void> closing = client->close();
      co_await std::move(closing);
      co_return;
    }
    // Stored before the listing, so that close() and dispose() can reach the client while the list
    // is being read. From here on an ended session needs no closing in this coroutine.
    client_ = client;
    QCoro::Task<QStringList> listing = client->databases();
    QStringList databases = co_await std::move(listing);
    if (guard.gone()) co_return;
    databases_ = std::move(databases);
    // Dropped only once the new list has arrived: the tables may differ from those of the previous
    // connection.
    tables_.clear();
  } catch (const DbException& e) {
    failure = shownError(e);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (guard.gone()) co_return;
  if (failure) {
    // Without a stored client nothing uses the tunnel, so it is closed before the failure is
    // shown.
    if (!client_) {
      QCoro::Task<void> closing = closeTunnel();
      co_await std::move(closing);
      if (guard.gone()) co_return;
    }
    setState(DbSessionState::failed, failure);
    co_return;
  }
  setState(DbSessionState::ready, std::nullopt);
}

QCoro::Task<void> DbSession::close() {
  const LifetimeGuard guard = life_.guard();
  // Emptying client_ before the wait makes readyClient() refuse new statements at once, although
  // the state turns to closed only at the end.
  if (auto client = std::exchange(client_, nullptr)) {
    try {
      QCoro::Task<void> closing = client->close();
      co_await std::move(closing);
    } catch (...) {
    }
  }
  auto tunnel = std::exchange(tunnel_, nullptr);
  if (tunnel) {
    QCoro::Task<void> closing = tunnel->close();
    co_await std::move(closing);
  }
  if (guard.gone()) co_return;
  setState(DbSessionState::closed, std::nullopt);
}

// Both tests are needed: open() sets client_ before the state is ready, and close() empties it
// while the state may still say ready.
DbEngineClient& DbSession::readyClient() const {
  if (!client_ || state_ != DbSessionState::ready) throw DbException(kClosed);
  return *client_;
}

QCoro::Task<std::vector<DbTable>> DbSession::loadTables(QString database) {
  // A cached list is returned whatever the state is; only a miss needs a ready client.
  if (const auto cached = cachedTables(database)) co_return *cached;
  readyClient();
  const LifetimeGuard guard = life_.guard();
  auto client = client_;
  QCoro::Task<std::vector<DbTable>> loading = client->tables(database);
  std::vector<DbTable> tables = co_await std::move(loading);
  // The caller still gets its tables, but there is no session left to cache them in.
  if (guard.gone()) co_return tables;
  tables_[database] = tables;
  notify();
  co_return tables;
}

// Each forwarded operation holds the client for its whole run: a close meanwhile takes it out
// of the session, and the operation then ends as "closed".
QCoro::Task<DbResult> DbSession::page(QString database, QString table, std::optional<QString> sortColumn,
                                      bool ascending, int limit, qint64 offset, std::optional<QString> filter) {
  readyClient();
  auto client = client_;
  QCoro::Task<DbResult> running = client->page(database, table, sortColumn, ascending, limit, offset, filter);
  co_return co_await std::move(running);
}

QCoro::Task<std::vector<DbColumnInfo>> DbSession::columns(QString database, QString table) {
  readyClient();
  auto client = client_;
  QCoro::Task<std::vector<DbColumnInfo>> running = client->columns(database, table);
  co_return co_await std::move(running);
}

QCoro::Task<std::vector<DbUser>> DbSession::users() {
  readyClient();
  auto client = client_;
  QCoro::Task<std::vector<DbUser>> running = client->users();
  co_return co_await std::move(running);
}

QCoro::Task<qint64> DbSession::insertRow(QString database, QString table, std::vector<DbColumnValue> values) {
  readyClient();
  auto client = client_;
  QCoro::Task<qint64> running = client->insertRow(database, table, std::move(values));
  co_return co_await std::move(running);
}

QCoro::Task<qint64> DbSession::updateCell(QString database, QString table, QString column, DbRowKey key,
                                          std::optional<QString> value) {
  readyClient();
  auto client = client_;
  QCoro::Task<qint64> running = client->updateCell(database, table, column, std::move(key), std::move(value));
  co_return co_await std::move(running);
}

QCoro::Task<qint64> DbSession::deleteRow(QString database, QString table, DbRowKey key) {
  readyClient();
  auto client = client_;
  QCoro::Task<qint64> running = client->deleteRow(database, table, std::move(key));
  co_return co_await std::move(running);
}

QCoro::Task<void> DbSession::createUser(std::optional<QString> database, QString host, QString name, QString password) {
  readyClient();
  auto client = client_;
  QCoro::Task<void> running = client->createUser(database, host, name, password);
  co_await std::move(running);
}

QCoro::Task<void> DbSession::dropUser(std::optional<QString> host, QString name) {
  readyClient();
  auto client = client_;
  QCoro::Task<void> running = client->dropUser(host, name);
  co_await std::move(running);
}

void DbSession::record(DbQueryRecord entry) {
  history_.insert(history_.begin(), std::move(entry));
  // With 100 entries held, a new one makes 101 and the resize drops the last, which is the oldest.
  if (history_.size() > static_cast<size_t>(kHistoryLimit)) history_.resize(kHistoryLimit);
  notify();
}

QCoro::Task<DbResult> DbSession::query(QString sql) {
  const LifetimeGuard guard = life_.guard();
  std::optional<DbException> failure;
  DbResult result;
  try {
    // Inside the try, so a statement refused because the session is not ready is recorded in the
    // history as well.
    readyClient();
    auto client = client_;
    QCoro::Task<DbResult> running = client->query(sql);
    result = co_await std::move(running);
  } catch (const DbException& e) {
    failure = e;
  }
  // The outcome still reaches the caller, but history_ belongs to a session that has ended.
  if (guard.gone()) {
    if (failure) throw *failure;
    co_return result;
  }
  if (failure) {
    record({.sql = sql, .rows = std::nullopt, .error = failure->shown(), .elapsed = std::nullopt});
    throw *failure;
  }
  // rowCount() is 0 for a result without cells, so an UPDATE is recorded with 0 rows and not with
  // its affectedRows.
  record({.sql = sql, .rows = result.rowCount(), .error = std::nullopt, .elapsed = result.elapsed});
  co_return result;
}

void DbSession::dispose() {
  disposed_ = true;
  if (client_ || tunnel_) {
    // Closing goes on without us: it holds the client and tunnel, not the session.
    auto client = std::exchange(client_, nullptr);
    auto tunnel = std::exchange(tunnel_, nullptr);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // object.
    closeInBackground(std::move(client), std::move(tunnel));
  }
  // Set directly and not through setState, as no signal may go out any more.
  state_ = DbSessionState::closed;
  // Makes the guards of coroutines still waiting report the session as gone.
  life_.end();
}

QCoro::Task<void> DbSession::cancel() {
  readyClient();
  // Does not touch the running query(): that one ends through its own wait when the server stops
  // the statement.
  auto client = client_;
  QCoro::Task<void> cancelling = client->cancel();
  co_await std::move(cancelling);
}

}  // namespace quorindal
