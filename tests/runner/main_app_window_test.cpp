#include "runner/main_app_window.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

TEST(FirstWindowFrame, FollowsTheAvailableAreaOnlyBelowTheMinimumSize) {
  struct Case {
    const char* name;
    std::optional<QRect> available;
    QRect current;
    std::optional<QRect> frame;
  };
  const Case cases[] = {
      {"a large screen: 1440 × 900 centred", QRect(0, 25, 2560, 1415), QRect(), QRect(560, 282, 1440, 900)},
      {"a smaller screen: all of it", QRect(0, 25, 1280, 775), QRect(), QRect(0, 25, 1280, 775)},
      {"a restored frame that fits stays", QRect(0, 0, 1920, 1080), QRect(40, 40, 1100, 700), std::nullopt},
      {"a restored frame too narrow goes", QRect(0, 0, 1920, 1080), QRect(40, 40, 1000, 900),
       QRect(240, 90, 1440, 900)},
      {"a screen below the minimum: all of it", QRect(0, 0, 1000, 600), QRect(), QRect(0, 0, 1000, 600)},
      {"no screen at all", std::nullopt, QRect(), QRect(0, 0, 1440, 900)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstWindowFrame(c.available, c.current), c.frame) << c.name;
  }
  // The minimum follows a screen smaller than itself, so that the first frame is kept.
  EXPECT_EQ(minimumWindowSize(QRect(0, 0, 1000, 600)), QSize(1000, 600));
  EXPECT_EQ(minimumWindowSize(QRect(0, 0, 1920, 1080)), QSize(1024, 680));
}

// Keeping a frame the user gave needs a screen larger than the minimum size: the program's test
// under Xvfb shows it.
TEST(MainAppWindow, OpensCentredAndADamagedKeptFrameCountsAsNone) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  FakePreferenceStore store;
  {
    MainAppWindow window(store);
    EXPECT_EQ(window.geometry(), centredFrame(available, kFirstWindowSize));
    window.saveFrame();
  }
  ASSERT_TRUE(store.values.contains(MainAppWindow::kFrameKey));
  EXPECT_EQ(MainAppWindow::parseFrame(store.values.value(MainAppWindow::kFrameKey).toString()),
            centredFrame(available, kFirstWindowSize));
  for (const char* bad : {"", "1,2,3", "a,b,c,d", "0,0,0,600", "0,0,-5,600", "0,0,999999,600", "1,2,3,4,5"}) {
    EXPECT_TRUE(MainAppWindow::parseFrame(bad).isEmpty()) << bad;
  }
  store.values.insert(MainAppWindow::kFrameKey, "not a frame");
  MainAppWindow damaged(store);
  EXPECT_EQ(damaged.geometry(), centredFrame(available, kFirstWindowSize));
}

}  // namespace
