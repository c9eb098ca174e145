/*
 * Talks to a MySQL server through Connector/C's non-blocking calls, so the UI thread does not
 * stall while the server works. Each library call is a start and cont pair that drive() runs,
 * waiting on the connection's DbLine between steps. A public operation takes the shared Conn,
 * waits for its turn, and sends the statement as plain text or, when it has values to bind, as a
 * prepared one. The turn is held until the results are fully read, because the library allows one
 * statement at a time on a connection. close() takes the handle away and wakes whatever still
 * waits.
 */
#include "db/mysql_db_client.h"

#include "db/db_client_common.h"
#include "db/db_exception.h"
#include "db/db_host_lookup.h"
#include "db/db_line.h"
#include "db/db_sql_text.h"

#include <QHostAddress>

#include <errmsg.h>
#include <mysql.h>

#include <chrono>

#include <sys/socket.h>
#include <functional>

namespace quorindal {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The rows of a stored MYSQL_RES, read where Connector/C keeps them.
class MyCells final : public DbResultCells {
 public:
  // Takes over the result and frees it in the destructor. The result is already in memory, so
  // fetching only walks its rows; the row pointers are kept to give access by index.
  explicit MyCells(MYSQL_RES* result) : result_(result), fields_(mysql_num_fields(result)) {
    // Stored rows never need the connection again; the result may outlive it.
    result_->handle = nullptr;
    rows_.reserve(static_cast<size_t>(mysql_num_rows(result)));
    while (MYSQL_ROW row = mysql_fetch_row(result)) rows_.push_back(row);
  }
  // Views handed out by cell() point into this memory and end with it.
  ~MyCells() override { mysql_free_result(result_); }
  MyCells(const MyCells&) = delete;
  MyCells& operator=(const MyCells&) = delete;
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  std::optional<QByteArrayView> cell(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || static_cast<unsigned>(column) >= fields_) return std::nullopt;
    const MYSQL_ROW values = rows_[static_cast<size_t>(row)];
    if (!values[column]) return std::nullopt;
    // A stored row keeps its fields one after the other, each ended by a NUL, with the end of
    // the last one in the slot after the last field: a length is the gap to the next field.
    for (unsigned next = static_cast<unsigned>(column) + 1; next <= fields_; ++next) {
      // For the row "ab", NULL, "c" the first field starts at p and the next one set starts at
      // p+3, so the length is 3 - 1 = 2. Taking the gap also counts NUL bytes inside a value,
      // which a string length would stop at.
      if (values[next]) return QByteArrayView(values[column], values[next] - values[column] - 1);
    }
    // Reached only when no later slot is set; the length then ends at the first NUL byte.
    return QByteArrayView(values[column], qstrlen(values[column]));
  }

 private:
  MYSQL_RES* result_;
  unsigned fields_;
  std::vector<MYSQL_ROW> rows_;
};

// Codes for a connection that could not be made or was lost, as opposed to wrong use of the
// library.
bool isNetworkError(unsigned code) {
  switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SSL_CONNECTION_ERROR:
    case CR_SERVER_LOST_EXTENDED:
    case CR_SERVER_HANDSHAKE_ERR:
      return true;
    default:
      return false;
  }
}

// Sorts an error by the range of its code: the library's own numbers become network or client
// failures, and what remains was sent by the server.
DbException failureOf(unsigned code, const char* message) {
  const QString text = QString::fromUtf8(message).trimmed();
  if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) {
    return DbException(isNetworkError(code) ? kDbNetwork : kDbClient, text);
  }
  if (code >= 5000 && code < 6000)
    return DbException(isNetworkError(code) ? kDbNetwork : kDbClient, text);  // Connector/C's own
  // The number goes in front of the server's text: code 1064 with the text "bad syntax" is shown
  // as "1064: bad syntax".
  return DbException(kDbServer, QString::number(code) + QStringLiteral(": ") + text);
}

DbException failureOf(MYSQL* m) { return failureOf(mysql_errno(m), mysql_error(m)); }
DbException failureOf(MYSQL_STMT* s) { return failureOf(mysql_stmt_errno(s), mysql_stmt_error(s)); }

}  // namespace

// Shared by the client and its running statements, so a statement still has a line to be woken on
// after the client let go of the connection. m is null until open() fills it and again once
// close() has taken the handle.
struct MySqlDbClient::Conn {
  explicit Conn(Clock& clock) : line(clock) {}
  ~Conn() {
    if (m) mysql_close(m);  // only reached when a close did not run: frees without waiting
  }
  MYSQL* m = nullptr;
  DbLine line;
};

namespace {

using MyConn = MySqlDbClient::Conn;

// Drives one non-blocking call: `start` begins it, `resume` goes on with the events that came.
// A deadline (the handshake's) ends it as "network".
QCoro::Task<void> drive(MyConn& conn, std::function<int()> start, std::function<int(int)> resume,
                        std::optional<QDateTime> deadline = std::nullopt) {
  // The library returns a mask of the events it waits for, or 0 when the call is finished. The
  // call's own result goes into variables that the callers' lambdas capture by reference, so the
  // calling coroutine must stay suspended until this one ends.
  int status = start();
  while (status != 0) {
    std::optional<std::chrono::milliseconds> wait;
    if (status & MYSQL_WAIT_TIMEOUT) wait = std::chrono::milliseconds(mysql_get_timeout_value_ms(conn.m));
    if (deadline) {
      // Time already past the deadline counts as 0, so the wait ends at once and not with a
      // negative time-out.
      const auto left = std::chrono::milliseconds(std::max<qint64>(0, conn.line.clock().now().msecsTo(*deadline)));
      // The shorter limit wins: if the library asks for 30000 ms and 4000 ms are left, the wait is
      // 4000 ms.
      if (!wait || left < *wait) wait = left;
    }
    const DbLine::Event event = co_await conn.line.waitSocket(mysql_get_socket(conn.m), status & MYSQL_WAIT_READ,
                                                              status & MYSQL_WAIT_WRITE, wait);
    // Must come before resume(): close() has taken the handle out of conn by now, so the library
    // may not be entered again from here.
    if (event.closed) throw DbException(kDbClosed);
    // A time-out alone is not the deadline, since the library's own limit may have been the
    // shorter one. In that case the event is passed on below and the library decides.
    if (event.timedOut && deadline && conn.line.clock().now() >= *deadline) {
      throw DbException(kDbNetwork, QStringLiteral("the server did not answer within 15 seconds"));
    }
    int ready = 0;
    if (event.readable) ready |= MYSQL_WAIT_READ;
    if (event.writable) ready |= MYSQL_WAIT_WRITE;
    if (event.timedOut) ready |= MYSQL_WAIT_TIMEOUT;
    status = resume(ready);
  }
}

// Reads what is left of a statement's results, so the connection is free for the next one.
QCoro::Task<void> drainResults(std::shared_ptr<MyConn> conn) {
  // A CALL, for one, can return several results. Any left unread would make the library refuse the
  // next statement as out of sync.
  while (mysql_more_results(conn->m)) {
    int failed = 0;
    QCoro::Task<void> next = drive(
        *conn, [&] { return mysql_next_result_start(&failed, conn->m); },
        [&](int ready) { return mysql_next_result_cont(&failed, conn->m, ready); });
    co_await std::move(next);
    // Only a positive value is an error; -1 means that there was no further result.
    if (failed > 0) throw failureOf(conn->m);
    MYSQL_RES* extra = nullptr;
    QCoro::Task<void> storing = drive(
        *conn, [&] { return mysql_store_result_start(&extra, conn->m); },
        [&](int ready) { return mysql_store_result_cont(&extra, conn->m, ready); });
    co_await std::move(storing);
    // extra stays null for a result that carries only a status and no rows.
    if (extra) mysql_free_result(extra);
  }
}

// One statement as plain text.
QCoro::Task<DbResult> execText(std::shared_ptr<MyConn> conn, QString statement) {
  // Measured from here, after the caller got its turn, so elapsed leaves out the time spent
  // queuing behind other statements.
  const auto started = SteadyClock::now();
  // Kept in the frame, because the library reads these bytes through a bare pointer over several
  // waits.
  const QByteArray sql = statement.toUtf8();
  int failed = 0;
  QCoro::Task<void> sending = drive(
      *conn,
      [&] { return mysql_real_query_start(&failed, conn->m, sql.constData(), static_cast<unsigned long>(sql.size())); },
      [&](int ready) { return mysql_real_query_cont(&failed, conn->m, ready); });
  co_await std::move(sending);
  if (failed) throw failureOf(conn->m);
  DbResult out;
  // No fields means a statement without a result set, such as an UPDATE. Asking first is what
  // makes a null result below a sure sign of failure.
  if (mysql_field_count(conn->m) == 0) {
    out.affectedRows = static_cast<qint64>(mysql_affected_rows(conn->m));
  } else {
    MYSQL_RES* stored = nullptr;
    QCoro::Task<void> storing = drive(
        *conn, [&] { return mysql_store_result_start(&stored, conn->m); },
        [&](int ready) { return mysql_store_result_cont(&stored, conn->m, ready); });
    co_await std::move(storing);
    if (!stored) throw failureOf(conn->m);
    const unsigned fields = mysql_num_fields(stored);
    const MYSQL_FIELD* info = mysql_fetch_fields(stored);
    for (unsigned i = 0; i < fields; ++i) {
      out.columns << QString::fromUtf8(info[i].name, static_cast<qsizetype>(info[i].name_length));
      out.kinds << DbValueKind::text;
    }
    // MyCells owns the stored result from here and cuts its link to the connection, so reading the
    // remaining results does not disturb it.
    out.cells = std::make_shared<MyCells>(stored);
    out.affectedRows = out.rowCount();
  }
  QCoro::Task<void> draining = drainResults(conn);
  co_await std::move(draining);
  out.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - started);
  co_return out;
}

// One prepared statement with its values bound by position; result cells as text.
QCoro::Task<DbResult> execPrepared(std::shared_ptr<MyConn> conn, QString statement, DbParams params) {
  const auto started = SteadyClock::now();
  const QByteArray sql = statement.toUtf8();
  MYSQL_STMT* stmt = mysql_stmt_init(conn->m);
  if (!stmt) throw failureOf(conn->m);
  // Failures are kept here and not thrown at once, so that the statement handle is closed at the
  // end on this path too.
  std::optional<DbException> failure;
  DbResult out;
  int failed = 0;
  QCoro::Task<void> preparing = drive(
      *conn,
      [&] { return mysql_stmt_prepare_start(&failed, stmt, sql.constData(), static_cast<unsigned long>(sql.size())); },
      [&](int ready) { return mysql_stmt_prepare_cont(&failed, stmt, ready); });
  co_await std::move(preparing);  // a close ends here by throwing; the handle goes with the connection
  if (failed) failure = failureOf(stmt);

  // The binds point into lengths, nulls and params, and the library reads through those pointers
  // when it executes. The vectors therefore get their full size now and must not grow or move
  // before that.
  std::vector<MYSQL_BIND> binds(params.size());
  std::vector<unsigned long> lengths(params.size());
  std::vector<my_bool> nulls(params.size());
  if (!failure) {
    for (size_t i = 0; i < params.size(); ++i) {
      MYSQL_BIND& b = binds[i];
      b = MYSQL_BIND{};
      // Each value is sent as text and the server converts it to the column's type.
      b.buffer_type = MYSQL_TYPE_STRING;
      // A missing value is SQL NULL. For the parameters "42" and none, nulls becomes 0, 1 and
      // lengths 2, 0.
      nulls[i] = !params[i];
      lengths[i] = params[i] ? static_cast<unsigned long>(params[i]->size()) : 0;
      b.buffer = params[i] ? const_cast<char*>(params[i]->constData()) : nullptr;
      b.buffer_length = lengths[i];
      b.length = &lengths[i];
      b.is_null = &nulls[i];
    }
    // A statement without parameters has nothing to bind, so the call is left out.
    if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data())) failure = failureOf(stmt);
  }
  if (!failure) {
    QCoro::Task<void> executing = drive(
        *conn, [&] { return mysql_stmt_execute_start(&failed, stmt); },
        [&](int ready) { return mysql_stmt_execute_cont(&failed, stmt, ready); });
    co_await std::move(executing);
    if (failed) failure = failureOf(stmt);
  }
  // Only a statement that returns columns has rows to store.
  if (!failure && mysql_stmt_field_count(stmt) > 0) {
    // Must be set before the rows are stored: the library works out each column's longest value
    // while storing, and the buffers below are sized by it.
    my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    QCoro::Task<void> storing = drive(
        *conn, [&] { return mysql_stmt_store_result_start(&failed, stmt); },
        [&](int ready) { return mysql_stmt_store_result_cont(&failed, stmt, ready); });
    co_await std::move(storing);
    if (failed) failure = failureOf(stmt);
    if (!failure) {
      MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
      const unsigned fields = meta ? mysql_num_fields(meta) : 0;
      const MYSQL_FIELD* info = meta ? mysql_fetch_fields(meta) : nullptr;
      std::vector<QByteArray> buffers(fields);
      std::vector<MYSQL_BIND> results(fields);
      std::vector<unsigned long> sizes(fields);
      std::vector<my_bool> isNull(fields);
      for (unsigned i = 0; i < fields; ++i) {
        out.columns << QString::fromUtf8(info[i].name, static_cast<qsizetype>(info[i].name_length));
        out.kinds << DbValueKind::text;
        // Room for the longest value, at least 64 bytes, plus one: a longest value of 10 gives 65
        // bytes, one of 200 gives 201. The size is set before data() is taken, because a later
        // resize could move the buffer.
        buffers[i].resize(static_cast<qsizetype>(std::max<unsigned long>(info[i].max_length, 64)) + 1);
        results[i] = MYSQL_BIND{};
        results[i].buffer_type = MYSQL_TYPE_STRING;
        results[i].buffer = buffers[i].data();
        results[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
        results[i].length = &sizes[i];
        results[i].is_null = &isNull[i];
      }
      // The names are copied and the buffers sized, so info is not needed after this.
      if (meta) mysql_free_result(meta);
      std::vector<DbOwnedCells::Row> rows;
      if (fields > 0 && !mysql_stmt_bind_result(stmt, results.data())) {
        // Stored: fetching reads memory only.
        while (true) {
          const int fetched = mysql_stmt_fetch(stmt);
          if (fetched == MYSQL_NO_DATA || fetched == 1) break;
          DbOwnedCells::Row row(fields);
          for (unsigned i = 0; i < fields; ++i) {
            // A NULL leaves the cell unset. sizes holds the value's full length, which can exceed
            // the buffer, so the copy stops at the buffer's end: a size of 80 in a buffer of 65
            // copies 65 bytes.
            if (!isNull[i])
              row[i] = QByteArray(buffers[i].constData(),
                                  static_cast<qsizetype>(std::min<unsigned long>(sizes[i], results[i].buffer_length)));
          }
          rows.push_back(std::move(row));
        }
      }
      out.cells = std::make_shared<DbOwnedCells>(std::move(rows));
    }
  }
  // Read while the statement still exists; the close below frees it.
  if (!failure) out.affectedRows = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
  my_bool closeFailed = 0;
  // Runs after a failure too, so the server does not keep the prepared statement for as long as
  // the connection lives.
  QCoro::Task<void> closing = drive(
      *conn, [&] { return mysql_stmt_close_start(&closeFailed, stmt); },
      [&](int ready) { return mysql_stmt_close_cont(&closeFailed, stmt, ready); });
  co_await std::move(closing);
  if (failure) throw *failure;
  out.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - started);
  co_return out;
}

QCoro::Task<DbResult> run(std::shared_ptr<MyConn> conn, QString statement,
                          std::optional<DbParams> params = std::nullopt) {
  // The turn is taken here and not in execText or execPrepared, which expect the caller to hold
  // it. That lets changeRow run several statements under one turn; calling run() from inside a
  // turn would wait for itself.
  QCoro::Task<std::unique_ptr<DbTurn>> taking = takeDbTurn(conn, conn->line);
  const auto turn = co_await std::move(taking);
  // An empty list still goes the prepared way; only a missing one means plain text.
  if (params) {
    QCoro::Task<DbResult> running = execPrepared(conn, std::move(statement), std::move(*params));
    co_return co_await std::move(running);
  }
  QCoro::Task<DbResult> running = execText(conn, std::move(statement));
  co_return co_await std::move(running);
}

// Does not take a turn: changeRow holds it around the whole transaction.
QCoro::Task<qint64> affectedBy(std::shared_ptr<MyConn> conn, QString statement, DbParams params) {
  QCoro::Task<DbResult> changing = execPrepared(std::move(conn), std::move(statement), std::move(params));
  co_return (co_await std::move(changing)).affectedRows;
}

QCoro::Task<void> execPlain(std::shared_ptr<MyConn> conn, QString statement) {
  QCoro::Task<DbResult> running = execText(std::move(conn), std::move(statement));
  co_await std::move(running);
}

// A change inside a transaction, kept only when it reached exactly one row.
QCoro::Task<qint64> changeRow(std::shared_ptr<MyConn> conn, QString statement, DbParams params) {
  // One turn covers the transaction from start to end, so no other statement on this connection
  // can slip into it.
  QCoro::Task<std::unique_ptr<DbTurn>> taking = takeDbTurn(conn, conn->line);
  const auto turn = co_await std::move(taking);
  // The lambdas hold copies of the connection, the text and the values, so they do not depend on
  // this function's arguments.
  QCoro::Task<qint64> changing = changeOneRow(
      QStringLiteral("START TRANSACTION"), [conn, statement, params] { return affectedBy(conn, statement, params); },
      [conn](QString text) { return execPlain(conn, std::move(text)); });
  co_return co_await std::move(changing);
}

// Adds the key's values to params in the order of its marks. The key id = 7, lang = en gives "
// WHERE `id` = ? AND `lang` = ?" and appends "7" and "en", so values for earlier marks must
// already be in params.
QString whereKey(const MySqlDbClient& client, const DbRowKey& key, DbParams& params) {
  // Without a key there is no condition that could pick out the row.
  if (key.empty()) throw DbException(kDbClient, QStringLiteral("the row has no key"));
  QStringList parts;
  for (const DbKeyPart& part : key) {
    parts << client.quote(part.column) + QStringLiteral(" = ?");
    params.emplace_back(part.value.toUtf8());
  }
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Text for a single-quoted literal, escaped by the library for the connection's character set
// and SQL mode (it doubles quotes instead of using backslashes under NO_BACKSLASH_ESCAPES).
QString literal(MYSQL* m, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // The worst case doubles each byte, and the library adds a NUL. For it's, 4 bytes, the buffer
  // has 9; with backslash escapes 5 are written and the result is 'it\'s'.
  QByteArray escaped(bytes.size() * 2 + 1, Qt::Uninitialized);
  const unsigned long written =
      mysql_real_escape_string(m, escaped.data(), bytes.constData(), static_cast<unsigned long>(bytes.size()));
  // The library reports failure as the largest unsigned value, which must not be used as a length.
  if (written == static_cast<unsigned long>(-1))
    throw DbException(kDbClient, QStringLiteral("the text cannot be escaped"));
  return '\'' + QString::fromUtf8(escaped.constData(), static_cast<qsizetype>(written)) + '\'';
}

}  // namespace

MySqlDbClient::MySqlDbClient(Clock& clock) : clock_(clock) {}

MySqlDbClient::~MySqlDbClient() {
  // Statements still waiting end as closed. They share the Conn, so it is freed when the last of
  // them lets go.
  if (conn_) conn_->line.shut();
}

// Returns a shared copy, so an operation keeps its connection even when close() empties conn_
// while it runs.
std::shared_ptr<MyConn> MySqlDbClient::take() const {
  if (!conn_) throw DbException(kDbClosed);
  return conn_;
}

QString MySqlDbClient::quote(const QString& identifier) const { return quoteDbIdentifier(identifier, '`'); }

QString MySqlDbClient::tableRef(const QString& database, const QString& table) const {
  // The database shop and the table orders give `shop`.`orders`. Both parts are quoted on their
  // own, so a dot inside a name stays part of that name.
  return quote(database) + '.' + quote(table);
}

QCoro::Task<void> MySqlDbClient::open(DbOpenParams params) {
  if (conn_) throw DbException(kDbClient, QStringLiteral("already open"));
  // The library looks names up blocking. Without TLS it is given the address; with TLS it needs
  // the name to check the certificate against, so only an address is looked up here.
  QString host = params.host;
  if (!params.tls) {
    QCoro::Task<QString> looking = lookUpDbHost(params.host);
    host = co_await std::move(looking);
  }
  // Stays local until the connection is fully made. A throw on the way drops it, which frees the
  // handle and leaves conn_ empty, so open() can be called again.
  auto conn = std::make_shared<MyConn>(clock_);
  conn->m = mysql_init(nullptr);
  if (!conn->m) throw DbException(kDbClient, QStringLiteral("out of memory"));
  // Has to be set before the first start call; the non-blocking functions depend on it.
  mysql_options(conn->m, MYSQL_OPT_NONBLOCK, nullptr);
  unsigned int protocol = MYSQL_PROTOCOL_TCP;  // "localhost" must not mean the local socket
  mysql_options(conn->m, MYSQL_OPT_PROTOCOL, &protocol);
  // Statements and values are sent as UTF-8 and cells are read as UTF-8, so the connection must
  // use it as well. In MySQL, utf8mb4 is the set that also holds four-byte characters.
  mysql_options(conn->m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  mysql_options(conn->m, MYSQL_INIT_COMMAND, "SET NAMES utf8mb4 COLLATE utf8mb4_general_ci");
  const QByteArray ca = params.caBundlePath.toUtf8();
  if (params.tls) {
    my_bool on = 1;
    // Through a tunnel the library sees only 127.0.0.1: it checks the chain, not the name.
    my_bool verifyName = params.tunnelled ? 0 : 1;
    mysql_options(conn->m, MYSQL_OPT_SSL_CA, ca.constData());
    mysql_options(conn->m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verifyName);
    mysql_options(conn->m, MYSQL_OPT_SSL_ENFORCE, &on);
  }
  // Named variables and not temporaries: the lambda below passes bare pointers, and connecting
  // goes on over several waits.
  const QByteArray hostBytes = host.toUtf8(), user = params.user.toUtf8(), password = params.password.toUtf8(),
                   database = params.database.toUtf8();
  MYSQL* connected = nullptr;
  // Fixed once for the whole handshake. If the first steps use 10 of the 15 seconds, the remaining
  // ones have 5.
  const QDateTime deadline = clock_.now().addMSecs(DbLine::kWaitLimit.count());
  QCoro::Task<void> connecting = drive(
      *conn,
      [&] {
        // CLIENT_FOUND_ROWS makes an UPDATE count the rows it matched, not those it altered.
        // Writing the value a cell already has then counts as 1, and changeRow keeps a change only
        // when the count is one.
        return mysql_real_connect_start(&connected, conn->m, hostBytes.constData(), user.constData(),
                                        password.constData(), database.constData(), static_cast<unsigned>(params.port),
                                        nullptr, CLIENT_FOUND_ROWS);
      },
      [&](int ready) { return mysql_real_connect_cont(&connected, conn->m, ready); }, deadline);
  co_await std::move(connecting);
  if (!connected) throw failureOf(conn->m);
  // The library goes on in plain text when the server offers no TLS, whatever was asked.
  if (params.tls && !mysql_get_ssl_cipher(conn->m)) {
    throw DbException(kDbNetwork, QStringLiteral("the server does not offer TLS"));
  }
  // Only now do other operations see the connection. The parameters are kept because cancel()
  // opens a second connection with them.
  conn_ = std::move(conn);
  params_ = std::move(params);
}

QCoro::Task<void> MySqlDbClient::close() {
  // Emptied before the first wait: new operations fail as closed from here on, and a second close
  // returns at once.
  auto conn = std::exchange(conn_, nullptr);
  if (!conn) co_return;
  // Asked before shut(), since a statement that is woken gives up its turn and the line would then
  // look idle.
  const bool midStatement = conn->line.isBusy();
  conn->line.shut();
  // Taken out of conn so that its destructor, run when the last statement lets go, does not free
  // the handle a second time.
  MYSQL* m = std::exchange(conn->m, nullptr);
  // A statement cut off mid-way leaves the library inside its own call: end the socket first so
  // that what the goodbye tries fails at once instead of waiting on a busy server.
  if (midStatement) ::shutdown(mysql_get_socket(m), SHUT_RDWR);
  // The goodbye is one small packet on a non-blocking socket: sent or not, the handle is freed.
  auto closing = std::make_shared<MyConn>(clock_);
  // The old line is shut and would end each wait at once, so the goodbye gets a Conn with a line
  // of its own.
  closing->m = m;
  try {
    QCoro::Task<void> ending = drive(
        *closing, [&] { return mysql_close_start(closing->m); },
        [&](int ready) { return mysql_close_cont(closing->m, ready); });
    co_await std::move(ending);
  } catch (const DbException&) {
  }
  closing->m = nullptr;  // mysql_close_cont freed it
}

QCoro::Task<QStringList> MySqlDbClient::databases() {
  QCoro::Task<DbResult> running = run(take(), QStringLiteral("SHOW DATABASES"));
  const DbResult result = co_await std::move(running);
  QStringList names;
  for (int r = 0; r < result.rowCount(); ++r) names << result.text(r, 0).value_or(QString());
  co_return names;
}

QCoro::Task<std::vector<DbTable>> MySqlDbClient::tables(QString database) {
  // The database name is compared as a bound value here, not written as an identifier, so it is
  // not quoted.
  QCoro::Task<DbResult> running =
      run(take(),
          QStringLiteral("SELECT TABLE_NAME, TABLE_ROWS, ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                         "ORDER BY TABLE_NAME"),
          DbParams{database.toUtf8()});
  const DbResult result = co_await std::move(running);
  std::vector<DbTable> tables;
  // TABLE_ROWS is NULL for a view, which is why the row count is optional.
  for (int r = 0; r < result.rowCount(); ++r)
    tables.push_back({result.text(r, 0).value_or(QString()), dbWholeNumber(result.text(r, 1))});
  co_return tables;
}

QCoro::Task<std::vector<DbColumnInfo>> MySqlDbClient::columns(QString database, QString table) {
  QCoro::Task<DbResult> running = run(
      take(),
      QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, COLUMN_DEFAULT, EXTRA FROM "
                     "information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
      DbParams{database.toUtf8(), table.toUtf8()});
  const DbResult result = co_await std::move(running);
  std::vector<DbColumnInfo> columns;
  for (int r = 0; r < result.rowCount(); ++r) {
    // defaultValue stays optional, so a NULL default and an empty string remain apart; the other
    // fields turn NULL into empty text.
    columns.push_back({.name = result.text(r, 0).value_or(QString()),
                       .type = result.text(r, 1).value_or(QString()),
                       .nullable = result.text(r, 2) == QStringLiteral("YES"),
                       .key = result.text(r, 3).value_or(QString()),
                       .defaultValue = result.text(r, 4),
                       .extra = result.text(r, 5).value_or(QString())});
  }
  co_return columns;
}

QCoro::Task<DbResult> MySqlDbClient::page(QString database, QString table, std::optional<QString> sortColumn,
                                          bool ascending, int limit, qint64 offset, std::optional<QString> filter) {
  // The sort column is a bare name and is quoted here, while the filter is SQL and goes in as it
  // stands. With no values to bind, the statement runs as plain text.
  const std::optional<QString> sort = sortColumn ? std::optional<QString>(quote(*sortColumn)) : std::nullopt;
  QCoro::Task<DbResult> running =
      run(take(), dbPageStatement(tableRef(database, table), sort, ascending, limit, offset, filter));
  co_return co_await std::move(running);
}

QCoro::Task<DbResult> MySqlDbClient::query(QString statement) {
  QCoro::Task<DbResult> running = run(take(), std::move(statement));
  co_return co_await std::move(running);
}

QCoro::Task<qint64> MySqlDbClient::insertRow(QString database, QString table, std::vector<DbColumnValue> values) {
  QStringList names, marks;
  DbParams params;
  // One loop fills the three lists, so names, marks and values stay in step. For a = "1" and b =
  // NULL the text ends in (`a`, `b`) VALUES (?, ?) and the second value is bound as none. With no
  // values it ends in () VALUES (), which MySQL takes as a row of defaults.
  for (const DbColumnValue& v : values) {
    names << quote(v.column);
    marks << QStringLiteral("?");
    params.push_back(v.value ? std::optional<QByteArray>(v.value->toUtf8()) : std::nullopt);
  }
  const QString statement = QStringLiteral("INSERT INTO ") + tableRef(database, table) + QStringLiteral(" (") +
                            names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                            marks.join(QStringLiteral(", ")) + ')';
  QCoro::Task<DbResult> running = run(take(), statement, std::move(params));
  co_return (co_await std::move(running)).affectedRows;
}

QCoro::Task<qint64> MySqlDbClient::updateCell(QString database, QString table, QString column, DbRowKey key,
                                              std::optional<QString> value) {
  // The new value goes in first because its mark stands in SET, ahead of those that whereKey adds.
  // Setting a cell to "x" in the row with id 7 binds "x", then "7".
  DbParams params{value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt};
  const QString statement = QStringLiteral("UPDATE ") + tableRef(database, table) + QStringLiteral(" SET ") +
                            quote(column) + QStringLiteral(" = ?") + whereKey(*this, key, params);
  QCoro::Task<qint64> changing = changeRow(take(), statement, std::move(params));
  co_return co_await std::move(changing);
}

QCoro::Task<qint64> MySqlDbClient::deleteRow(QString database, QString table, DbRowKey key) {
  DbParams params;
  // whereKey fills params while the text is being built, so params may be moved only after this
  // statement.
  const QString statement = QStringLiteral("DELETE FROM ") + tableRef(database, table) + whereKey(*this, key, params);
  QCoro::Task<qint64> changing = changeRow(take(), statement, std::move(params));
  co_return co_await std::move(changing);
}

QCoro::Task<std::vector<DbUser>> MySqlDbClient::users() {
  QCoro::Task<DbResult> running =
      run(take(), QStringLiteral("SELECT User, Host, Super_priv FROM mysql.user ORDER BY User, Host"));
  const DbResult result = co_await std::move(running);
  std::vector<DbUser> users;
  for (int r = 0; r < result.rowCount(); ++r) {
    // A NULL in Super_priv compares unequal to Y and counts as no superuser.
    users.push_back({result.text(r, 0).value_or(QString()), result.text(r, 1).value_or(QString()),
                     result.text(r, 2) == QStringLiteral("Y")});
  }
  co_return users;
}

QCoro::Task<void> MySqlDbClient::createUser(std::optional<QString> database, QString host, QString name,
                                            QString password) {
  // One connection serves all the steps. Taking it again for each could find a different one after
  // a close and a new open.
  auto conn = take();
  // The account is two literals joined by an at sign, such as 'app'@'%'. CREATE USER takes no
  // bound values for these parts, so they are escaped into the text.
  const QString account = literal(conn->m, name) + '@' + literal(conn->m, host);
  QCoro::Task<DbResult> creating = run(
      conn, QStringLiteral("CREATE USER ") + account + QStringLiteral(" IDENTIFIED BY ") + literal(conn->m, password));
  co_await std::move(creating);
  // Without a database the user is created with no privileges granted here.
  if (database && !database->isEmpty()) {
    QCoro::Task<DbResult> granting =
        run(conn, QStringLiteral("GRANT ALL PRIVILEGES ON ") + quote(*database) + QStringLiteral(".* TO ") + account);
    co_await std::move(granting);
  }
  QCoro::Task<DbResult> flushing = run(conn, QStringLiteral("FLUSH PRIVILEGES"));
  co_await std::move(flushing);
}

QCoro::Task<void> MySqlDbClient::dropUser(std::optional<QString> host, QString name) {
  auto conn = take();
  // An account without a host is taken as '%', the host MySQL itself assumes when none is written.
  QCoro::Task<DbResult> running = run(conn, QStringLiteral("DROP USER ") + literal(conn->m, name) + '@' +
                                                literal(conn->m, host.value_or(QStringLiteral("%"))));
  co_await std::move(running);
}

QCoro::Task<void> MySqlDbClient::cancel() {
  const auto conn = take();
  // With no statement running there is nothing to stop, and a second connection would be opened
  // for nothing.
  if (!conn->line.isBusy()) co_return;
  // The library has known this number since the handshake, so reading it does not disturb the
  // running statement.
  const unsigned long thread = mysql_thread_id(conn->m);
  // The first connection is taken up by the statement to be stopped, so the request has to travel
  // over another one.
  MySqlDbClient side(clock_);
  QCoro::Task<void> opening = side.open(params_);
  co_await std::move(opening);
  // A coroutine cannot await inside a catch block, so the failure is kept, the side connection
  // closed, and the failure thrown again afterwards.
  std::exception_ptr failure;
  try {
    // For thread 42 this sends KILL QUERY 42, which ends the statement but leaves its connection
    // open.
    QCoro::Task<DbResult> asking = run(side.take(), QStringLiteral("KILL QUERY ") + QString::number(thread));
    co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  QCoro::Task<void> closing = side.close();
  co_await std::move(closing);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quorindal
