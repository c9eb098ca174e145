// The account's security events are read again when the application comes back to the
// foreground, at most once per two minutes.

#include "engine/engine_services.h"
#include "fake_account_service.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/app/account_events_poller.h"
#include "ui/app/account_providers.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

TEST(AccountEventsInTheForeground, ReturningToTheForegroundPollsWhenTheLastPollIsOverTwoMinutesOld) {
  FakeAccountService account;
  account.setEmail(QString("ada@example.com"));
  account.setStatus(AccountStatus::signedIn);
  // The store and the clock reach the container through shared pointers whose deleters do nothing.
  // They stay owned by this test and are declared before the container so that they outlive it.
  FakePreferenceStore store;
  ManualClock clock;
  auto services = std::make_shared<EngineServices>();
  services->account = &account;
  ProviderContainer container({
      ProviderContainer::overrideWithValue(engineProvider, services),
      ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                           std::shared_ptr<PreferenceStore>(&store, [](auto*) {})),
      ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&clock, [](auto*) {})),
  });
  const std::shared_ptr<AccountEventsPoller> poller = container.read(accountEventsProvider);
  // A running total over the recorded calls, so each step below states the sum so far, not the
  // polls it added.
  const auto polls = [&] { return account.calls.filter("events(").size(); };
  ASSERT_TRUE(waitUntil([&] { return polls() == 1; })) << "the first poll at sign-in";
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);

  struct Step {
    std::chrono::milliseconds later;
    Qt::ApplicationState state;
    int pollsAfter;
  };
  // The limit is strict. At 120 s the last poll is exactly two minutes old and nothing happens; at
  // 121 s going inactive does not poll either, but the return at that same moment does. The last
  // step comes 60 s after that second poll, which is too soon.
  for (const Step& step : {Step{120s, Qt::ApplicationActive, 1}, Step{1s, Qt::ApplicationInactive, 1},
                           Step{0s, Qt::ApplicationActive, 2}, Step{60s, Qt::ApplicationActive, 2}}) {
    clock.advance(step.later);
    // Emitting the signal by hand stands in for the window system. It does not change what
    // applicationState() returns.
    Q_EMIT app->applicationStateChanged(step.state);
    // Lets queued work run before counting, so that a poll too many would show up as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(polls(), step.pollsAfter) << "after " << step.later.count() << " ms";
  }
}

}  // namespace
}  // namespace quorindal::test
