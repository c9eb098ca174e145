// Writes to a host that reads slowly: the connection's I/O thread keeps serving the other
// channels while one write waits for the peer, and every byte arrives once it reads again.
#include "support/ssh_through_fault_proxy.h"

#include "ssh/transport/ssh_transport.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;
using SteadyClock = std::chrono::steady_clock;

std::chrono::milliseconds backlogSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

class WriteBacklogOnSshd : public test::SshThroughFaultProxy {};

TEST_F(WriteBacklogOnSshd, WritesThePeerDoesNotReadHoldNoOtherChannelAndArriveWhole) {
  // Each channel takes a window's worth (2 MB with OpenSSH); together more than the sockets'
  // buffers hold, so the rest waits on this side.
  constexpr int kChannels = 4;
  QByteArray data(3 << 20, Qt::Uninitialized);
  QRandomGenerator(13).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
  const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();

  std::vector<std::shared_ptr<SshProcess>> summing;
  std::vector<QByteArray> sums(kChannels);
  for (int i = 0; i < kChannels; ++i) {
    summing.push_back(runTask(transport_->openProcess("sha256sum"), 30s));
    QObject::connect(summing[i].get(), &SshProcess::stdoutData,
                     [&sums, i](const QByteArray& block) { sums[i] += block; });
  }
  const auto talking = runTask(transport_->openProcess("sleep 0.5; echo late"), 30s);
  QByteArray said;
  QObject::connect(talking.get(), &SshProcess::stdoutData, [&said](const QByteArray& block) { said += block; });

  proxy_.stallClient();
  const auto stalled = SteadyClock::now();
  for (const auto& process : summing) process->write(data);
  waitUntil([] { return false; }, 300ms);
  // The connection's thread still takes work: a local forward opens without the host, and
  // the other channel's output comes in (a thread held by a write, waiting for the peer to
  // read, took the work only after its time limit).
  const auto asked = SteadyClock::now();
  const auto forward = runTask(transport_->openLocalForward("127.0.0.1", 0, "127.0.0.1", 9), 30s);
  const std::chrono::milliseconds opened = backlogSince(asked);
  EXPECT_LT(opened, 1000ms);
  std::cout << "[ figure ] a forward opened while writes wait for the peer: " << opened.count() << " ms\n";
  ASSERT_TRUE(waitUntil([&] { return said == "late\n"; }, 5s)) << said.toStdString();
  EXPECT_LT(backlogSince(stalled), 2000ms);

  proxy_.pass();
  for (int i = 0; i < kChannels; ++i) {
    runTask(summing[i]->closeStdin(), 30s);
    EXPECT_EQ(runTask(summing[i]->exitCode(), 60s), 0);
    EXPECT_EQ(sums[i].left(64), expected) << "channel " << i;
  }
  const auto start = SteadyClock::now();
  EXPECT_EQ(runTask(transport_->exec("true", std::nullopt, 10s), 20s).exitCode, 0);
  EXPECT_LT(backlogSince(start), 1500ms);
}

}  // namespace
}  // namespace quorindal
