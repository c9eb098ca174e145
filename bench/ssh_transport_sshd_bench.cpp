// Connect-to-ready-shell time beside the system ssh client, output throughput, and the
// round trip of small messages through a local forward, on the loopback sshd fixture.
#include "bench_support.h"
#include "ssh/transport/ssh_connector.h"
#include "support/fault_proxy.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;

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

// Connect with the fixture's key, open a shell on a pty and wait for its first output.
// `port`: the server's, or a proxy's in front of it.
double connectToReadyShellMs(quint16 port = sshd().port()) {
  QElapsedTimer timer;
  timer.start();
  SshClientConnector connector(nullptr);
  auto transport = runTask(connector.connect(fixtureKey(), {sshd().host(), port, sshd().user()}, 10s, &trustAll), 30s);
  auto shell = runTask(transport->openShell(80, 24, std::nullopt), 30s);
  bool ready = false;
  QObject::connect(shell.get(), &SshShell::output, [&ready](const QByteArray&) { ready = true; });
  test::waitUntil([&] { return ready; }, 10s);
  const double ms = timer.nsecsElapsed() / 1e6;
  runTask(transport->close(), 10s);
  return ready ? ms : -1;
}

// The system client doing the same: a pty shell (-tt) until its first output, over the key
// exchange and cipher libssh 0.10 picks first, so both sides pay for the same handshake.
double systemSshMs(quint16 port = sshd().port()) {
  QElapsedTimer timer;
  timer.start();
  QProcess ssh;
  QStringList arguments = sshd().sshArguments();
  arguments[arguments.indexOf("-p") + 1] = QString::number(port);
  arguments << "-tt"
            << "-o"
            << "KexAlgorithms=curve25519-sha256"
            << "-o"
            << "Ciphers=chacha20-poly1305@openssh.com";
  ssh.start("ssh", arguments);
  const bool ready = ssh.waitForReadyRead(30000);
  const double ms = timer.nsecsElapsed() / 1e6;
  ssh.kill();
  ssh.waitForFinished(5000);
  return ready ? ms : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Prompt beside prompt: our connect, login and pty shell until its first output, and
// `ssh -tt` until its first output, alternated; medians, since one slow handshake on a busy
// machine would move a mean.
void BM_ConnectToReadyShellBesideOpenSsh(benchmark::State& state) {
  bench::ensureApplication();
  std::vector<double> ours;
  std::vector<double> theirs;
  for (auto _ : state) {
    const double one = connectToReadyShellMs();
    const double other = systemSshMs();
    if (one < 0 || other < 0) {
      state.SkipWithError("a connection failed");
      return;
    }
    ours.push_back(one);
    theirs.push_back(other);
    state.SetIterationTime(one / 1000);
  }
  state.counters["ours_median_ms"] = median(ours);
  state.counters["ssh_tt_median_ms"] = median(theirs);
  state.counters["ratio_of_medians"] = median(ours) / median(theirs);
}
BENCHMARK(BM_ConnectToReadyShellBesideOpenSsh)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// The round trips each client waits for from its start to the first output of the shell: the
// same connect through a proxy that holds every byte back, less the connect without it, over
// the round trip the delay adds. Medians of the alternated runs; a step that answers at once
// on loopback costs one such round trip each on a real network.
void BM_ConnectRoundTripsBesideOpenSsh(benchmark::State& state) {
  bench::ensureApplication();
  constexpr auto kLatency = 40ms;  // each way
  test::FaultProxy proxy(sshd().host(), sshd().port());
  std::vector<double> ours[2];
  std::vector<double> theirs[2];
  int round = 0;
  for (auto _ : state) {
    for (const int delayed : {0, 1}) {
      if (delayed) {
        proxy.delay(kLatency);
      } else {
        proxy.pass();
      }
      const bool oursFirst = ++round % 2 == 1;
      double other = oursFirst ? 0 : systemSshMs(proxy.port());
      const double one = connectToReadyShellMs(proxy.port());
      if (oursFirst) other = systemSshMs(proxy.port());
      if (one < 0 || other < 0) return state.SkipWithError("a connection failed");
      ours[delayed].push_back(one);
      theirs[delayed].push_back(other);
    }
    state.SetIterationTime(ours[1].back() / 1000);
  }
  const double perRoundTrip = 2.0 * double(kLatency.count());
  state.counters["ours_round_trips"] = (median(ours[1]) - median(ours[0])) / perRoundTrip;
  state.counters["ssh_tt_round_trips"] = (median(theirs[1]) - median(theirs[0])) / perRoundTrip;
}
BENCHMARK(BM_ConnectRoundTripsBesideOpenSsh)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OutputThroughput100MiB(benchmark::State& state) {
  bench::ensureApplication();
  SshClientConnector connector(nullptr);
  auto transport =
      runTask(connector.connect(fixtureKey(), {sshd().host(), sshd().port(), sshd().user()}, 10s, &trustAll), 30s);
  constexpr qint64 kBytes = 100LL * 1024 * 1024;
  for (auto _ : state) {
    auto process = runTask(transport->openProcess(QStringLiteral("head -c %1 /dev/zero").arg(kBytes)), 30s);
    qint64 received = 0;
    QObject::connect(process.get(), &SshProcess::stdoutData,
                     [&received](const QByteArray& block) { received += block.size(); });
    runTask(process->exitCode(), 120s);
    if (received != kBytes) {
      state.SkipWithError("short output");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  runTask(transport->close(), 10s);
}
BENCHMARK(BM_OutputThroughput100MiB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// 64 MiB to a reader of about 32 MB/s: how much waits for it at most (the largest block it
// is handed), beside the time the whole takes.
void BM_SlowReader64MiB(benchmark::State& state) {
  bench::ensureApplication();
  SshClientConnector connector(nullptr);
  auto transport =
      runTask(connector.connect(fixtureKey(), {sshd().host(), sshd().port(), sshd().user()}, 10s, &trustAll), 30s);
  constexpr qint64 kBytes = 64LL * 1024 * 1024;
  qsizetype largest = 0;
  for (auto _ : state) {
    auto process = runTask(transport->openProcess(QStringLiteral("head -c %1 /dev/zero").arg(kBytes)), 30s);
    qint64 received = 0;
    QObject::connect(process.get(), &SshProcess::stdoutData, [&](const QByteArray& block) {
      received += block.size();
      largest = std::max(largest, block.size());
      QThread::usleep(static_cast<unsigned long>(block.size() / 32));
    });
    runTask(process->exitCode(), 300s);
    if (received != kBytes) {
      state.SkipWithError("short output");
      return;
    }
  }
  state.counters["largest_block_KiB"] = static_cast<double>(largest) / 1024;
  state.SetBytesProcessed(state.iterations() * kBytes);
  runTask(transport->close(), 10s);
}
BENCHMARK(BM_SlowReader64MiB)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int loopbackSocket(quint16 port, bool listen) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (listen) {
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
  } else if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

quint16 portOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Small messages echoed through a local forward (client -> forward -> sshd -> echo and
// back): what an interactive protocol over a tunnel feels.
void BM_ForwardedRoundTrip(benchmark::State& state) {
  bench::ensureApplication();
  // One-connection echo server on its own thread.
  const int listenFd = loopbackSocket(0, true);
  std::thread echo([listenFd] {
    const int fd = ::accept(listenFd, nullptr, nullptr);
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) ::send(fd, buffer, size_t(got), MSG_NOSIGNAL);
    ::close(fd);
  });
  SshClientConnector connector(nullptr);
  auto transport =
      runTask(connector.connect(fixtureKey(), {sshd().host(), sshd().port(), sshd().user()}, 10s, &trustAll), 30s);
  auto forward = runTask(transport->openLocalForward("127.0.0.1", 0, "127.0.0.1", portOf(listenFd)), 30s);
  const int client = loopbackSocket(quint16(forward->boundPort()), false);
  std::vector<double> micros;
  const char message[16] = "fifteen bytes!";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ::send(client, message, sizeof message, MSG_NOSIGNAL);
    size_t have = 0;
    char answer[sizeof message];
    while (have < sizeof answer) {
      pollfd ready{client, POLLIN, 0};
      if (::poll(&ready, 1, 2000) <= 0) break;
      const ssize_t got = ::recv(client, answer + have, sizeof answer - have, 0);
      if (got <= 0) break;
      have += size_t(got);
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (have < sizeof answer) {
      state.SkipWithError("no echo");
      break;
    }
    micros.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  ::close(client);
  runTask(forward->close(), 10s);
  runTask(transport->close(), 10s);
  echo.join();
  ::close(listenFd);
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_ForwardedRoundTrip)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorindal
