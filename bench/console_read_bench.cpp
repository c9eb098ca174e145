// The SQL console reading SELECT * of 1,000,000 rows (int, text, numeric, timestamp with zone,
// boolean) from a real PostgreSQL and a real MariaDB, until the status says "1000000 rows" and
// the first rows are painted, beside the engines' own clients writing the same rows to
// /dev/null (psql -At, mariadb -B) in the same run. Time and memory: the console's heap growth
// while it holds the result, the clients' peak resident size; then a jump to the last row
// repainted.
#include "bench_support.h"
#include "core/clock.h"
#include "db/db_client_factory.h"
#include "db/db_session.h"
#include "support/heap_in_use.h"
#include "support/test_db_server.h"
#include "ui/screens/data/db_result_view.h"
#include "ui/screens/data/sql_console.h"
#include "ui/screens/data/sql_console_controller.h"
#include "ui/screens/editor/qsci.h"
#include "ui/widgets/vo_text.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::TestDbServer;

constexpr double kMiB = 1024.0 * 1024.0;

// The table is built by the static's initializer, so the first caller pays for filling it and both
// PostgreSQL benchmarks then read the same one. Each of them calls this before its own timer
// starts.
TestDbServer& postgres() {
  static TestDbServer* server = [] {
    auto* made = new TestDbServer(TestDbServer::Kind::postgres, {});
    // For g = 3 the row is 3, 'row number 3', 3.75, 2025-12-31 23:59:57+00 and false.
    made->sql(
        "CREATE TABLE big AS SELECT g AS id, 'row number ' || g AS label, (g * 1.25)::numeric(12,2) AS amount, "
        "timestamptz '2026-01-01 00:00:00+00' - g * interval '1 second' AS at, g % 2 = 0 AS flag "
        "FROM generate_series(1, 1000000) g");
    return made;
  }();
  return *server;
}

TestDbServer& mariadb() {
  static TestDbServer* server = [] {
    auto* made = new TestDbServer(TestDbServer::Kind::mariadb, {});
    // The database has to come first: the table is created in it, and `seq_1_to_1000000` is
    // resolved through it by MariaDB's Sequence engine. For seq = 3 the row is 3, 'row number 3',
    // 3.75, 2025-12-31 23:59:57 and 0, the flag being a number here.
    made->sql(
        "CREATE DATABASE bench; CREATE TABLE bench.big AS SELECT seq AS id, CONCAT('row number ', seq) AS label, "
        "CAST(seq * 1.25 AS DECIMAL(12,2)) AS amount, TIMESTAMP '2026-01-01 00:00:00' - INTERVAL seq SECOND AS at, "
        "seq % 2 = 0 AS flag FROM bench.seq_1_to_1000000");
    return made;
  }();
  return *server;
}

// Returns the session in whatever state opening left it, so the caller has to check for `ready`.
// TLS is off here as it is for the command-line clients, which keeps encryption out of both sides
// of the comparison.
std::unique_ptr<DbSession> openSession(const TestDbServer& server, DbEngine engine, QString database) {
  DbConnectionItem::Fields f{.label = "bench",
                             .engine = engine,
                             .host = server.host(),
                             .port = server.port(),
                             .username = server.adminUser(),
                             .password = server.adminPassword(),
                             .database = std::move(database),
                             .viaHostId = std::nullopt,
                             .tls = false,
                             .tags = {}};
  auto item = std::make_shared<const DbConnectionItem>("bench", Timestamp::now(), f);
  auto session = std::make_unique<DbSession>(
      item,
      DbSessionDeps{.clients = dbClientFactory(Clock::system()), .tunnels = {}, .caBundlePath = {}, .caBundle = {}});
  bench::run(session->open());
  return session;
}

void consoleRead(benchmark::State& state, const TestDbServer& server, DbEngine engine, const QString& database) {
  // This must precede openSession: bench::run there would otherwise create a plain
  // QCoreApplication, under which no widget can be built.
  bench::widgetApplication();
  // One session serves all iterations, so connecting is not part of the console's time.
  auto session = openSession(server, engine, database);
  if (session->state() != DbSessionState::ready) {
    state.SkipWithError("no session");
    return;
  }
  double heapGrowth = 0, scrollMs = 0;
  for (auto _ : state) {
    auto console = std::make_unique<SqlConsole>(*session, std::nullopt);
    console->resize(1200, 800);
    console->show();
    console->editor().setText(QStringLiteral("SELECT * FROM big"));
    // Handles the events queued by showing the console and setting its text before the heap
    // baseline and the timer are taken.
    QCoreApplication::processEvents();
    const long long before = test::heapBytesInUse();
    auto* status = static_cast<VoText*>(nullptr);
    QElapsedTimer timer;
    timer.start();
    console->run();
    test::waitUntil(
        [&] {
          // Looked up again on each poll, with null meaning not there yet. Only the start of the
          // text is compared, so whatever follows the row count does not matter.
          status = console->findChild<VoText*>(QStringLiteral("data-sql-status"));
          return status && status->text().startsWith(QStringLiteral("1000000 rows"));
        },
        600s);
    auto* grid = console->findChild<DbResultView*>();
    // repaint() paints before it returns, so the first rows are inside the measured time; update()
    // would only queue the painting.
    grid->viewport()->repaint();
    // Set before the heap is read and the grid scrolled, so neither counts in the reported time.
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    heapGrowth = double(test::heapBytesInUse() - before) / kMiB;
    QElapsedTimer scroll;
    scroll.start();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->viewport()->repaint();
    scrollMs = scroll.nsecsElapsed() / 1e6;
    state.PauseTiming();
    // Releasing the result here, not at the end of the scope, keeps that work inside the pause and
    // the memory out of the next iteration's baseline.
    console.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  // Both counters hold the last iteration's figures, not a maximum or a mean.
  state.counters["heap_MiB"] = heapGrowth;
  state.counters["last_row_ms"] = scrollMs;
}

// The client's time and peak resident size (GNU time's %M, KiB) for the same statement.
void clientRead(benchmark::State& state, const QString& program, QStringList arguments, QProcessEnvironment env) {
  bench::ensureApplication();
  double peak = 0;
  for (auto _ : state) {
    QProcess process;
    process.setProcessEnvironment(env);
    // The rows go straight to the null device without passing through this process; standard error
    // stays readable for the figure from `time`.
    process.setStandardOutputFile(QProcess::nullDevice());
    // Prepending in reverse order gives `-f %M psql -X ...` for psql.
    arguments.prepend(program);
    arguments.prepend(QStringLiteral("%M"));
    arguments.prepend(QStringLiteral("-f"));
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("/usr/bin/time"), arguments);
    process.waitForFinished(600000);
    // Unlike the console's time, this includes starting the process and connecting.
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    // Takes the three prepended words off again, so the next iteration starts from the same list.
    arguments = arguments.mid(3);
    if (process.exitCode() != 0) state.SkipWithError("the client failed");
    // `time` writes its figure after the client has ended, so it is the last line even if the
    // client printed messages. 20480 KiB becomes 20 MiB.
    const QStringList lines = QString::fromUtf8(process.readAllStandardError()).trimmed().split('\n');
    peak = lines.last().toDouble() / 1024.0;
  }
  state.counters["peak_rss_MiB"] = peak;
}

void BM_ConsoleReadPostgres(benchmark::State& state) {
  consoleRead(state, postgres(), DbEngine::postgres, QStringLiteral("postgres"));
}
BENCHMARK(BM_ConsoleReadPostgres)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PsqlBeside(benchmark::State& state) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGPASSWORD", postgres().adminPassword());
  env.insert("PGSSLMODE", "disable");
  // `-X` skips the user's psqlrc, which could change the output or the work done.
  clientRead(state, QStringLiteral("psql"),
             {"-X", "-At", "-h", postgres().host(), "-p", QString::number(postgres().port()), "-U",
              postgres().adminUser(), "-d", "postgres", "-c", "SELECT * FROM big"},
             env);
}
BENCHMARK(BM_PsqlBeside)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ConsoleReadMariaDb(benchmark::State& state) {
  consoleRead(state, mariadb(), DbEngine::mariadb, QStringLiteral("bench"));
}
BENCHMARK(BM_ConsoleReadMariaDb)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MariaDbClientBeside(benchmark::State& state) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MYSQL_PWD", mariadb().adminPassword());
  // `--no-defaults` is accepted only as the client's first argument, so it must stay at the head
  // of this list. Without `--quick` the client stores the whole result before printing, so its
  // peak size includes the rows.
  clientRead(state, QStringLiteral("mariadb"),
             {"--no-defaults", "--skip-ssl", "-h", mariadb().host(), "-P", QString::number(mariadb().port()), "-u",
              mariadb().adminUser(), "-B", "-e", "SELECT * FROM big", "bench"},
             env);
}
BENCHMARK(BM_MariaDbClientBeside)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
