#include "ui/util/link_countdown.h"

#include "l10n/app_localizations.h"
#include "support/manual_clock.h"
#include "ui/util/link_status_text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

class LinkCountdownTest : public ::testing::Test {
 protected:
  LinkStatus retryIn(std::chrono::milliseconds delay, bool waiting = false) const {
    LinkStatus s;
    s.state = LinkState::reconnecting;
    s.attempt = 2;
    s.reason = QStringLiteral("timeout");
    s.nextRetryAt = Timestamp::fromDateTime(clock.now()).addMillis(delay.count());
    s.waiting = waiting;
    return s;
  }

  test::ManualClock clock;
  AppLocalizationsEn en;
  QStringList shown;
  LinkCountdown countdown{clock,
                          [this](const LinkStatus& s, Timestamp now) { shown << linkStatusDetailText(en, s, now); }};
};

TEST_F(LinkCountdownTest, CountsDownEachSecondAndStopsWhenTheStatusNoLongerWaits) {
  countdown.setStatus(retryIn(3s));
  clock.advance(1s);
  clock.advance(1s);
  clock.advance(1s);
  EXPECT_EQ(shown, QStringList({"Reconnecting, attempt 2 · timed out · retrying in 3 s",
                                "Reconnecting, attempt 2 · timed out · retrying in 2 s",
                                "Reconnecting, attempt 2 · timed out · retrying in 1 s",
                                "Reconnecting, attempt 2 · timed out · retrying in 0 s"}));
  EXPECT_TRUE(countdown.isTicking()) << "the status still waits for its retry";

  LinkStatus connected;
  connected.state = LinkState::connected;
  countdown.setStatus(connected);
  EXPECT_FALSE(countdown.isTicking());
  shown.clear();
  clock.advance(5s);
  EXPECT_EQ(shown, QStringList({})) << "a stopped countdown shows nothing more";
  EXPECT_EQ(clock.pendingCalls(), 0);
}

TEST_F(LinkCountdownTest, DoesNotTickWithoutARetryTimeOrWhileWaitingForTheNetwork) {
  LinkStatus noTime = retryIn(3s);
  noTime.nextRetryAt.reset();
  LinkStatus offline = retryIn(3s);
  offline.state = LinkState::offline;
  for (const LinkStatus& status : {noTime, retryIn(3s, true), offline}) {
    countdown.setStatus(status);
    EXPECT_FALSE(countdown.isTicking()) << toString(status.state).toStdString();
    EXPECT_EQ(clock.pendingCalls(), 0);
  }
}

TEST_F(LinkCountdownTest, ANewStatusKeepsOneTimerAndItEndsWithTheCountdown) {
  countdown.setStatus(retryIn(5s));
  countdown.setStatus(retryIn(8s));
  EXPECT_EQ(clock.pendingCalls(), 1);
  {
    LinkCountdown other(clock, {});
    other.setStatus(retryIn(5s));
    EXPECT_EQ(clock.pendingCalls(), 2);
  }
  EXPECT_EQ(clock.pendingCalls(), 1);
}

}  // namespace
}  // namespace quorindal
