// A far page of a large table: 1,000 rows at offset 999,000 of a 1,000,000-row PostgreSQL table
// (int, text, numeric, timestamptz, boolean), read through the table view's own path (the
// session's page, then the grid's measure and first rows drawn), beside psql reading the same
// statement (`psql -At … > /dev/null`, its own start and connection included, and the
// statement's time as psql's \timing reports it).
#include "bench_support.h"
#include "core/clock.h"
#include "db/db_client_factory.h"
#include "db/db_exception.h"
#include "db/db_manager.h"
#include "support/test_db_server.h"
#include "ui/screens/data/db_grid.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::TestDbServer;

constexpr int kRows = 1'000'000;
constexpr int kLimit = 1000;
constexpr qint64 kOffset = 999'000;

TestDbServer& server() {
  static TestDbServer* pg = [] {
    auto* made = new TestDbServer(TestDbServer::Kind::postgres, {});
    made->sql(QStringLiteral("CREATE TABLE big (id int PRIMARY KEY, label text, amount numeric(12, 2), at "
                             "timestamptz, flag boolean); INSERT INTO big SELECT g, 'row ' || g, g / 7.0, "
                             "'2024-01-01'::timestamptz + g * interval '1 second', g % 2 = 0 FROM "
                             "generate_series(1, %1) g; ANALYZE big")
                  .arg(kRows));
    return made;
  }();
  return *pg;
}

QCoro::Task<std::shared_ptr<LocalTunnel>> noTunnel(QString, QString, int) {
  throw DbException(QStringLiteral("network"));
  co_return std::shared_ptr<LocalTunnel>();
}

DbSession& session() {
  static DbManager* manager = nullptr;
  static DbSession* opened = nullptr;
  if (opened) return *opened;
  manager = new DbManager(DbSessionDeps{.clients = dbClientFactory(Clock::system()), .tunnels = noTunnel});
  DbConnectionItem::Fields f;
  f.label = "bench";
  f.engine = DbEngine::postgres;
  f.host = server().host();
  f.port = server().port();
  f.username = server().adminUser();
  f.password = server().adminPassword();
  f.database = QStringLiteral("postgres");
  opened = manager->sessionFor(std::make_shared<const DbConnectionItem>("bench", Timestamp::now(), f));
  bench::run(opened->open());
  if (opened->state() != DbSessionState::ready) qFatal("no session: %s", qPrintable(opened->error().value_or("")));
  return *opened;
}

// The page as the table view asks for it, shown in a grid: measured, its first rows drawn.
void BM_FarPageThroughTheView(benchmark::State& state) {
  bench::widgetApplication();
  DbSession& s = session();
  DbGrid grid;
  grid.resize(1200, 700);
  QImage canvas(grid.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    DbResult page = bench::run(s.page("postgres", "big", std::nullopt, true, kLimit, kOffset, std::nullopt));
    grid.setResult(std::move(page));
    grid.render(&canvas);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    if (grid.result().rowCount() != kLimit) state.SkipWithError("short page");
  }
}
BENCHMARK(BM_FarPageThroughTheView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

QProcessEnvironment psqlEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGPASSWORD", server().adminPassword());
  env.insert("PGSSLMODE", "disable");
  return env;
}

QStringList psqlArguments(const QString& commands) {
  return {"-X", "-At",      "-h", server().host(), "-p", QString::number(server().port()), "-U", server().adminUser(),
          "-d", "postgres", "-c", commands};
}

const QString kStatement =
    QStringLiteral("SELECT * FROM \"public\".\"big\" LIMIT %1 OFFSET %2").arg(kLimit).arg(kOffset);

// psql as a user runs it: its start, its connection, the statement, its output thrown away.
void BM_FarPagePsqlWhole(benchmark::State& state) {
  bench::ensureApplication();
  server();
  for (auto _ : state) {
    QProcess psql;
    psql.setProcessEnvironment(psqlEnvironment());
    psql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    psql.start("psql", psqlArguments(kStatement));
    psql.waitForFinished(60000);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    if (psql.exitCode() != 0) state.SkipWithError("psql failed");
  }
}
BENCHMARK(BM_FarPagePsqlWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The statement alone as psql's \timing reports it (its own connection already open).
void BM_FarPagePsqlTiming(benchmark::State& state) {
  bench::ensureApplication();
  server();
  static const QRegularExpression timing(QStringLiteral("Time: ([0-9.]+) ms"));
  for (auto _ : state) {
    QProcess psql;
    psql.setProcessEnvironment(psqlEnvironment());
    psql.start("psql",
               {"-X", "-At", "-o", "/dev/null", "-h", server().host(), "-p", QString::number(server().port()), "-U",
                server().adminUser(), "-d", "postgres", "-c", "\\timing on", "-c", kStatement, "-c", kStatement});
    psql.waitForFinished(60000);
    // The second run's: the first one's may include the plan and the cache's warming.
    auto matches = timing.globalMatch(QString::fromUtf8(psql.readAllStandardOutput()));
    QRegularExpressionMatch match;
    while (matches.hasNext()) match = matches.next();
    if (!match.hasMatch()) {
      state.SkipWithError("no timing");
      break;
    }
    state.SetIterationTime(match.captured(1).toDouble() / 1000.0);
  }
}
BENCHMARK(BM_FarPagePsqlTiming)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace quorindal
