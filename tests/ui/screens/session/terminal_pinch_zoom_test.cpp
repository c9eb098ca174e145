#include "ui/screens/session/terminal/terminal_pinch_zoom.h"

#include "ui/app/device_settings.h"

#include <QList>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// A device whose size is stored as the settings store it, snapped and clamped.
struct PinchRig {
  double size = 12;
  QList<double> requested;
  int haptics = 0;
  int started = 0;
  int ended = 0;
  TerminalPinchZoom pinch{{
      [this] { return size; },
      [this](double wanted) -> QCoro::Task<bool> {
        requested << wanted;
        size = snapFontSize(wanted);
        co_return wanted<8 || wanted> 28;
      },
      [this] { ++haptics; },
      [this] { ++started; },
      [this] { ++ended; },
  }};
  void twoFingers(double apart) {
    pinch.pointerDown(1, {100, 100}, true);
    pinch.pointerDown(2, {100 + apart, 100}, true);
  }
  void spread(double apart) { pinch.pointerMove(2, {100 + apart, 100}); }
};

TEST(TerminalPinchZoomTest, TheSizeFollowsTheFingersAndEachBoundIsFeltOnce) {
  PinchRig rig;
  rig.twoFingers(100);
  EXPECT_EQ(rig.started, 1);
  rig.spread(200);
  EXPECT_EQ(rig.requested.last(), 24) << "double the distance from 12";
  EXPECT_EQ(rig.size, 24);
  rig.spread(300);
  rig.spread(400);
  EXPECT_EQ(rig.size, 28);
  EXPECT_EQ(rig.haptics, 1) << "once however long the fingers stay past the bound";
  rig.spread(210);
  rig.spread(350);
  EXPECT_EQ(rig.haptics, 2) << "back inside and out again is felt again";
  rig.spread(105);
  EXPECT_EQ(rig.size, 12.5) << "snapped to half points";
  rig.pinch.pointerUp(2);
  EXPECT_FALSE(rig.pinch.pinching());
  EXPECT_EQ(rig.ended, 1);
}

TEST(TerminalPinchZoomTest, OnlyTwoTouchPointersPinch) {
  {
    PinchRig mouse;
    mouse.pinch.pointerDown(1, {0, 0}, false);
    mouse.pinch.pointerDown(2, {100, 0}, false);
    mouse.spread(300);
    EXPECT_FALSE(mouse.pinch.pinching());
    EXPECT_TRUE(mouse.requested.isEmpty()) << "a mouse or stylus never pinches";
  }
  {
    PinchRig sameSpot;
    sameSpot.twoFingers(0.5);
    sameSpot.spread(200);
    EXPECT_TRUE(sameSpot.requested.isEmpty()) << "fingers that start on one spot change nothing";
  }
  {
    PinchRig third;
    third.twoFingers(100);
    third.pinch.pointerDown(3, {50, 50}, true);
    EXPECT_FALSE(third.pinch.pinching());
    third.pinch.pointerUp(3);
    third.spread(200);
    EXPECT_TRUE(third.requested.isEmpty()) << "lifting the third finger does not resume the pinch";
    EXPECT_EQ(third.ended, 1);
  }
}

}  // namespace
}  // namespace quorindal
