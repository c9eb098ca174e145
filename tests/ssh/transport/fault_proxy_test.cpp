// The fault proxy every reconnection test stands on, checked with the system ssh client
// through the real sshd fixture.
#include "support/fault_proxy.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoroiodevice.h>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// The fixture's ssh arguments aimed at the proxy instead, with extra options first.
QStringList throughProxy(const TestSshServer& sshd, const FaultProxy& proxy, const QStringList& options = {}) {
  QStringList arguments = options + sshd.sshArguments();
  const qsizetype port = arguments.indexOf("-p") + 1;
  arguments[port] = QString::number(proxy.port());
  return arguments;
}

struct SshRun {
  int exitCode = -1;
  QByteArray out, err;
  qint64 elapsedMs = 0;
};

SshRun ssh(const QStringList& arguments, const QString& command, int timeoutMs = 30000) {
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start("ssh", QStringList(arguments) << "--" << command);
  process.closeWriteChannel();
  SshRun run;
  if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
    run.exitCode = process.exitCode();
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(2000);
  }
  run.elapsedMs = clock.elapsed();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// An ssh session left running: started, logged in and waiting for input.
std::unique_ptr<QProcess> openSession(const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->start("ssh", QStringList(arguments) << "--"
                                               << "echo logged-in; exec cat");
  EXPECT_TRUE(process->waitForReadyRead(20000)) << process->readAllStandardError().toStdString();
  EXPECT_EQ(process->readAllStandardOutput(), "logged-in\n");
  return process;
}

// Waits for a running ssh to end; its exit code and how long it took.
std::pair<int, qint64> endOf(QProcess& process, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  if (!process.waitForFinished(limitMs)) return {-1, clock.elapsed()};
  return {process.exitCode(), clock.elapsed()};
}

TEST(FaultProxy, PassCarriesASessionBothWays) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  EXPECT_EQ(proxy.host(), "127.0.0.1");
  EXPECT_NE(proxy.port(), sshd.port());

  const SshRun run = ssh(throughProxy(sshd, proxy), "echo through; id -un");
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "through\n" + sshd.user().toUtf8() + "\n");

  // A larger stream in both directions arrives whole.
  QByteArray input;
  for (int i = 0; i < 20000; ++i) input += QByteArray::number(i) + '\n';
  QProcess process;
  process.start("ssh", throughProxy(sshd, proxy) << "--"
                                                 << "cat");
  process.write(input);
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.readAllStandardOutput(), input);
  EXPECT_EQ(proxy.acceptedConnections(), 2);
  EXPECT_TRUE(waitUntil([&] { return proxy.openConnections() == 0; }, 5s));
}

TEST(FaultProxy, ResetCutsOpenConnectionsAndRefusesNewOnesUntilPassAgain) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  auto session = openSession(throughProxy(sshd, proxy));
  EXPECT_EQ(proxy.openConnections(), 1);

  proxy.reset();
  const auto [code, ms] = endOf(*session, 10000);
  EXPECT_EQ(code, 255);
  EXPECT_LT(ms, 5000);
  const QByteArray cut = session->readAllStandardError();
  // A reset, not an orderly close ("Connection to … closed by remote host").
  EXPECT_FALSE(cut.contains("closed")) << cut.toStdString();
  EXPECT_EQ(proxy.openConnections(), 0);

  const SshRun refused = ssh(throughProxy(sshd, proxy), "true", 10000);
  // Only the failure is certain: whether ssh reports the reset depends on whether the RST
  // arrives before or after its first read, which varies with load.
  EXPECT_EQ(refused.exitCode, 255);

  proxy.pass();
  EXPECT_EQ(ssh(throughProxy(sshd, proxy), "true").exitCode, 0);

  // A one-off drop leaves the proxy passing.
  auto second = openSession(throughProxy(sshd, proxy));
  proxy.dropConnections();
  EXPECT_EQ(endOf(*second, 10000).first, 255);
  EXPECT_EQ(proxy.mode(), FaultProxy::Mode::pass);
  EXPECT_EQ(ssh(throughProxy(sshd, proxy), "true").exitCode, 0);
}

TEST(FaultProxy, BlackHoleSilencesOpenAndNewConnections) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  auto session = openSession(
      throughProxy(sshd, proxy, {"-o", "LogLevel=INFO", "-o", "ServerAliveInterval=1", "-o", "ServerAliveCountMax=2"}));

  proxy.blackHole();
  session->write("swallowed\n");
  const auto [code, ms] = endOf(*session, 15000);
  EXPECT_EQ(code, 255);
  EXPECT_GE(ms, 1500);  // no reset: only the keep-alive notices
  EXPECT_TRUE(session->readAllStandardError().contains("not responding"));
  EXPECT_EQ(session->readAllStandardOutput(), "");

  const SshRun silent = ssh(throughProxy(sshd, proxy, {"-o", "ConnectTimeout=2"}), "true", 20000);
  EXPECT_EQ(silent.exitCode, 255);
  EXPECT_GE(silent.elapsedMs, 1900);
  EXPECT_LT(silent.elapsedMs, 10000);
  EXPECT_TRUE(silent.err.contains("timed out")) << silent.err.toStdString();

  proxy.pass();
  const SshRun back = ssh(throughProxy(sshd, proxy), "echo back");
  EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
  EXPECT_EQ(back.out, "back\n");
}

// Reads the server's identification line through the proxy, as a coroutine on a local loop.
QCoro::Task<std::pair<QByteArray, qint64>> readBanner(quint16 port) {
  QTcpSocket socket;
  QElapsedTimer clock;
  clock.start();
  const bool connected =
      co_await qCoro(socket).connectToHost(QHostAddress(QHostAddress::LocalHost), port, QIODevice::ReadWrite, 5s);
  if (!connected) co_return std::make_pair(QByteArray(), clock.elapsed());
  QByteArray line;
  while (!line.contains('\n') && socket.state() == QAbstractSocket::ConnectedState) {
    co_await qCoro(socket).waitForReadyRead(5s);
    line += socket.readAll();
  }
  co_return std::make_pair(line, clock.elapsed());
}

TEST(FaultProxy, DelayHoldsBytesBackInOrderAndKeepsWorkingUnderACoroutine) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  const SshRun quick = ssh(throughProxy(sshd, proxy), "echo quick");
  ASSERT_EQ(quick.exitCode, 0) << quick.err.toStdString();

  proxy.delay(250ms);
  const auto [banner, bannerMs] = runTask(readBanner(proxy.port()));
  EXPECT_TRUE(banner.startsWith("SSH-2.0-")) << banner.toStdString();
  EXPECT_GE(bannerMs, 250);

  // A login takes several round trips, each now 500 ms longer.
  const SshRun slow = ssh(throughProxy(sshd, proxy), "echo slow");
  EXPECT_EQ(slow.exitCode, 0) << slow.err.toStdString();
  EXPECT_EQ(slow.out, "slow\n");
  EXPECT_GE(slow.elapsedMs, quick.elapsedMs + 1500);

  // Switching back lets what is held out at once; the open session goes on unharmed.
  auto session = openSession(throughProxy(sshd, proxy));
  proxy.delay(3000ms);
  session->write("held\n");
  proxy.pass();
  ASSERT_TRUE(session->waitForReadyRead(2000));
  EXPECT_EQ(session->readAllStandardOutput(), "held\n");
  session->closeWriteChannel();
  EXPECT_EQ(endOf(*session, 10000).first, 0);
}

}  // namespace
}  // namespace quorindal::test
