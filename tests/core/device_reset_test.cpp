/*
 * Checks the sequence that resets a device: named steps run one after another, each under a time
 * limit, and the names of those that threw or ran out of time are returned. A failing step must
 * not stop the later ones, since the wipe of the vault comes last. Time comes from a manual clock
 * that is advanced on each tick while the reset runs, so limits pass without real waiting. The
 * last test puts a real log file and vault behind the steps.
 */
#include "core/device_reset.h"
#include "core/connection_log_impl.h"
#include "core/notifier.h"
#include "support/fake_quick_unlock_store.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;
using test::runTask;

constexpr std::chrono::milliseconds kLimit = 2s;

// The co_return is never reached, but it makes this function a coroutine. Without it the exception
// would leave the call itself instead of being carried by the returned task.
QCoro::Task<void> failing(QStringList* ran, QString name) {
  ran->append(name);
  throw std::runtime_error("relay refused");
  co_return;
}

// Never ends by itself: only `release` lets it finish, long after its limit.
QCoro::Task<void> hanging(QStringList* ran, QString name, NotifierSignals* release) {
  ran->append(name);
  // Pointers and the name are parameters, so they live in the coroutine frame and are still valid
  // when the signal resumes it after the caller has moved on.
  co_await qCoro(release, &NotifierSignals::changed);
  ran->append(name + QStringLiteral(" ended late"));
}

QCoro::Task<void> recording(QStringList* ran, QString name) {
  ran->append(name);
  co_return;
}

class DeviceResetTest : public ::testing::Test {
 protected:
  // The hanging steps end while what they write to is still here (their resume is queued).
  void TearDown() override {
    Q_EMIT release_.changed();
    QCoreApplication::processEvents();
  }

  // Each tick moves the clock by 500 ms, so the 2 s limit of a hanging step is used up after four
  // ticks.
  QStringList runAdvancing(DeviceReset& reset, bool wipe) {
    return test::runTaskTicking(reset.run(wipe), [this] { clock_.advance(500ms); });
  }
  DeviceResetStep step(const QString& name, std::function<QCoro::Task<void>(QStringList*, QString)> body,
                       bool onlyWhenWiping = false) {
    // The stored lambda is not a coroutine itself: it hands its values to body as arguments, so a
    // running step does not depend on the lambda's captures.
    return {name, [this, name, body] { return body(&ran_, name); }, onlyWhenWiping};
  }
  DeviceResetStep hangingStep(const QString& name) {
    return {name, [this, name] { return hanging(&ran_, name, &release_); }};
  }

  ManualClock clock_;
  NotifierSignals release_;
  QStringList ran_;
};

TEST_F(DeviceResetTest, EveryStepRunsInOrderPastOneThatFailsAndOneThatHangs) {
  DeviceReset reset(clock_, kLimit);
  reset.add(step("remote_access_off", failing));
  reset.add(hangingStep("revoke_links"));
  reset.add(step("close_sessions", recording));
  reset.add(step("clear_connection_log", recording, /*onlyWhenWiping=*/true));

  ::testing::internal::CaptureStderr();
  const QStringList failed = runAdvancing(reset, /*wipe=*/true);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(ran_, QStringList({"remote_access_off", "revoke_links", "close_sessions", "clear_connection_log"}));
  // A step that ran out of time is listed just like one that threw, in the order they ran.
  EXPECT_EQ(failed, QStringList({"remote_access_off", "revoke_links"}));
  // The report names the type of the exception and not its text, which could carry details that do
  // not belong in a log.
  EXPECT_NE(err.find("remote_access_off failed (runtime_error)"), std::string::npos) << err;
  EXPECT_NE(err.find("revoke_links did not finish in time"), std::string::npos) << err;
  EXPECT_EQ(err.find("relay refused"), std::string::npos) << "failure texts stay out of the report";

  // The hung step's late end changes nothing any more.
  Q_EMIT release_.changed();
  // A step past its limit is abandoned but not destroyed, so it can still resume and write to
  // ran_.
  EXPECT_TRUE(test::waitUntil([&] { return ran_.last() == "revoke_links ended late"; }));
}

TEST_F(DeviceResetTest, StepsForAWipeOnlyRunWhenWiping) {
  DeviceReset reset(clock_, kLimit);
  reset.add(step("close_sessions", recording));
  reset.add(step("clear_connection_log", recording, /*onlyWhenWiping=*/true));

  EXPECT_TRUE(runAdvancing(reset, /*wipe=*/false).isEmpty());
  EXPECT_EQ(ran_, QStringList({"close_sessions"}));
}

TEST_F(DeviceResetTest, AStepEndingJustInsideItsLimitCountsAsDone) {
  DeviceReset reset(clock_, kLimit);
  reset.add({"slow", [this] {
               // The inner lambda is a coroutine and a temporary. Captures would be gone once it
               // is destroyed, so the clock and the list are passed as parameters, which the frame
               // keeps.
               return [](ManualClock* clock, QStringList* ran) -> QCoro::Task<void> {
                 co_await sleepFor(*clock, kLimit - 1ms);
                 ran->append("slow done");
               }(&clock_, &ran_);
             }});
  // Ticks of 1 ms let the clock stop at 1999 ms, where the step ends but its limit has not passed.
  // With ticks of 500 ms it would jump from 1500 to 2000 and reach both at once.
  EXPECT_TRUE(test::runTaskTicking(
                  reset.run(false), [this] { clock_.advance(1ms); }, 5000)
                  .isEmpty());
  EXPECT_EQ(ran_, QStringList({"slow done"}));
}

// A wipe clears the real connection log file and the real vault even when the steps before
// failed or hung, as the engine's reset runs them.
TEST_F(DeviceResetTest, AWipeClearsTheLogAndTheVaultAfterFailingAndHangingSteps) {
  test::TempSupportDir dir;
  ConnectionLogImpl log(dir.filePath("connection_log.json"), clock_);
  runTask(log.init());
  log.add({.endpoint = "root@db:22", .event = "connected", .hostId = "h1", .detail = "tmux"});
  ASSERT_TRUE(runTask(log.flush()));
  test::FakeQuickUnlockStore quickUnlock;
  FileVaultStore store(dir.path());
  LocalVault vault("test-pc", quickUnlock, "Unlock", store, clock_);
  runTask(vault.init());
  runTask(vault.create("correct horse battery staple"));
  // Makes sure that there is a document to remove, or its absence at the end would prove nothing.
  ASSERT_TRUE(QFileInfo::exists(store.documentPath()));

  // Clearing the log runs on its file worker, in real time: the manual clock moves slowly here.
  DeviceReset reset(clock_, 10s);
  reset.add(step("remote_access_off", failing));
  reset.add(hangingStep("close_sessions"));
  reset.add({"clear_connection_log", [&log] { return log.clear(); }, true});
  reset.add({"wipe_local_vault", [&vault] { return vault.wipeDevice(); }, true});
  ::testing::internal::CaptureStderr();
  const QStringList failed = test::runTaskTicking(reset.run(/*wipe=*/true), [this] {
    // The 10 s limit takes 100 ticks of 100 ms. With at least 10 ms of sleep in each, the file
    // work gets about one real second before its step would count as hung.
    QThread::msleep(10);
    clock_.advance(100ms);
  });
  ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(failed, QStringList({"remote_access_off", "close_sessions"}));
  EXPECT_TRUE(log.recent().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(log.file()));
  EXPECT_FALSE(QFileInfo::exists(store.documentPath()));
  EXPECT_EQ(vault.status().value(), VaultStatus::uninitialized);
}

}  // namespace
}  // namespace quorindal
