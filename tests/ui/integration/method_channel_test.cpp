// A call on a method channel that waits for its turn while the channel goes.
#include "ui/integration/method_channel.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {
namespace {

TEST(MethodChannelTest, ACallWaitingForItsTurnWhenTheChannelGoesReachesNothing) {
  auto channel = std::make_unique<MethodChannel>();
  int handled = 0;
  channel->runner().setMethodCallHandler([&handled](const MethodCall&) {
    ++handled;
    return MethodAnswer::success();
  });
  QCoro::Task<QVariant> calling = channel->app().invokeMethod(QStringLiteral("showWindow"));
  channel.reset();  // a test's own channel (the named ones stay to the end)

  EXPECT_THROW(runTask(std::move(calling)), MethodChannelException);
  EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace quorindal::test
