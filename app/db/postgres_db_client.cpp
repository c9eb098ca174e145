/*
 * Talks to PostgreSQL through libpq's non-blocking calls: the coroutines wait for the socket and
 * hand the thread back meanwhile. A client must be opened first; open looks the host up, drives
 * the handshake to its end and only then stores the connection. The statement methods build their
 * SQL, get the shared connection from take, and go through run or changeRow, which hold the
 * connection's turn while exec sends the statement and reads all its results. Values travel as
 * numbered parameters, while identifiers are quoted into the text. Failures come out as
 * DbException, with the server's SQLSTATE in front where there is one.
 */
#include "db/postgres_db_client.h"

#include "db/db_client_common.h"
#include "db/db_exception.h"
#include "db/db_host_lookup.h"
#include "db/db_line.h"
#include "db/db_sql_text.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <chrono>
#include <cstring>

namespace quorindal {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The cells of a PGresult, read where libpq keeps them.
class PgCells final : public DbResultCells {
 public:
  // Takes ownership of the result, so the caller must not clear it afterwards. Views returned by
  // cell point into libpq's memory and hold only as long as this object lives.
  explicit PgCells(PGresult* result) : result_(result) {}
  ~PgCells() override { PQclear(result_); }
  // A copy would clear the same PGresult twice.
  PgCells(const PgCells&) = delete;
  PgCells& operator=(const PgCells&) = delete;
  int rowCount() const override { return PQntuples(result_); }
  std::optional<QByteArrayView> cell(int row, int column) const override {
    // A position outside the result reads like SQL NULL, as no value. An empty string is
    // different: it comes back as a view of length 0.
    if (row < 0 || row >= PQntuples(result_) || column < 0 || column >= PQnfields(result_)) return std::nullopt;
    if (PQgetisnull(result_, row, column)) return std::nullopt;
    return QByteArrayView(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
  }

 private:
  PGresult* result_;
};

// Maps the type OIDs of built-in PostgreSQL types, which are the same on every server, to the kind
// reported for a column. Types made by users or extensions get their OIDs per database, so they
// land in the text default.
DbValueKind kindOfType(Oid type) {
  switch (type) {
    case 16:
      return DbValueKind::boolean;
    case 20:
    case 21:
    case 23:
    case 26:
      return DbValueKind::integer;
    case 700:
    case 701:
      return DbValueKind::real;
    case 1082:
      return DbValueKind::date;
    case 1114:
      return DbValueKind::dateTime;
    case 1184:
      return DbValueKind::dateTimeWithZone;
    default:
      return DbValueKind::text;  // numeric among them: its digits are kept exactly
  }
}

QString trimmedMessage(const char* text) { return QString::fromUtf8(text).trimmed(); }

// A failure libpq reported on the connection (verbose: "FATAL:  28P01: password …").
DbException connectionFailure(PGconn* pg) {
  // The five-character SQLSTATE tells a server's refusal from a broken link. "FATAL:  28P01:
  // password authentication failed" becomes a kDbServer error reading "28P01: password
  // authentication failed"; the match stops at the line end, so detail lines are dropped. Text
  // without such a line, for example a refused TCP connection, is reported whole as kDbNetwork.
  const QString text = trimmedMessage(PQerrorMessage(pg));
  static const QRegularExpression serverLine(QStringLiteral("(?:FATAL|ERROR|PANIC):\\s+([0-9A-Z]{5}):\\s+([^\\n]*)"));
  const auto match = serverLine.match(text);
  if (match.hasMatch())
    return DbException(kDbServer, match.captured(1) + QStringLiteral(": ") + match.captured(2).trimmed());
  return DbException(kDbNetwork, text.isEmpty() ? QStringLiteral("connection failed") : text);
}

// Prefers the result's own fields, which do not depend on the verbosity setting. A result that
// libpq made up itself, as when the connection drops in mid-statement, has no SQLSTATE, so the
// connection's message is used instead.
DbException resultFailure(PGconn* pg, const PGresult* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  if (state && primary)
    return DbException(kDbServer, QString::fromLatin1(state) + QStringLiteral(": ") + QString::fromUtf8(primary));
  return connectionFailure(pg);
}

}  // namespace

// Held by shared_ptr, both by the client and by the coroutines working on it, so that a running
// statement still has its connection object when the client is closed or destroyed. pg is null
// before the connection starts and again after close.
struct PostgresDbClient::Conn {
  explicit Conn(Clock& clock) : line(clock) {}
  ~Conn() {
    if (pg) PQfinish(pg);
  }
  PGconn* pg = nullptr;
  DbLine line;
};

namespace {

using PgConn = PostgresDbClient::Conn;

// Gives no time limit, unlike the wait in open, so a slow statement may take its time. A line shut
// by close or by the client's destructor ends the wait with kDbClosed.
QCoro::Task<void> waitFor(PgConn& conn, bool read, bool write) {
  const DbLine::Event event = co_await conn.line.waitSocket(PQsocket(conn.pg), read, write, std::nullopt);
  if (event.closed) throw DbException(kDbClosed);
}

// Sends one statement (extended protocol: one statement per call) and reads its result.
QCoro::Task<DbResult> exec(std::shared_ptr<PgConn> conn, QString statement, DbParams params) {
  // Callers take the turn before exec starts, so the elapsed time covers sending and reading but
  // not the wait behind other statements.
  const auto started = SteadyClock::now();
  const QByteArray sql = statement.toUtf8();
  std::vector<const char*> values;
  values.reserve(params.size());
  // A null pointer is how libpq is told SQL NULL. An empty QByteArray still gives a non-null
  // pointer, so an empty string stays an empty string. The pointers reach into params, which the
  // coroutine frame keeps alive.
  for (const auto& p : params) values.push_back(p ? p->constData() : nullptr);
  // No parameter types are given, so the server infers them from the context: the text "42" bound
  // against an integer column is read as an integer. The final 0 asks for results as text, which
  // is the form the cells are later read in.
  if (!PQsendQueryParams(conn->pg, sql.constData(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                         nullptr, 0)) {
    throw connectionFailure(conn->pg);
  }
  // On a non-blocking socket a large statement may leave in several pieces; PQflush returns 1
  // while some of it is still queued. Waiting for reading as well and consuming input matters
  // here: a server blocked on sending its own output would stop reading, and both sides would wait
  // for each other.
  while (true) {
    const int flushed = PQflush(conn->pg);
    if (flushed < 0) throw connectionFailure(conn->pg);
    if (flushed == 0) break;
    QCoro::Task<void> waiting = waitFor(*conn, true, true);
    co_await std::move(waiting);
    if (!PQconsumeInput(conn->pg)) throw connectionFailure(conn->pg);
  }
  PGresult* last = nullptr;
  // An error is kept and thrown after the loop, because libpq accepts the next statement only once
  // PQgetResult has returned null. Throwing at once would leave the connection unusable for
  // whoever gets the next turn.
  std::optional<DbException> failure;
  while (true) {
    // PQgetResult blocks the thread while the answer is incomplete, so it is called only when
    // PQisBusy says it will not.
    while (PQisBusy(conn->pg)) {
      QCoro::Task<void> waiting = waitFor(*conn, true, false);
      co_await std::move(waiting);
      if (!PQconsumeInput(conn->pg)) {
        if (last) PQclear(last);
        throw connectionFailure(conn->pg);
      }
    }
    PGresult* result = PQgetResult(conn->pg);
    if (!result) break;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
      // The first failure is the one reported. Its texts are copied into the exception before
      // PQclear frees them.
      if (!failure) failure = resultFailure(conn->pg, result);
      PQclear(result);
      continue;
    }
    // With several results the last one counts, and the one before it is freed here.
    if (last) PQclear(last);
    last = result;
  }
  if (failure) {
    if (last) PQclear(last);
    throw *failure;
  }
  DbResult out;
  if (last) {
    const int fields = PQnfields(last);
    for (int i = 0; i < fields; ++i) {
      out.columns << QString::fromUtf8(PQfname(last, i));
      out.kinds << kindOfType(PQftype(last, i));
    }
    // PQcmdTuples gives the count as text: "3" after an UPDATE of three rows, and an empty string
    // for statements such as BEGIN, which toLongLong turns into 0. After a SELECT it is the number
    // of rows returned.
    out.affectedRows = QByteArray(PQcmdTuples(last)).toLongLong();
    // From here the PgCells owns the PGresult, and copies of the DbResult can share it without
    // copying the cells.
    out.cells = std::make_shared<PgCells>(last);
  }
  out.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - started);
  co_return out;
}

// One statement on its own turn.
QCoro::Task<DbResult> run(std::shared_ptr<PgConn> conn, QString statement, DbParams params = {}) {
  // A libpq connection handles one statement at a time, so the turn has to be held until exec has
  // drained the results. It lives in this coroutine's frame and is given up when the coroutine
  // ends, also by an exception.
  QCoro::Task<std::unique_ptr<DbTurn>> taking = takeDbTurn(conn, conn->line);
  const auto turn = co_await std::move(taking);
  QCoro::Task<DbResult> running = exec(conn, std::move(statement), std::move(params));
  co_return co_await std::move(running);
}

// Takes no turn of its own, since changeRow already holds it for the whole transaction. Going
// through run here would wait for a turn that its own caller has.
QCoro::Task<qint64> affectedBy(std::shared_ptr<PgConn> conn, QString statement, DbParams params) {
  QCoro::Task<DbResult> changing = exec(std::move(conn), std::move(statement), std::move(params));
  co_return (co_await std::move(changing)).affectedRows;
}

// The same for the transaction's control statements, whose results are dropped; a failure still
// throws.
QCoro::Task<void> execText(std::shared_ptr<PgConn> conn, QString statement) {
  QCoro::Task<DbResult> running = exec(std::move(conn), std::move(statement), {});
  co_await std::move(running);
}

// A change inside a transaction, kept only when it reached exactly one row.
QCoro::Task<qint64> changeRow(std::shared_ptr<PgConn> conn, QString statement, DbParams params) {
  // One turn spans BEGIN, the change and the statement that ends the transaction. With a turn for
  // each, another statement on this connection could slip in between and be kept or undone along
  // with the change.
  QCoro::Task<std::unique_ptr<DbTurn>> taking = takeDbTurn(conn, conn->line);
  const auto turn = co_await std::move(taking);
  QCoro::Task<qint64> changing = changeOneRow(
      QStringLiteral("BEGIN"), [conn, statement, params] { return affectedBy(conn, statement, params); },
      [conn](QString text) { return execText(conn, std::move(text)); });
  co_return co_await std::move(changing);
}

// Appends the key values to params and numbers the placeholders by its new size, so numbering
// continues after whatever is already bound. With one value in params and a key of id and lang,
// the text is WHERE "id" = $2 AND "lang" = $3; with params empty it starts at $1.
QString whereKey(const PostgresDbClient& client, const DbRowKey& key, DbParams& params) {
  // Without a key there would be no condition, and the statement would address the whole table.
  if (key.empty()) throw DbException(kDbClient, QStringLiteral("the row has no key"));
  QStringList parts;
  for (const DbKeyPart& part : key) {
    params.emplace_back(part.value.toUtf8());
    parts << client.quote(part.column) + QStringLiteral(" = $") + QString::number(params.size());
  }
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

}  // namespace

PostgresDbClient::PostgresDbClient(Clock& clock) : clock_(clock) {}

PostgresDbClient::~PostgresDbClient() {
  // Wakes statements that are still waiting, which then end as closed. The PGconn itself is freed
  // with the last shared reference to the Conn.
  if (conn_) conn_->line.shut();
}

// Hands out a shared reference, so a statement keeps the connection it began with even if conn_ is
// reset meanwhile.
std::shared_ptr<PgConn> PostgresDbClient::take() const {
  if (!conn_) throw DbException(kDbClosed);
  return conn_;
}

// Names cannot be sent as parameters, so each one placed in a statement here has to pass through
// this.
QString PostgresDbClient::quote(const QString& identifier) const { return quoteDbIdentifier(identifier, '"'); }

// The schema is fixed to public, in line with tables and columns, which look in that schema alone.
QString PostgresDbClient::tableRef(const QString& table) const { return QStringLiteral("\"public\".") + quote(table); }

QCoro::Task<void> PostgresDbClient::open(DbOpenParams params) {
  // conn_ is set only at the end of open, so a failed attempt leaves the client closed and another
  // open may follow.
  if (conn_) throw DbException(kDbClient, QStringLiteral("already open"));
  const QString database = params.database.isEmpty() ? QStringLiteral("postgres") : params.database;
  // The lookup is done beforehand because libpq's own name resolution would block the thread.
  // libpq then connects to hostaddr and uses host for the certificate check, which is why the
  // settings carry both.
  QCoro::Task<QString> looking = lookUpDbHost(params.host);
  const QString address = co_await std::move(looking);
  const QString serverName = params.tlsServerName.isEmpty() ? params.host : params.tlsServerName;

  // Keyword arrays: nothing the user typed is ever parsed as a connection string.
  std::vector<std::pair<QByteArray, QByteArray>> settings = {
      {"host", serverName.toUtf8()},
      {"hostaddr", address.toUtf8()},
      {"port", QByteArray::number(params.port)},
      {"dbname", database.toUtf8()},
      {"user", params.user.toUtf8()},
      {"password", params.password.toUtf8()},
      {"client_encoding", "UTF8"},
      {"application_name", "Quorindal"},
      {"sslmode", params.tls ? "verify-full" : "disable"},
      {"gssencmode", "disable"},
  };
  // With verify-full the server's certificate must chain to this bundle and match the name given
  // as host.
  if (params.tls) settings.push_back({"sslrootcert", params.caBundlePath.toUtf8()});
  // These arrays hold bare pointers into settings, which must stay unchanged until
  // PQconnectStartParams has returned.
  std::vector<const char*> keywords, values;
  for (const auto& [k, v] : settings) {
    keywords.push_back(k.constData());
    values.push_back(v.constData());
  }
  // libpq finds the end of the arrays by the null keyword.
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  auto conn = std::make_shared<PgConn>(clock_);
  // The 0 turns off the expansion of dbname: a database typed as "host=x" is taken as a name, not
  // as further settings.
  conn->pg = PQconnectStartParams(keywords.data(), values.data(), 0);
  if (!conn->pg) throw DbException(kDbClient, QStringLiteral("out of memory"));
  if (PQstatus(conn->pg) == CONNECTION_BAD) throw connectionFailure(conn->pg);
  // connectionFailure finds the SQLSTATE in the message text, and libpq writes it there only in
  // verbose mode. It has to be set before the handshake goes on, so that a refused login is
  // recognised as the server's answer.
  PQsetErrorVerbosity(conn->pg, PQERRORS_VERBOSE);
  // One deadline covers the whole handshake. If the first rounds use 4 of the 15 seconds, the next
  // wait gets 11, so a server that answers in small steps cannot stretch the limit.
  const QDateTime deadline = clock_.now().addMSecs(DbLine::kWaitLimit.count());
  // libpq asks for the first wait to be for writing, before PQconnectPoll has been called at all.
  PostgresPollingStatusType status = PGRES_POLLING_WRITING;
  while (status != PGRES_POLLING_OK) {
    if (status == PGRES_POLLING_FAILED) throw connectionFailure(conn->pg);
    const auto left = std::chrono::milliseconds(std::max<qint64>(0, clock_.now().msecsTo(deadline)));
    // The socket is asked for anew in each round, since libpq may replace it between polls.
    const DbLine::Event event = co_await conn->line.waitSocket(PQsocket(conn->pg), status == PGRES_POLLING_READING,
                                                               status == PGRES_POLLING_WRITING, left);
    if (event.closed) throw DbException(kDbClosed);
    if (event.timedOut) throw DbException(kDbNetwork, QStringLiteral("the server did not answer within 15 seconds"));
    status = PQconnectPoll(conn->pg);
  }
  // Needed by exec: on a blocking connection, sending a large statement would stop the thread, and
  // its flush loop would have nothing to wait for.
  PQsetnonblocking(conn->pg, 1);
  PQsetErrorVerbosity(conn->pg, PQERRORS_DEFAULT);
  // Stores the name actually used, "postgres" when none was given. tables compares against it and
  // cancel reconnects to it.
  database_ = database;
  conn_ = std::move(conn);
  params_ = std::move(params);
}

QCoro::Task<void> PostgresDbClient::close() {
  // The member is emptied first, so new calls fail in take from here on and a second close does
  // nothing.
  auto conn = std::exchange(conn_, nullptr);
  if (!conn) co_return;
  conn->line.shut();  // a statement still waiting ends as "closed"
  // PQfinish only sends the goodbye on the non-blocking socket and frees the connection.
  PQfinish(conn->pg);
  // Waiting statements may still share this Conn; the null keeps its destructor from finishing the
  // connection a second time.
  conn->pg = nullptr;
}

QCoro::Task<QStringList> PostgresDbClient::databases() {
  QCoro::Task<DbResult> running =
      run(take(), QStringLiteral("SELECT datname FROM pg_database WHERE datistemplate = false ORDER BY 1"));
  const DbResult result = co_await std::move(running);
  QStringList names;
  for (int r = 0; r < result.rowCount(); ++r) names << result.text(r, 0).value_or(QString());
  co_return names;
}

QCoro::Task<std::vector<DbTable>> PostgresDbClient::tables(QString database) {
  auto conn = take();
  // A PostgreSQL connection sees the tables of its own database, so another name gets an empty
  // list. take comes first, so a closed client still throws.
  if (database != database_) co_return std::vector<DbTable>{};
  // Relation kinds r and p are ordinary and partitioned tables, so views and indexes stay out.
  // reltuples is the planner's estimate, which spares counting each table but may differ from the
  // real number.
  QCoro::Task<DbResult> running =
      run(conn, QStringLiteral("SELECT c.relname, c.reltuples::bigint FROM pg_class c JOIN pg_namespace n ON n.oid = "
                               "c.relnamespace WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') ORDER BY 1"));
  const DbResult result = co_await std::move(running);
  std::vector<DbTable> tables;
  for (int r = 0; r < result.rowCount(); ++r) {
    // A table never vacuumed nor analysed has no estimate: PostgreSQL says -1.
    std::optional<qint64> rows = dbWholeNumber(result.text(r, 1));
    if (rows && *rows < 0) rows.reset();
    tables.push_back({result.text(r, 0).value_or(QString()), rows});
  }
  co_return tables;
}

QCoro::Task<std::vector<DbColumnInfo>> PostgresDbClient::columns(QString database, QString table) {
  Q_UNUSED(database);
  // The key's constraint is joined on its schema as well as its name: a same-named constraint
  // of another schema must not mark a column of this table as a key.
  static const QString statement = QStringLiteral(
      "      SELECT c.column_name, c.data_type, c.is_nullable, c.column_default,\n"
      "        CASE WHEN EXISTS (SELECT 1 FROM information_schema.table_constraints tc JOIN "
      "information_schema.key_column_usage k ON k.constraint_schema = tc.constraint_schema AND k.constraint_name = "
      "tc.constraint_name AND k.table_schema = tc.table_schema AND k.table_name = tc.table_name\n"
      "          WHERE tc.table_schema = c.table_schema AND tc.table_name = c.table_name AND tc.constraint_type = "
      "'PRIMARY KEY' AND k.column_name = c.column_name) THEN 'PRI' ELSE '' END\n"
      "      FROM information_schema.columns c WHERE c.table_schema = 'public' AND c.table_name = $1 ORDER BY "
      "c.ordinal_position");
  // The table name is compared as a value here, so it is bound as it stands; quoting it would look
  // for a name that includes the quotes.
  QCoro::Task<DbResult> running = run(take(), statement, {table.toUtf8()});
  const DbResult result = co_await std::move(running);
  std::vector<DbColumnInfo> columns;
  for (int r = 0; r < result.rowCount(); ++r) {
    // The key mark is the fifth column of the SELECT and the default the fourth, so the indexes 4
    // and 3 must follow any change to the list above. A column without a default keeps an empty
    // optional, which differs from a default of empty text.
    columns.push_back({.name = result.text(r, 0).value_or(QString()),
                       .type = result.text(r, 1).value_or(QString()),
                       .nullable = result.text(r, 2) == QStringLiteral("YES"),
                       .key = result.text(r, 4).value_or(QString()),
                       .defaultValue = result.text(r, 3),
                       .extra = QString()});
  }
  co_return columns;
}

QCoro::Task<DbResult> PostgresDbClient::page(QString database, QString table, std::optional<QString> sortColumn,
                                             bool ascending, int limit, qint64 offset, std::optional<QString> filter) {
  Q_UNUSED(database);
  // The sort column is quoted here because dbPageStatement receives it as finished SQL. The filter
  // is passed on as given, and no values are bound.
  const std::optional<QString> sort = sortColumn ? std::optional<QString>(quote(*sortColumn)) : std::nullopt;
  QCoro::Task<DbResult> running = run(take(), dbPageStatement(tableRef(table), sort, ascending, limit, offset, filter));
  co_return co_await std::move(running);
}

QCoro::Task<DbResult> PostgresDbClient::query(QString statement) {
  // The text goes out unchanged and without parameters, but still by the extended protocol:
  // "SELECT 1; SELECT 2" is refused by the server with an error and neither part runs.
  QCoro::Task<DbResult> running = run(take(), std::move(statement));
  co_return co_await std::move(running);
}

QCoro::Task<qint64> PostgresDbClient::insertRow(QString database, QString table, std::vector<DbColumnValue> values) {
  Q_UNUSED(database);
  QStringList names, marks;
  DbParams params;
  // Names and placeholders grow in step. For a = 1 and b without a value, the text is ("a", "b")
  // VALUES ($1, $2) with NULL bound as $2. A column left out of values gets its default instead.
  for (const DbColumnValue& v : values) {
    names << quote(v.column);
    params.push_back(v.value ? std::optional<QByteArray>(v.value->toUtf8()) : std::nullopt);
    marks << QStringLiteral("$") + QString::number(params.size());
  }
  // An empty column list is a syntax error in PostgreSQL, so a row without values needs the
  // DEFAULT VALUES form.
  const QString statement = values.empty()
                                ? QStringLiteral("INSERT INTO ") + tableRef(table) + QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO ") + tableRef(table) + QStringLiteral(" (") +
                                      names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                      marks.join(QStringLiteral(", ")) + ')';
  QCoro::Task<DbResult> running = run(take(), statement, std::move(params));
  co_return (co_await std::move(running)).affectedRows;
}

QCoro::Task<qint64> PostgresDbClient::updateCell(QString database, QString table, QString column, DbRowKey key,
                                                 std::optional<QString> value) {
  Q_UNUSED(database);
  // The new value must be in params before whereKey runs, because the text names it as $1 and the
  // key parts count on from $2. No value means the cell is set to NULL.
  DbParams params{value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt};
  const QString statement = QStringLiteral("UPDATE ") + tableRef(table) + QStringLiteral(" SET ") + quote(column) +
                            QStringLiteral(" = $1") + whereKey(*this, key, params);
  QCoro::Task<qint64> changing = changeRow(take(), statement, std::move(params));
  co_return co_await std::move(changing);
}

QCoro::Task<qint64> PostgresDbClient::deleteRow(QString database, QString table, DbRowKey key) {
  Q_UNUSED(database);
  // Nothing is bound ahead of the key here, so its first part becomes $1.
  DbParams params;
  const QString statement = QStringLiteral("DELETE FROM ") + tableRef(table) + whereKey(*this, key, params);
  QCoro::Task<qint64> changing = changeRow(take(), statement, std::move(params));
  co_return co_await std::move(changing);
}

QCoro::Task<std::vector<DbUser>> PostgresDbClient::users() {
  QCoro::Task<DbResult> running =
      run(take(), QStringLiteral("SELECT rolname, rolsuper FROM pg_roles WHERE rolcanlogin ORDER BY 1"));
  const DbResult result = co_await std::move(running);
  std::vector<DbUser> users;
  for (int r = 0; r < result.rowCount(); ++r) {
    // Roles belong to the whole server and have no host part, so that field stays empty. In text
    // format a boolean arrives as "t" or "f".
    users.push_back({result.text(r, 0).value_or(QString()), std::nullopt, result.text(r, 1) == QStringLiteral("t")});
  }
  co_return users;
}

QCoro::Task<void> PostgresDbClient::createUser(std::optional<QString> database, QString host, QString name,
                                               QString password) {
  Q_UNUSED(host);
  auto conn = take();
  // The server gets a verifier, never the password: a failed CREATE ROLE is written to its log.
  const QByteArray user = name.toUtf8();
  // The verifier is computed locally. Naming the algorithm matters: given null, libpq would first
  // ask the server for its setting, with a blocking query outside the turn order.
  char* verifier = PQencryptPasswordConn(conn->pg, password.toUtf8().constData(), user.constData(), "scram-sha-256");
  if (!verifier) throw DbException(kDbClient, trimmedMessage(PQerrorMessage(conn->pg)));
  // CREATE ROLE takes no bound parameters, so the verifier has to stand in the text.
  // PQescapeLiteral adds the surrounding quotes itself. Both strings are libpq's allocations and
  // go back through PQfreemem.
  char* literal = PQescapeLiteral(conn->pg, verifier, std::strlen(verifier));
  PQfreemem(verifier);
  if (!literal) throw DbException(kDbClient, trimmedMessage(PQerrorMessage(conn->pg)));
  const QString statement =
      QStringLiteral("CREATE ROLE ") + quote(name) + QStringLiteral(" LOGIN PASSWORD ") + QString::fromUtf8(literal);
  PQfreemem(literal);
  QCoro::Task<DbResult> creating = run(conn, statement);
  co_await std::move(creating);
  // The grant needs the role to exist, so it follows as a second statement with its own turn. If
  // it fails, the error reaches the caller and the role remains.
  if (database && !database->isEmpty()) {
    QCoro::Task<DbResult> granting = run(conn, QStringLiteral("GRANT ALL PRIVILEGES ON DATABASE ") + quote(*database) +
                                                   QStringLiteral(" TO ") + quote(name));
    co_await std::move(granting);
  }
}

QCoro::Task<void> PostgresDbClient::dropUser(std::optional<QString> host, QString name) {
  Q_UNUSED(host);
  // The server refuses to drop a role that still owns objects or holds privileges, and that error
  // is passed on.
  QCoro::Task<DbResult> running = run(take(), QStringLiteral("DROP ROLE ") + quote(name));
  co_await std::move(running);
}

QCoro::Task<void> PostgresDbClient::cancel() {
  const auto conn = take();
  // With nothing running there is nothing to cancel, and no second connection is opened.
  if (!conn->line.isBusy()) co_return;
  // libpq 15's own cancel blocks while it connects: a second connection asks instead.
  const int pid = PQbackendPID(conn->pg);
  // A separate client has its own line and turns, so its request does not queue behind the very
  // statement it is meant to stop. That statement then ends in its own exec with the server's
  // error.
  PostgresDbClient side(clock_);
  DbOpenParams params = params_;
  // params_ may hold an empty database name; database_ has the one in use.
  params.database = database_;
  QCoro::Task<void> opening = side.open(params);
  co_await std::move(opening);
  // C++ does not allow co_await inside a catch block, so the exception is kept until the side
  // connection has been closed, then thrown again.
  std::exception_ptr failure;
  try {
    // The process id is bound as text and the server reads it as an integer. The boolean answer is
    // not looked at; only a failed statement counts as an error.
    QCoro::Task<DbResult> asking =
        run(side.take(), QStringLiteral("SELECT pg_cancel_backend($1)"), {QByteArray::number(pid)});
    co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  QCoro::Task<void> closing = side.close();
  co_await std::move(closing);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quorindal
