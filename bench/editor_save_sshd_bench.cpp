// Saving a 5 MiB file through an editor tab to the loopback sshd fixture, beside OpenSSH's
// sftp put of the same file in the same run; and the heap one open 5 MiB tab holds, with its
// QScintilla view, and what is left of it once the tab is closed.
#include "bench_support.h"
#include "ssh/editor/editor_workspace.h"
#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/local_file_browser.h"
#include "ssh/files/test_local_files.h"
#include "ssh/transport/ssh_connector.h"
#include "ssh/transport/ssh_transport.h"
#include "support/heap_in_use.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"
#include "ui/screens/editor/scintilla_editing_controller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;

constexpr qint64 kSize = 5 * 1024 * 1024;

// Started on the first call and kept until the process ends, so both sides of the comparison talk
// to the same server.
TestSshServer& sshd() {
  static TestSshServer* server = new TestSshServer();
  return *server;
}

SshCredentials fixtureKey() {
  QFile file(sshd().clientKeyPath());
  file.open(QIODevice::ReadOnly);
  SshKeyItem::Fields fields;
  fields.privateKey = QString::fromUtf8(file.readAll());
  return {std::nullopt, {std::make_shared<const SshKeyItem>("bench", Timestamp::now(), fields)}};
}

QCoro::Task<bool> trustAll(QString, QString) { co_return true; }
// Wraps a browser that is already open as the task EngineSftpBrowser::create takes, so opening it
// costs nothing there.
QCoro::Task<std::shared_ptr<SftpBrowser>> ready(std::shared_ptr<SftpBrowser> browser) { co_return browser; }

// Lines of source text, exactly kSize bytes with the last line feed.
QByteArray sourceText(char variant) {
  QByteArray text;
  text.reserve(kSize);
  for (int line = 0; text.size() < kSize; ++line) {
    text += "    let value_" + QByteArray::number(line) + " = compute(" + variant + ", \"é\");\n";
  }
  // The loop stops at or past kSize, so the last line is cut one byte short of it to leave room
  // for the line feed.
  text.truncate(kSize - 1);
  text += '\n';
  return text;
}

// Takes a copy, so the caller's order stays. The values must not be empty; seven give the fourth
// smallest, and an even count gives the upper of the middle two.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One sftp session putting the file `times` times; seconds, or -1 when it failed.
double sftpPuts(const QString& local, const QString& remote, int times) {
  QStringList arguments = sshd().sshArguments();
  // ssh takes the port as -p but sftp as -P. The two prepends then put "-b -" in front, which
  // makes sftp read its commands from standard input and stop with an error code at the first put
  // that fails.
  arguments[arguments.indexOf("-p")] = "-P";
  arguments.prepend("-");
  arguments.prepend("-b");
  QElapsedTimer timer;
  timer.start();
  QProcess sftp;
  sftp.start("sftp", arguments);
  for (int i = 0; i < times; ++i) sftp.write(("put " + local + " " + remote + "\n").toUtf8());
  // The end of the input is what ends the batch: without it sftp would wait for more commands and
  // never exit.
  sftp.closeWriteChannel();
  test::waitUntil([&] { return sftp.state() == QProcess::NotRunning; }, 120s);
  return sftp.exitStatus() == QProcess::NormalExit && sftp.exitCode() == 0 ? timer.nsecsElapsed() / 1e9 : -1;
}

void BM_SaveFiveMiBThroughATabBesideSftpPut(benchmark::State& state) {
  bench::widgetApplication();
  // /dev/shm is held in memory, so reading the local file for the put brings no disk time into the
  // comparison.
  QTemporaryDir local(QStringLiteral("/dev/shm/quorindal-bench-XXXXXX"));
  const QString source = local.filePath("theirs.rs");
  {
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write(sourceText('b'));
  }
  sshd().writeHomeFile("ours.rs", sourceText('a'));
  SshClientConnector connector(nullptr);
  std::unique_ptr<SshTransport> transport =
      runTask(connector.connect(fixtureKey(), {sshd().host(), sshd().port(), sshd().user()}, 10s, &trustAll), 30s);
  std::shared_ptr<SftpBrowser> browser = runTask(transport->openSftp(), 30s);
  auto files =
      EngineSftpBrowser::create([browser] { return ready(browser); }, std::make_shared<test::TestLocalFiles>());
  auto workspace = std::make_shared<EditorWorkspace>(files, ScintillaEditingController::factory());
  const EditorTabPtr tab = runTask(workspace->open(sshd().home() + "/ours.rs"), 60s);
  // The file on the server starts as variant a, so b comes first and the two then alternate: each
  // save has a text that differs from the one before.
  const QString texts[] = {QString::fromUtf8(sourceText('b')), QString::fromUtf8(sourceText('a'))};
  std::vector<double> ours, theirs;
  int turn = 0;
  for (auto _ : state) {
    // Done before the timer starts, so that only the save is measured and not the editor taking in
    // the text.
    tab->controller()->replaceText(texts[turn++ % 2]);
    QElapsedTimer timer;
    timer.start();
    const EditorSaveResult result = runTask(workspace->save(tab), 120s);
    const double saved = timer.nsecsElapsed() / 1e9;
    // Ten more puts of one session, so that logging in is not counted.
    const double once = sftpPuts(source, "theirs.rs", 1);
    const double eleven = sftpPuts(source, "theirs.rs", 11);
    // One login plus one put is taken from one login plus eleven: 0.30 s and 0.80 s leave 0.50 s
    // for ten puts, 0.05 s each. The floor keeps noise from giving zero or a negative time, which
    // would spoil the ratio or read as the -1 of a failure.
    const double put = once < 0 || eleven < 0 ? -1 : std::max((eleven - once) / 10, 1e-6);
    if (result != EditorSaveResult::saved || put < 0) {
      state.SkipWithError("a save failed");
      break;
    }
    ours.push_back(saved);
    theirs.push_back(put);
    state.SetIterationTime(saved);
  }
  // Empty when the first iteration failed, and median needs at least one value.
  if (!ours.empty()) {
    const double mib = double(kSize) / (1024 * 1024);
    state.counters["save_MiBps"] = mib / median(ours);
    state.counters["sftp_put_MiBps"] = mib / median(theirs);
    // The ratio of the speeds, so the times are the other way up: a put of 0.05 s beside a save of
    // 0.10 s gives 0.5, and above 1 the save is the faster.
    state.counters["ratio_of_put"] = median(theirs) / median(ours);
  }
  // The workspace goes first, while the connection its browser works over is still open.
  workspace->dispose();
  runTask(transport->close(), 10s);
  sshd().runAsUser("rm -f ours.rs theirs.rs");
}
BENCHMARK(BM_SaveFiveMiBThroughATabBesideSftpPut)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The tab's model (document, saved text) and its view, read from this computer's disk.
void BM_MemoryOfOneFiveMiBTab(benchmark::State& state) {
  bench::widgetApplication();
  QTemporaryDir local(QStringLiteral("/dev/shm/quorindal-bench-XXXXXX"));
  {
    QFile file(local.filePath("big.rs"));
    file.open(QIODevice::WriteOnly);
    file.write(sourceText('a'));
  }
  auto files = EngineSftpBrowser::create([] { return ready(std::make_shared<LocalFileBrowser>()); },
                                         std::make_shared<test::TestLocalFiles>());
  auto workspace = std::make_shared<EditorWorkspace>(files, ScintillaEditingController::factory());
  // One round first: Qt, QScintilla and the file layer make their own lasting allocations once.
  workspace->close(runTask(workspace->open(local.filePath("big.rs")), 60s));
  // Objects given to deleteLater are freed only when this event is delivered; left waiting, the
  // warm-up's would count in the first `before`.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (auto _ : state) {
    const long long before = test::heapBytesInUse();
    EditorTabPtr tab = runTask(workspace->open(local.filePath("big.rs")), 60s);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long long open = test::heapBytesInUse();
    workspace->close(tab);
    // `tab` is a reference of the benchmark's own: held past this point, it would keep the closed
    // tab's model alive and count it as left over.
    tab.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long long after = test::heapBytesInUse();
    // Growth as a multiple of the file: 15 MiB more heap for the 5 MiB file gives 3. Each
    // iteration overwrites both counters, so the last one's values are reported.
    state.counters["open_times_file"] = double(open - before) / kSize;
    state.counters["left_after_close_KiB"] = double(after - before) / 1024;
  }
  workspace->dispose();
}
BENCHMARK(BM_MemoryOfOneFiveMiBTab)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
