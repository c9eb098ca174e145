// 1 GiB uploads and downloads through FilesService to the loopback sshd fixture, beside
// OpenSSH's sftp put and get of the same file in the same run, each side paying for its own
// connection, with the same key exchange and cipher, the order alternated, both ends in
// memory, with the processor time each client and sshd spent; and, during an upload, the
// longest gap between the lines of a terminal on the same connection that prints every 50 ms.
#include "bench_support.h"
#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/test_local_files.h"
#include "ssh/transport/ssh_connector.h"
#include "ssh/transport/ssh_transport.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;

constexpr qint64 kMiB = 1024 * 1024;
// 1 GiB, or QUORINDAL_BENCH_MIB mebibytes for a quicker look.
const qint64 kSize = qEnvironmentVariableIntValue("QUORINDAL_BENCH_MIB") > 0
                         ? qEnvironmentVariableIntValue("QUORINDAL_BENCH_MIB") * kMiB
                         : 1024 * kMiB;
const QStringList kSameAlgorithms = {"-o", "KexAlgorithms=curve25519-sha256", "-c", "chacha20-poly1305@openssh.com"};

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

// One connection with its files service.
struct Link {
  std::unique_ptr<SshTransport> transport;
  std::shared_ptr<EngineSftpBrowser> service;

  Link(Link&&) = default;
  Link(std::unique_ptr<SshTransport> opened, std::shared_ptr<EngineSftpBrowser> files)
      : transport(std::move(opened)), service(std::move(files)) {}
  ~Link() {
    if (transport) runTask(transport->close(), 10s);
  }
  bool lastRowFine() const {
    return !service->transfers().value().isEmpty() && !service->transfers().value().last().error;
  }
};

// Local files live in memory, so the disk of this side weighs on neither client.
struct Bench {
  QTemporaryDir local{QStringLiteral("/dev/shm/quorindal-bench-XXXXXX")};
  QString source = local.filePath("source.bin");
  std::shared_ptr<test::TestLocalFiles> localFiles = std::make_shared<test::TestLocalFiles>();
  Link link;

  Bench() : link(writeSourceAndConnect()) {}

  Link writeSourceAndConnect() {
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    QByteArray block(kMiB, Qt::Uninitialized);
    for (qint64 written = 0; written < kSize; written += kMiB) {
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      file.write(block);
    }
    file.close();
    localFiles->saveFolder = local.filePath("saved");
    QDir().mkpath(localFiles->saveFolder);
    return connect();
  }

  // Another connection to the same host, sharing the local side.
  Link connect() {
    SshClientConnector connector(nullptr);
    std::unique_ptr<SshTransport> transport =
        runTask(connector.connect(fixtureKey(), {sshd().host(), sshd().port(), sshd().user()}, 10s, &trustAll), 30s);
    std::shared_ptr<SftpBrowser> browser = runTask(transport->openSftp(), 30s);
    EngineSftpBrowser::Options options;
    options.downloadFolder = local.filePath("downloads");
    auto service = EngineSftpBrowser::create(
        [browser]() -> QCoro::Task<std::shared_ptr<SftpBrowser>> {
          return
              [](std::shared_ptr<SftpBrowser> b) -> QCoro::Task<std::shared_ptr<SftpBrowser>> { co_return b; }(browser);
        },
        localFiles, options);
    return Link(std::move(transport), std::move(service));
  }

  // Seconds, or -1 when it failed.
  double ourUpload(const QString& folder = sshd().home()) { return uploadThrough(link, folder); }
  double uploadThrough(Link& through, const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    runTask(through.service->uploadFile(folder, {"ours.bin", source}), 600s);
    return through.lastRowFine() ? timer.nsecsElapsed() / 1e9 : -1;
  }
  // From a connection of its own to its close, as sftp pays for its own.
  double freshUpload(const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    bool fine = false;
    {
      Link fresh = connect();
      runTask(fresh.service->uploadFile(folder, {"ours.bin", source}), 600s);
      fine = fresh.lastRowFine();
    }
    return fine ? timer.nsecsElapsed() / 1e9 : -1;
  }
  double freshDownload(const QString& path) {
    QFile::remove(localFiles->saveFolder + "/ours.bin");
    QElapsedTimer timer;
    timer.start();
    bool fine = false;
    {
      Link fresh = connect();
      runTask(fresh.service->download(path), 600s);
      fine = fresh.lastRowFine();
    }
    return fine ? timer.nsecsElapsed() / 1e9 : -1;
  }
  // `options` go before the others, e.g. a master connection's ControlPath. The key exchange
  // and cipher are the ones our client settles on with this server (libssh's defaults), so
  // both pay the same for the handshake and for every byte.
  double openSsh(const QString& command, const QStringList& options = {}) {
    QStringList arguments = options + kSameAlgorithms + sshd().sshArguments();
    // sftp spells the port -P and takes the destination last, as ssh does.
    const int port = int(arguments.indexOf("-p"));
    arguments[port] = "-P";
    arguments.prepend("-");
    arguments.prepend("-b");
    QElapsedTimer timer;
    timer.start();
    QProcess sftp;
    sftp.start("sftp", arguments);
    sftp.write(command.toUtf8() + "\n");
    sftp.closeWriteChannel();
    // The event loop goes on meanwhile: a terminal beside it is read as it prints.
    test::waitUntil([&] { return sftp.state() == QProcess::NotRunning; }, 600s);
    return sftp.exitStatus() == QProcess::NormalExit && sftp.exitCode() == 0 ? timer.nsecsElapsed() / 1e9 : -1;
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Processor seconds of this process, or of its ended children (sftp and its ssh).
double clientSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The fixture's sshd: the child of this process that runs the sshd program.
pid_t serverPid() {
  static const pid_t pid = [] {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
      bool number = false;
      const pid_t candidate = pid_t(entry.toInt(&number));
      if (!number) continue;
      QFile stat("/proc/" + entry + "/stat");
      if (!stat.open(QIODevice::ReadOnly)) continue;
      const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
      if (fields.value(1).toInt() != ::getpid()) continue;
      if (QFileInfo("/proc/" + entry + "/exe").symLinkTarget().endsWith("/sshd")) return candidate;
    }
    return pid_t(-1);
  }();
  return pid;
}

// Processor seconds of each process below the fixture's sshd (the listener's connections:
// a session, its unprivileged child and the sftp server), by process id.
std::map<pid_t, double> serverProcesses() {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, double> seconds;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = pid_t(entry.toInt(&number));
    if (!number) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    parents[pid] = pid_t(fields.value(1).toInt());
    // utime and stime, the 14th and 15th fields (the 12th and 13th after the name).
    seconds[pid] =
        double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
  }
  std::map<pid_t, double> below;
  for (const auto& [pid, time] : seconds) {
    for (pid_t up = parents[pid]; up > 1; up = parents.count(up) ? parents[up] : 0) {
      if (up == serverPid()) {
        below[pid] = time;
        break;
      }
    }
  }
  return below;
}

// Samples the server's processes while a transfer runs (they end with their connection, and
// a process that ended is not seen any more: its last sample stands for it).
class ServerClock {
 public:
  ServerClock() : start_(serverProcesses()), last_(start_) {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] { sample(); });
    timer_.start();
  }
  // Seconds spent since the start.
  double stop() {
    timer_.stop();
    sample();
    double total = 0;
    for (const auto& [pid, seconds] : last_) total += seconds - (start_.count(pid) ? start_.at(pid) : 0.0);
    return total;
  }
  // What the sampling itself took of this process, which is not the client's.
  double spent() const { return spent_; }

 private:
  void sample() {
    const double before = threadSeconds();
    for (const auto& [pid, seconds] : serverProcesses()) last_[pid] = seconds;
    spent_ += threadSeconds() - before;
  }
  static double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
  }
  std::map<pid_t, double> start_, last_;
  QTimer timer_;
  double spent_ = 0;
};

// One transfer's wall time and the processor time its client and the server spent on it.
struct Measured {
  double seconds = -1;
  double client = 0;
  double server = 0;
};

template <typename Transfer>
Measured measure(Transfer transfer, int clientSide) {
  ServerClock server;
  const double client = clientSeconds(clientSide);
  Measured measured;
  measured.seconds = transfer();
  measured.server = server.stop();
  measured.client = clientSeconds(clientSide) - client - (clientSide == RUSAGE_SELF ? server.spent() : 0.0);
  return measured;
}

// The median and range of the ratios of the rounds, each taken between transfers that ran
// one right after the other.
void ratioCounters(benchmark::State& state, const std::string& name, const std::vector<double>& ratios) {
  state.counters[name] = median(ratios);
  state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

// Both clients start from nothing (connect, log in, open sftp, move the file, close), take
// turns at going first, and read and write tmpfs on both ends. Each round's ratio is taken
// between the two transfers of one direction, which ran one right after the other, so a load
// that changes between rounds weighs on both; beside it, the processor time each client and
// the server spent per GiB (which the machine's load moves less than the time).
void BM_OneGiBThroughFilesServiceBesideOpenSshSftp(benchmark::State& state) {
  bench::ensureApplication();
  Bench bench;
  const QString remote = QStringLiteral("/dev/shm/quorindal-bench-sftp-%1").arg(QRandomGenerator::global()->generate());
  sshd().runAsUser("mkdir -p " + remote);
  std::vector<Measured> put, ourPut, get, ourGet;
  std::vector<double> upRatios, downRatios;
  int round = 0;
  for (auto _ : state) {
    const bool oursFirst = ++round % 2 == 1;
    const auto oursUp = [&] { return measure([&] { return bench.freshUpload(remote); }, RUSAGE_SELF); };
    const auto theirsUp = [&] {
      return measure([&] { return bench.openSsh("put " + bench.source + " " + remote + "/theirs.bin"); },
                     RUSAGE_CHILDREN);
    };
    const auto oursDown = [&] {
      return measure([&] { return bench.freshDownload(remote + "/ours.bin"); }, RUSAGE_SELF);
    };
    const auto theirsDown = [&] {
      return measure(
          [&] { return bench.openSsh("get " + remote + "/theirs.bin " + bench.local.filePath("theirs.bin")); },
          RUSAGE_CHILDREN);
    };
    Measured ourUp, theirPut, ourDown, theirGet;
    if (oursFirst) {
      ourUp = oursUp();
      theirPut = theirsUp();
      ourDown = oursDown();
      theirGet = theirsDown();
    } else {
      theirPut = theirsUp();
      ourUp = oursUp();
      theirGet = theirsDown();
      ourDown = oursDown();
    }
    if (ourUp.seconds < 0 || theirPut.seconds < 0 || ourDown.seconds < 0 || theirGet.seconds < 0) {
      state.SkipWithError("a transfer failed");
      break;
    }
    ourPut.push_back(ourUp);
    put.push_back(theirPut);
    ourGet.push_back(ourDown);
    get.push_back(theirGet);
    upRatios.push_back(theirPut.seconds / ourUp.seconds);
    downRatios.push_back(theirGet.seconds / ourDown.seconds);
    QFile::remove(bench.local.filePath("theirs.bin"));
    state.SetIterationTime(ourUp.seconds + ourDown.seconds);
  }
  sshd().runAsUser("rm -rf " + remote);
  if (ourPut.empty()) return;
  const double mib = double(kSize) / kMiB;
  const double gib = double(kSize) / (1024 * kMiB);
  const auto medianOf = [](const std::vector<Measured>& runs, double Measured::*field) {
    std::vector<double> values;
    for (const Measured& run : runs) values.push_back(run.*field);
    return median(values);
  };
  state.counters["upload_MiBps"] = mib / medianOf(ourPut, &Measured::seconds);
  state.counters["sftp_put_MiBps"] = mib / medianOf(put, &Measured::seconds);
  ratioCounters(state, "upload_ratio", upRatios);
  state.counters["download_MiBps"] = mib / medianOf(ourGet, &Measured::seconds);
  state.counters["sftp_get_MiBps"] = mib / medianOf(get, &Measured::seconds);
  ratioCounters(state, "download_ratio", downRatios);
  // Processor seconds per GiB: this program (all its threads), or sftp with its ssh.
  state.counters["upload_cpu_s"] = medianOf(ourPut, &Measured::client) / gib;
  state.counters["sftp_put_cpu_s"] = medianOf(put, &Measured::client) / gib;
  state.counters["download_cpu_s"] = medianOf(ourGet, &Measured::client) / gib;
  state.counters["sftp_get_cpu_s"] = medianOf(get, &Measured::client) / gib;
  // And sshd's (with its sftp server) for each client: the same work on the far end.
  state.counters["upload_sshd_cpu_s"] = medianOf(ourPut, &Measured::server) / gib;
  state.counters["sftp_put_sshd_cpu_s"] = medianOf(put, &Measured::server) / gib;
  state.counters["download_sshd_cpu_s"] = medianOf(ourGet, &Measured::server) / gib;
  state.counters["sftp_get_sshd_cpu_s"] = medianOf(get, &Measured::server) / gib;
}
BENCHMARK(BM_OneGiBThroughFilesServiceBesideOpenSshSftp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

qint64 longestGap(const std::vector<qint64>& arrivals) {
  qint64 longest = 0;
  for (size_t i = 1; i < arrivals.size(); ++i) longest = std::max(longest, arrivals[i] - arrivals[i - 1]);
  return longest;
}

constexpr const char* kTicks = R"(perl -e '$|=1; while (1) { print "tick\n"; select(undef, undef, undef, 0.05) }')";

// A shell on the same connection prints a line every 50 ms during the upload; what the user
// sees is the longest wait between two lines. Beside it, the same wait with nothing moving,
// during an upload into /dev/shm on the host (no disk behind sshd's writes), during the
// upload on a second connection (the machine's load alone), and with OpenSSH: ticks on a
// master connection while sftp puts the file through it.
void BM_TerminalGapDuringOneGiBUpload(benchmark::State& state) {
  bench::ensureApplication();
  Bench bench;
  // One process that sleeps 50 ms between lines: a shell loop forking sleep each time waits
  // as long again for the fork on a busy machine, which would hide what the connection adds.
  auto shell = runTask(bench.link.transport->openShell(80, 24, QString::fromLatin1(kTicks)), 30s);
  std::vector<qint64> arrivals;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(shell.get(), &SshShell::output, [&](const QByteArray& block) {
    for (qsizetype i = 0; i < block.count('\n'); ++i) arrivals.push_back(clock.elapsed());
  });
  test::waitUntil([&] { return arrivals.size() >= 5; }, 10s);
  arrivals.clear();
  test::waitUntil([] { return false; }, 5s);
  const qint64 idleGap = longestGap(arrivals);

  const QStringList shared = {"-o", "ControlPath=" + bench.local.filePath("master")};
  QProcess master;
  std::vector<qint64> theirArrivals;
  QObject::connect(&master, &QProcess::readyReadStandardOutput, [&] {
    const QByteArray block = master.readAllStandardOutput();
    for (qsizetype i = 0; i < block.count('\n'); ++i) theirArrivals.push_back(clock.elapsed());
  });
  master.start("ssh", QStringList{"-o", "ControlMaster=yes", "-tt"} + shared + sshd().sshArguments() +
                          QStringList{"--", QString::fromLatin1(kTicks)});
  test::waitUntil([&] { return theirArrivals.size() >= 5; }, 10s);

  // The same upload on a connection of its own tells the machine's load apart from the
  // sharing of one connection.
  Link separate = bench.connect();

  const QString memoryFolder = QStringLiteral("/dev/shm/quorindal-bench-host");
  sshd().runAsUser("mkdir -p " + memoryFolder);
  std::vector<double> gaps, memoryGaps, theirGaps, separateGaps;
  double seconds = 0;
  for (auto _ : state) {
    arrivals.clear();
    seconds = bench.ourUpload();
    const qint64 gap = longestGap(arrivals);
    arrivals.clear();
    const double memorySeconds = bench.ourUpload(memoryFolder);
    if (seconds < 0 || memorySeconds < 0 || arrivals.size() < 2) {
      state.SkipWithError("the upload or the terminal failed");
      return;
    }
    gaps.push_back(double(gap));
    memoryGaps.push_back(double(longestGap(arrivals)));
    theirArrivals.clear();
    if (bench.openSsh("put " + bench.source + " theirs.bin", shared) < 0 || theirArrivals.size() < 2) {
      state.SkipWithError("OpenSSH's upload or terminal failed");
      return;
    }
    theirGaps.push_back(double(longestGap(theirArrivals)));
    arrivals.clear();
    if (bench.uploadThrough(separate, sshd().home()) < 0) {
      state.SkipWithError("the upload on the second connection failed");
      return;
    }
    separateGaps.push_back(double(longestGap(arrivals)));
    state.SetIterationTime(seconds);
  }
  state.counters["idle_longest_gap_ms"] = double(idleGap);
  state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
  state.counters["median_longest_gap_ms"] = median(gaps);
  state.counters["shm_median_longest_gap_ms"] = median(memoryGaps);
  state.counters["openssh_median_longest_gap_ms"] = median(theirGaps);
  state.counters["separate_connection_median_longest_gap_ms"] = median(separateGaps);
  state.counters["upload_MiBps"] = double(kSize) / kMiB / seconds;
  runTask(shell->close(), 10s);
  master.kill();
  master.waitForFinished(10000);
  sshd().runAsUser("rm -rf ours.bin theirs.bin " + memoryFolder);
}
BENCHMARK(BM_TerminalGapDuringOneGiBUpload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
