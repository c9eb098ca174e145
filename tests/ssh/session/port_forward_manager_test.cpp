// The manager's order of events when connections change while forwards are still opening.
#include "ssh/session/port_forward_manager.h"
#include "core/connection_log_impl.h"

#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QCoroTimer>
#include <QTimer>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Records what was opened and closed; every opening takes a moment of real event-loop time.
struct Ledger {
  QStringList events;
  // Raised when a handle is made and lowered by its first close, so 0 at the end means no forward
  // was left behind.
  int open = 0;
};

// Writes its closing to the ledger once: closed_ makes further close() calls do nothing, so the
// open count cannot drop twice.
class FakeForward final : public ForwardHandle {
 public:
  FakeForward(Ledger& ledger, QString name) : ledger_(ledger), name_(std::move(name)) { ++ledger_.open; }
  int boundPort() const override { return 1; }
  QCoro::Task<void> close() override {
    if (!closed_) {
      closed_ = true;
      --ledger_.open;
      ledger_.events << "close " + name_;
    }
    co_return;
  }

 private:
  Ledger& ledger_;
  QString name_;
  bool closed_ = false;
};

// Every kind of forward goes through the same delayed opening, with the name telling connections
// apart in the ledger. exec and the shell and process openers are plain functions that throw at
// the call, so an unexpected use does not pass unnoticed as a result.
class FakeForwardTransport final : public SshTransport {
 public:
  FakeForwardTransport(Ledger& ledger, QString name) : ledger_(ledger), name_(std::move(name)) {}

  QCoro::Task<std::shared_ptr<ForwardHandle>> openLocalForward(QString, int bindPort, QString, int) override {
    return openAfterAMoment(bindPort);
  }
  QCoro::Task<std::shared_ptr<ForwardHandle>> openRemoteForward(QString, int bindPort, QString, int) override {
    return openAfterAMoment(bindPort);
  }
  QCoro::Task<std::shared_ptr<ForwardHandle>> openDynamicForward(QString, int bindPort) override {
    return openAfterAMoment(bindPort);
  }
  QCoro::Task<SshExecResult> exec(QString, std::optional<QString>, std::chrono::milliseconds) override {
    throw std::logic_error("not used");
  }
  QCoro::Task<std::shared_ptr<SshShell>> openShell(int, int, std::optional<QString>) override {
    throw std::logic_error("not used");
  }
  QCoro::Task<std::shared_ptr<SshProcess>> openProcess(QString) override { throw std::logic_error("not used"); }
  QCoro::Task<void> ping(std::chrono::milliseconds) override { co_return; }
  QCoro::Task<void> close() override { co_return; }
  void destroy() override {}
  bool isClosed() const override { return false; }
  QCoro::Task<void> done() override { co_return; }

 private:
  // The coroutine suspends for 20 ms while the event loop runs, which gives a test the gap in
  // which to detach, attach again or destroy the manager. The opening is recorded after the wait,
  // as on a slow link.
  QCoro::Task<std::shared_ptr<ForwardHandle>> openAfterAMoment(int bindPort) {
    QTimer moment;
    moment.setSingleShot(true);
    moment.start(20ms);
    co_await qCoro(moment).waitForTimeout();
    // Port 666 is the one that fails, after the wait and before anything reaches the ledger.
    if (bindPort == 666) throw std::runtime_error("address in use");
    const QString name = name_ + ":" + QString::number(bindPort);
    ledger_.events << "open " + name;
    co_return std::make_shared<FakeForward>(ledger_, name);
  }

  Ledger& ledger_;
  QString name_;
};

PortForwardItemPtr localForward(const QString& id, int bindPort) {
  PortForwardItem::Fields fields;
  fields.kind = PortForwardKind::local;
  fields.bindPort = bindPort;
  return std::make_shared<const PortForwardItem>(id, Timestamp::now(), fields);
}

class PortForwardManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { runTask(log_.init()); }

  test::TempSupportDir dir_;
  test::ManualClock clock_;
  ConnectionLogImpl log_{dir_.filePath("connection_log.json"), clock_};
  Ledger ledger_;
  PortForwardManager manager_{"me@host:22", QString("h"), log_};
};

TEST_F(PortForwardManagerTest, DetachDuringAnOpeningLeavesNothingOpenOnceItCompletes) {
  FakeForwardTransport connection(ledger_, "a");
  // A QCoro task starts running as soon as it is called, so the first opening is already waiting
  // when detach() begins. The task is kept and finished later.
  QCoro::Task<void> attaching = manager_.attach(&connection, {localForward("1", 1), localForward("2", 2)});
  runTask(manager_.detach());
  runTask(std::move(attaching));
  // The late forward does open on the connection and is then closed, since the detach came while
  // it was waiting.
  EXPECT_EQ(ledger_.events, (QStringList{"open a:1", "close a:1"}));  // the second is never tried
  EXPECT_EQ(ledger_.open, 0);
  EXPECT_EQ(manager_.openCount(), 0);
}

TEST_F(PortForwardManagerTest, ANewAttachClosesTheFirstConnectionsForwardsBeforeOpeningItsOwn) {
  FakeForwardTransport first(ledger_, "a"), second(ledger_, "b");
  runTask(manager_.attach(&first, {localForward("1", 1), localForward("2", 2)}));
  runTask(manager_.attach(&second, {localForward("1", 1)}));
  ASSERT_EQ(ledger_.events.size(), 5);
  // Two opens, two closes and the new open make five events; the middle pair is sorted because the
  // closes may finish in either order.
  QStringList closes = ledger_.events.mid(2, 2);
  closes.sort();  // in no particular order
  EXPECT_EQ(ledger_.events.mid(0, 2), (QStringList{"open a:1", "open a:2"}));
  EXPECT_EQ(closes, (QStringList{"close a:1", "close a:2"}));
  EXPECT_EQ(ledger_.events.last(), "open b:1");
  EXPECT_EQ(ledger_.open, 1);
  EXPECT_EQ(manager_.openCount(), 1);
}

TEST_F(PortForwardManagerTest, AnAttachOverlappedByANewerOneStopsAndClosesWhatItOpenedLate) {
  FakeForwardTransport first(ledger_, "a"), second(ledger_, "b");
  QCoro::Task<void> stale = manager_.attach(&first, {localForward("1", 1), localForward("2", 2)});
  // The newer attach starts while a:1 is still waiting. When a:1 opens it belongs to an outdated
  // attach, so it is closed, a:2 is skipped and b:3 remains as the one open forward.
  runTask(manager_.attach(&second, {localForward("3", 3)}));
  runTask(std::move(stale));
  EXPECT_EQ(ledger_.open, 1);
  EXPECT_EQ(manager_.openCount(), 1);
  EXPECT_FALSE(ledger_.events.contains("open a:2"));
}

// The session that owns the manager may go (and take the manager with it) while a forward
// is still opening on a slow link; the late forward must not land in the departed manager.
TEST_F(PortForwardManagerTest, AForwardThatOpensAfterItsManagerWentIsClosed) {
  FakeForwardTransport connection(ledger_, "a");
  auto owned = std::make_unique<PortForwardManager>("me@host:22", QString("h"), log_);
  QCoro::Task<void> attaching = owned->attach(&connection, {localForward("1", 1), localForward("2", 2)});
  // The manager is destroyed but the task is not, so the coroutine goes on afterwards and has to
  // notice that its manager is gone before it touches any member.
  owned.reset();
  runTask(std::move(attaching));
  EXPECT_EQ(ledger_.events, (QStringList{"open a:1", "close a:1"}));  // the second is never tried
  EXPECT_EQ(ledger_.open, 0);
}

TEST_F(PortForwardManagerTest, AFailureIsLoggedOnceAndTheRestStillOpen) {
  FakeForwardTransport connection(ledger_, "a");
  // The failing forward stands in the middle, so the third shows that the loop goes on after an
  // error and the first that nothing already open is undone.
  runTask(manager_.attach(&connection, {localForward("1", 1), localForward("bad", 666), localForward("3", 3)}));
  EXPECT_EQ(manager_.openCount(), 2);
  const QList<LogEntry> entries = log_.recent();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].event, "forward_failed");
  EXPECT_EQ(entries[0].detail, "local 127.0.0.1:666");
  EXPECT_EQ(entries[0].endpoint, "me@host:22");
  EXPECT_EQ(entries[0].hostId, "h");
}

}  // namespace
}  // namespace quorindal
