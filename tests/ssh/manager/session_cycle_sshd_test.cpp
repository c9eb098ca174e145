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

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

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
  // size. Each filler holds its own strings, as a cycle's entries do, not shared copies.
  void fillLogWithCycles() {
    const QList<LogEntry> written = log->recent();
    ASSERT_FALSE(written.isEmpty());
    const auto own = [](const QString& text) { return QString(text.constData(), text.size()); };
    for (int i = 0; i < 1000; ++i) {
      const LogEntry& entry = written[i % written.size()];
      std::optional<QString> hostId;
      if (entry.hostId) hostId = own(*entry.hostId);
      log->add({own(entry.endpoint), own(entry.event), hostId, own(entry.detail.value_or(QString()))});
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
  // Caches, pools and the first connection's one-time work settle first.
  ASSERT_TRUE(cycle());
  fillLogWithCycles();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
  const long long heapBefore = heapBytesInUse();
  const int descriptorsBefore = openDescriptorCount();
  constexpr int kCycles = 30;
  for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
  // A closed session's frames left suspended would hold about a kilobyte or more each cycle.
  EXPECT_LT((heapBytesInUse() - heapBefore) / kCycles, 1024);
  EXPECT_LE(openDescriptorCount(), descriptorsBefore);
}

}  // namespace
}  // namespace quorindal::test
