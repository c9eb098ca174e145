#include "core/after_first_frame.h"
#include "core/system_connectivity_source.h"
#include "support/manual_clock.h"

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace quorindal {
namespace {

// Whatever a case leaves held runs at its end: the next case starts with nothing held.
class AfterFirstFrameTest : public ::testing::Test {
 protected:
  void TearDown() override { firstFrameShown(); }
};

TEST_F(AfterFirstFrameTest, WithoutAHoldWorkRunsAtOnce) {
  QObject context;
  int runs = 0;
  afterFirstFrame(&context, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstFrameTest, HeldWorkRunsOnceInOrderWhenTheFrameIsShownUnlessItsContextWent) {
  holdUntilFirstFrame();
  QObject kept;
  auto gone = std::make_unique<QObject>();
  QStringList ran;
  afterFirstFrame(&kept, [&] { ran << "first"; });
  afterFirstFrame(gone.get(), [&] { ran << "of a context gone"; });
  afterFirstFrame(&kept, [&] {
    ran << "second";
    // Handed in while the held work runs: nothing waits any more.
    afterFirstFrame(&kept, [&] { ran << "handed in meanwhile"; });
  });
  gone.reset();
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_TRUE(holdingUntilFirstFrame());

  firstFrameShown();
  EXPECT_EQ(ran, (QStringList{"first", "second", "handed in meanwhile"}));
  EXPECT_FALSE(holdingUntilFirstFrame());

  firstFrameShown();
  afterFirstFrame(&kept, [&] { ran << "later"; });
  EXPECT_EQ(ran.size(), 4) << "nothing ran twice; later work ran at once";
}

// The network-information backend (GLib's or NetworkManager's plugin, the system bus) is not
// loaded while the program waits for its first frame; the interfaces answer meanwhile.
TEST_F(AfterFirstFrameTest, TheNetworkBackendLoadsOnlyOnceTheFrameIsShown) {
  if (QNetworkInformation::instance()) GTEST_SKIP() << "a backend was loaded before this case";
  holdUntilFirstFrame();
  test::ManualClock clock;
  SystemConnectivitySource source(
      clock, [] { return NetworkKinds{NetworkKind::wifi}; }, true);
  EXPECT_EQ(QNetworkInformation::instance(), nullptr);
  EXPECT_EQ(source.current(), NetworkKinds{NetworkKind::wifi});

  firstFrameShown();
  if (!QNetworkInformation::instance()) GTEST_SKIP() << "no network-information backend on this machine";
  EXPECT_EQ(source.current(), NetworkKinds{NetworkKind::wifi}) << "an interface's network wins over the backend";
}

}  // namespace
}  // namespace quorindal
