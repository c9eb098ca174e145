/*
 * Checks where the main window opens and what it keeps of its last place. The frame is worked out
 * by a plain function from the screen's available area and the window's current frame, so most
 * cases need no window at all. The window itself is then opened on the test's screen, saved into a
 * fake store and opened again from a damaged value.
 */
#include "runner/main_app_window.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

TEST(FirstWindowFrame, FollowsTheAvailableAreaBelowTheMinimumSizeOrBeyondTheScreen) {
  struct Case {
    const char* name;
    std::optional<QRect> available;
    QRect current;
    std::optional<QRect> frame;
  };
  // No frame in the answer means that the window stays as it is. Centring halves the free space:
  // (2560 − 1440) / 2 = 560, and 25 + (1415 − 900) / 2 gives 282, rounded down. A frame off the
  // screen is moved only as far as needed: 1280 − 1100 = 180 across and 25 + 775 − 700 = 100 down.
  // A width of 300 is below the minimum of 360, so that frame is replaced and not widened.
  const Case cases[] = {
      {"a large screen: 1440 × 900 centred", QRect(0, 25, 2560, 1415), QRect(), QRect(560, 282, 1440, 900)},
      {"a smaller screen: all of it", QRect(0, 25, 1280, 775), QRect(), QRect(0, 25, 1280, 775)},
      {"a restored frame that fits stays", QRect(0, 0, 1920, 1080), QRect(40, 40, 1100, 700), std::nullopt},
      {"a half-screen frame stays", QRect(0, 0, 1366, 740), QRect(683, 0, 683, 740), std::nullopt},
      {"a phone-sized frame stays", QRect(0, 0, 1920, 1080), QRect(40, 40, 360, 560), std::nullopt},
      {"a restored frame too narrow goes", QRect(0, 0, 1920, 1080), QRect(40, 40, 300, 900), QRect(240, 90, 1440, 900)},
      {"a frame saved on a larger screen moves back onto this one", QRect(0, 25, 1280, 775),
       QRect(1500, 600, 1100, 700), QRect(180, 100, 1100, 700)},
      {"a frame larger than this screen is bounded to it", QRect(0, 25, 1280, 775), QRect(100, 100, 1800, 1000),
       QRect(0, 25, 1280, 775)},
      {"a frame left of and above the screen", QRect(0, 25, 1280, 775), QRect(-900, -400, 800, 600),
       QRect(0, 25, 800, 600)},
      {"a screen below the minimum: all of it", QRect(0, 0, 320, 480), QRect(), QRect(0, 0, 320, 480)},
      {"no screen at all", std::nullopt, QRect(), QRect(0, 0, 1440, 900)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstWindowFrame(c.available, c.current), c.frame) << c.name;
  }
  // The minimum follows a screen smaller than itself, so that the first frame is kept.
  EXPECT_EQ(minimumWindowSize(QRect(0, 0, 320, 480)), QSize(320, 480));
  // The phone layout is within reach: the minimum is narrower than the medium layout's 600.
  EXPECT_EQ(minimumWindowSize(QRect(0, 0, 1920, 1080)), QSize(360, 560));
}

// Keeping a frame the user gave needs a screen larger than the minimum size: the program's test
// under Xvfb shows it.
TEST(MainAppWindow, OpensCentredAndADamagedKeptFrameCountsAsNone) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // Declared outside the block below, so that what the first window saves is still there after it
  // is gone.
  FakePreferenceStore store;
  {
    MainAppWindow window(store);
    EXPECT_EQ(window.geometry(), centredFrame(available, kFirstWindowSize));
    window.saveFrame();
  }
  ASSERT_TRUE(store.values.contains(MainAppWindow::kFrameKey));
  EXPECT_EQ(MainAppWindow::parseFrame(store.values.value(MainAppWindow::kFrameKey).toString()),
            centredFrame(available, kFirstWindowSize));
  // An empty rectangle stands for "no frame". Besides text that is no list of four numbers, this
  // covers sizes of zero, below zero and beyond any sensible screen.
  for (const char* bad : {"", "1,2,3", "a,b,c,d", "0,0,0,600", "0,0,-5,600", "0,0,999999,600", "1,2,3,4,5"}) {
    EXPECT_TRUE(MainAppWindow::parseFrame(bad).isEmpty()) << bad;
  }
  // The damaged value must lead to the same centred frame as an empty store, so a broken
  // preference can't put the window out of reach.
  store.values.insert(MainAppWindow::kFrameKey, "not a frame");
  MainAppWindow damaged(store);
  EXPECT_EQ(damaged.geometry(), centredFrame(available, kFirstWindowSize));
}

}  // namespace
