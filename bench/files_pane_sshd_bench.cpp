// The file manager over the loopback sshd fixture: entering a folder of 10,000 entries until
// its first rows are painted, a filter keystroke until the list is painted again, and 200
// desktop files of 4 KiB dropped on the pane beside OpenSSH's sftp putting the same files in
// one batch in the same run.
#include "bench_support.h"
#include "ssh/transport/ssh_connector.h"
#include "ssh/transport/ssh_transport.h"
#include "support/test_ssh_server.h"
#include "ui/screens/files/files_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>

#include <benchmark/benchmark.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;

// Built on the first call and not deleted, so the benchmarks share one server and its folders are
// filled once, before a timed span begins.
TestSshServer& sshd() {
  static TestSshServer* server = [] {
    auto* made = new TestSshServer();
    // seq pads the numbers to five digits, entry-00001.log to entry-10000.log, and xargs splits
    // the names over several touch calls if one command line can't hold them.
    made->runAsUser("mkdir -p big drops && cd big && seq -f 'entry-%05g.log' 1 10000 | xargs touch");
    return made;
  }();
  return *server;
}

QCoro::Task<bool> trustAll(QString, QString) { co_return true; }

SshCredentials fixtureKey() {
  QFile file(sshd().clientKeyPath());
  file.open(QIODevice::ReadOnly);
  SshKeyItem::Fields fields;
  fields.privateKey = QString::fromUtf8(file.readAll());
  return {std::nullopt, {std::make_shared<const SshKeyItem>("bench", Timestamp::now(), fields)}};
}

// A pane over one connection to the fixture, in a window of its own.
struct PaneOverSshd {
  // Members are destroyed in reverse order, so the harness goes first, then the service it shows,
  // and the connection last.
  std::unique_ptr<SshTransport> transport;
  std::shared_ptr<EngineSftpBrowser> service;
  std::unique_ptr<test::PaneHarness> harness;

  PaneOverSshd() {
    bench::widgetApplication();
    SshClientConnector connector(nullptr);
    transport =
        runTask(connector.connect(fixtureKey(), {sshd().host(), sshd().port(), sshd().user()}, 10s, &trustAll), 30s);
    service = test::serviceOver(runTask(transport->openSftp(), 30s));
    harness = std::make_unique<test::PaneHarness>(service, QSize(900, 800));
    harness->mount();
    // The first listing has to be in before a benchmark navigates, or its work would run into the
    // first measurement.
    test::waitUntil([&] { return harness->pane->controller()->current().entries.has_value(); }, 60s);
  }
  FilesPaneController& controller() { return *harness->pane->controller(); }
  // Until the list shows rows of `path`, painted.
  void paintedAt(const QString& path) {
    // The path alone doesn't prove that rows are there: the listing is an optional, and the list
    // widget holds rows of its own. An empty folder doesn't meet the last condition, so call this
    // for filled folders.
    test::waitUntil(
        [&] {
          return controller().current().path == path && controller().current().entries &&
                 !harness->pane->list()->entries().empty();
        },
        60s);
    // repaint() paints before it returns, where update() would only queue the work, so the
    // painting falls within the caller's timed span.
    harness->pane->list()->viewport()->repaint();
  }
};

void BM_EnterTenThousandEntryFolder(benchmark::State& state) {
  PaneOverSshd pane;
  const QString big = sshd().home() + "/big";
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // The task isn't awaited: paintedAt() waits instead, so the span ends at painted rows.
    pane.controller().go(big);
    pane.paintedAt(big);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    state.PauseTiming();
    // Back home, so that the next round enters the folder anew. This round's time is already set
    // and doesn't include it.
    runTask(pane.controller().go(sshd().home()), 60s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EnterTenThousandEntryFolder)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_FilterKeystrokeOverTenThousandEntries(benchmark::State& state) {
  PaneOverSshd pane;
  const QString big = sshd().home() + "/big";
  runTask(pane.controller().go(big), 60s);
  pane.paintedAt(big);
  auto* field = pane.harness->find<VoTextField>("files-filter");
  auto* line = qobject_cast<QLineEdit*>(field->editor());
  line->setFocus();
  // Rounds alternate between typing and deleting, so 200 rounds average 100 of each. Of the 10,000
  // names, 10^4 - 9^4 = 3,439 contain a 7.
  bool typed = false;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // "7" narrows the list, Backspace widens it again.
    QTest::keyClick(line, typed ? Qt::Key_Backspace : Qt::Key_7);
    pane.harness->pane->list()->viewport()->repaint();
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    typed = !typed;
  }
}
BENCHMARK(BM_FilterKeystrokeOverTenThousandEntries)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// 200 local files of 4 KiB, kept in memory.
struct Drop {
  QTemporaryDir local{QStringLiteral("/dev/shm/quorindal-bench-XXXXXX")};
  QList<DesktopDropItem> items;
  Drop() {
    QByteArray block(4096, 'q');
    for (int i = 0; i < 200; ++i) {
      // Three padded digits give drop-000.txt to drop-199.txt.
      const QString path = local.filePath(QString("drop-%1.txt").arg(i, 3, 10, QChar('0')));
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write(block);
      items.append({path, std::nullopt, std::nullopt});
    }
  }
};

void BM_DropTwoHundredSmallFiles(benchmark::State& state) {
  PaneOverSshd pane;
  Drop drop;
  // Declared before the controller that refers to it, so it is destroyed after it. The answer is
  // set before the first drop.
  test::ScriptedFilesUi ui;
  ui.drop = DropChoice{true};
  FilesPaneController controller(pane.service, ui);
  const QString target = sshd().home() + "/drops";
  runTask(controller.go(target), 60s);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    runTask(controller.dropped(drop.items, std::nullopt), 600s);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
  }
  // If each file leaves one transfer row, three rounds leave 600 rows and this reads 200.
  state.counters["uploaded"] = double(pane.service->transfers().value().size()) / double(state.iterations());
}
BENCHMARK(BM_DropTwoHundredSmallFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OpenSshSftpBatchOfTheSameFiles(benchmark::State& state) {
  bench::ensureApplication();
  Drop drop;
  QStringList arguments = sshd().sshArguments();
  // sftp takes the port as -P, since its -p preserves file times and modes. The arguments must
  // contain "-p" for this lookup to hold.
  arguments[arguments.indexOf("-p")] = "-P";
  arguments.prepend("-");
  // Prepended last, so the line starts with "-b -": commands come from standard input, and a
  // failed put ends the batch with a non-zero exit code.
  arguments.prepend("-b");
  QString batch = "cd drops\n";
  for (const DesktopDropItem& item : drop.items) batch += "put " + item.localPath + "\n";
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QProcess sftp;
    sftp.start("sftp", arguments);
    sftp.write(batch.toUtf8());
    // The end of input is what lets sftp finish after the last put.
    sftp.closeWriteChannel();
    test::waitUntil([&] { return sftp.state() == QProcess::NotRunning; }, 600s);
    if (sftp.exitStatus() != QProcess::NormalExit || sftp.exitCode() != 0) state.SkipWithError("sftp failed");
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
  }
}
BENCHMARK(BM_OpenSshSftpBatchOfTheSameFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
