// A session opened and closed over and over, as a program that runs for weeks does: nothing of
// a closed session may stay behind (a coroutine frame still suspended, a connection still held,
// a socket still open), or memory grows with every session the user ever opened.
#include "ssh/manager/session_manager_fixture.h"

#include "ssh/session/terminal_session.h"
#include "ssh/transport/ssh_io_thread.h"
#include "support/heap_in_use.h"
#include "support/test_ssh_server.h"
#include "vault/host_item.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// glibc keeps up to seven freed blocks of each small size per thread (its tcache) and counts
// them as in use: they fill over tens of cycles and hand nothing back, so they look exactly
// like a leak, of hundreds of bytes a cycle. The heap is measured in a run of its own without
// them.
constexpr char kNoThreadCaches[] = "glibc.malloc.tcache_count=0";

bool threadCachesOff() {
#ifdef __SANITIZE_ADDRESS__
  return true;  // the sanitizer counts live blocks itself
#else
  return qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String(kNoThreadCaches));
#endif
}

// How much the samples grow from one to the next: the median of the slopes between every two
// of them, which a few samples taken amid a burst (a pool thread ending, a write in flight) do
// not move.
double medianSlope(const std::vector<long long>& samples) {
  std::vector<double> slopes;
  for (size_t i = 0; i < samples.size(); ++i) {
    for (size_t j = i + 1; j < samples.size(); ++j) slopes.push_back(double(samples[j] - samples[i]) / double(j - i));
  }
  std::nth_element(slopes.begin(), slopes.begin() + long(slopes.size() / 2), slopes.end());
  return slopes[slopes.size() / 2];
}

class SessionCycleSshdTest : public SessionManagerTest {
 protected:
  SessionCycleSshdTest() {
    rebuild([](SessionManagerImpl::Services& services) { services.connectTimeout = 10s; });
    const Timestamp now = Timestamp::fromDateTime(clock.now());
    put(std::make_shared<const KnownHostItem>(VaultIds::random(), now,
                                              KnownHostItem::Fields{.address = sshd.host(),
                                                                    .port = sshd.port(),
                                                                    .keyType = "ssh-ed25519",
                                                                    .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                    .firstSeenAt = now}));
    hostId = VaultIds::random();
    put(std::make_shared<const HostItem>(hostId, now,
                                         HostItem::Fields{.label = "web",
                                                          .address = sshd.host(),
                                                          .port = sshd.port(),
                                                          .username = sshd.user(),
                                                          .password = sshd.password(),
                                                          .persistence = SessionPersistence::none}));
  }

  // The log keeps its newest 1000 entries: filled with what one cycle writes, it stays the same
  // size. Each filler holds its strings as a cycle's entries do: its own copy of a text made at
  // run time, the shared literal of a fixed one (which has no block to copy).
  void fillLogWithCycles() {
    const QList<LogEntry> written = log->recent();
    ASSERT_FALSE(written.isEmpty());
    const auto own = [](const QString& text) {
      return text.data_ptr().isMutable() ? QString(text.constData(), text.size()) : text;
    };
    for (int i = 0; i < 1000; ++i) {
      const LogEntry& entry = written[i % written.size()];
      log->add({own(entry.endpoint), own(entry.event), entry.hostId, own(entry.detail.value_or(QString()))});
    }
  }

  // Opens the host, waits until it is connected, closes it; whether every step happened and the
  // connection's I/O thread ended (nothing holds the connection any more).
  bool cycle() {
    const TerminalSessionPtr session = runTask(manager->openHost(hostId), 20s);
    if (!waitUntil([&] { return session->state() == LinkState::connected; }, 20s)) return false;
    runTask(session->close(), 20s);
    if (!waitUntil([&] { return manager->sessions().value().isEmpty(); }, 20s)) return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    links->calls.clear();  // the test's own record, not the program's
    return SshIoThread::waitForAll(10s);
  }

  TestSshServer sshd;
  QString hostId;
};

TEST_F(SessionCycleSshdTest, ASessionOpenedAndClosedOverAndOverLeavesTheHeapAndDescriptorsFlat) {
  if (!threadCachesOff()) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GLIBC_TUNABLES", kNoThreadCaches);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForFinished(240000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return;
  }
  // Caches, pools and the first connection's one-time work settle first.
  ASSERT_TRUE(cycle());
  fillLogWithCycles();
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
  const int descriptorsBefore = openDescriptorCount();
  std::vector<long long> heap;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(cycle()) << "cycle " << i;
    heap.push_back(heapBytesInUse());
  }
  // A closed session's frames left suspended would hold about a kilobyte or more each cycle; a
  // leak of 250 bytes a cycle already shows.
  EXPECT_LT(medianSlope(heap), 160) << "bytes a cycle";
  EXPECT_LE(openDescriptorCount(), descriptorsBefore);
}

}  // namespace
}  // namespace quorindal::test
