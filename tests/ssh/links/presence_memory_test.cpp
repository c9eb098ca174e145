// Presence before a relay dial: asked once per device, then good for 15 minutes from the last
// confirmation or use; refreshed by an unlock, forgotten at sign-out.

#include "ssh/links/presence_memory.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Steers PresenceMemory with a hand-set clock and a confirmation callback that logs each name it
// is asked about, so a test can tell a remembered device from one asked about again. dialAt sets
// the time, runs one confirmation and compares the length of asked before and after. The callback
// reads answer and error when it runs, so a test can change them between dials.
class PresenceTest : public ::testing::Test {
 protected:
  PresenceTest() {
    presence.setConfirmation([this](QString name) -> QCoro::Task<bool> {
      asked.append(name);
      if (error) throw PresenceException(*error);
      co_return answer;
    });
  }
  // Moves the clock to hh:mm (from 10:00) and dials the device; whether the person was asked.
  bool dialAt(int minutes, const QString& device = QStringLiteral("desk")) {
    clock.set(start.addSecs(minutes * 60));
    const qsizetype before = asked.size();
    EXPECT_TRUE(runTask(presence.confirmRemoteTerminal(device, device + QStringLiteral(" name"))));
    return asked.size() > before;
  }

  // clock is built from start and presence from clock, so these three must stay in this order.
  QDateTime start{QDate(2026, 1, 1), QTime(10, 0), Qt::UTC};
  ManualClock clock{start};
  PresenceMemory presence{clock};
  QStringList asked;
  bool answer = true;
  std::optional<QString> error;
};

TEST_F(PresenceTest, AConfirmationLastsFifteenMinutesFromItsLastUse) {
  // The use at 14 moves the end to 29 and the use at 28 moves it to 43. The dial at 43 is exactly
  // 15 minutes later and asks again, so the limit itself no longer counts as remembered; 72 is
  // only 14 after 58.
  const struct {
    int minute;
    bool asked;
  } dials[] = {{0, true}, {14, false}, {28, false}, {43, true}, {58, true}, {72, false}};
  for (const auto& dial : dials) EXPECT_EQ(dialAt(dial.minute), dial.asked) << "at minute " << dial.minute;
  EXPECT_EQ(asked.first(), "desk name");
  EXPECT_TRUE(dialAt(72, QStringLiteral("other")));  // each device on its own
}

TEST_F(PresenceTest, ARefusalIsNotRememberedAndAnErrorPassesOn) {
  answer = false;
  EXPECT_FALSE(runTask(presence.confirmRemoteTerminal("desk", "Desk")));
  EXPECT_FALSE(runTask(presence.confirmRemoteTerminal("desk", "Desk")));
  EXPECT_EQ(asked.size(), 2);
  error = "LocalAuthException: locked_out";
  try {
    runTask(presence.confirmRemoteTerminal("desk", "Desk"));
    ADD_FAILURE() << "no PresenceException";
  } catch (const PresenceException& failed) {
    EXPECT_EQ(failed.toString(), "PresenceException(LocalAuthException: locked_out)");
  }
  error.reset();
  answer = true;
  EXPECT_TRUE(dialAt(0));
}

TEST_F(PresenceTest, AnUnlockRefreshesRememberedDevicesAndASignOutForgetsThem) {
  EXPECT_TRUE(dialAt(0));
  clock.set(start.addSecs(14 * 60));
  presence.refresh();
  // Minute 28 is past the first limit of 15 but 14 minutes after the refresh at 14.
  EXPECT_FALSE(dialAt(28, "desk"));
  EXPECT_TRUE(dialAt(28, "never-seen"));  // refresh adds nobody
  presence.forget();
  // The use at 28 would have covered minute 29, so only forget() explains the new question.
  EXPECT_TRUE(dialAt(29));
}

TEST_F(PresenceTest, WithoutAConfirmationEveryTerminalOpensAndNothingIsRemembered) {
  presence.setConfirmation({});
  EXPECT_TRUE(runTask(presence.confirmRemoteTerminal("desk", "Desk")));
  presence.setConfirmation([this](QString name) -> QCoro::Task<bool> {
    asked.append(name);
    co_return true;
  });
  // Had the unasked pass at minute 0 been remembered, this dial a minute later would not ask.
  EXPECT_TRUE(dialAt(1));
}

}  // namespace
}  // namespace quorindal::test
