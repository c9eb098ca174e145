/*
 * Checks how toasts replace each other, expire, lay themselves out and let clicks through.
 * VoToasts keeps one current toast for the whole program, so the fixture lends it a manual clock
 * for each test and clears both afterwards. Timing is checked from two sides: what is on show, and
 * how many calls are still pending on the clock.
 */
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/vo_button.h"

#include "support/manual_clock.h"
#include "widget_test_support.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

class VoToastsTest : public ::testing::Test {
 protected:
  void SetUp() override { VoToasts::setClock(&clock); }
  void TearDown() override {
    // Dismissed while the clock is still installed, because this cancels the toast's pending call
    // on it.
    VoToasts::dismiss();
    VoToasts::setClock(nullptr);
  }
  // Empty when there is no toast, since qobject_cast passes a null pointer through.
  QString shown() const {
    auto* view = qobject_cast<VoToastView*>(VoToasts::current());
    return view ? view->message() : QString();
  }
  ManualClock clock;
  TestWindow window;
};

TEST_F(VoToastsTest, NewToastReplacesTheOldAndGetsAFullFourSeconds) {
  VoToasts::show(&window, "Saved");
  QPointer<QWidget> first = VoToasts::current();
  // The second toast comes at 3 s and must last until 7 s, so the first one's deadline at 4 s may
  // not end it.
  clock.advance(3s);
  VoToasts::show(&window, "Copied");
  EXPECT_EQ(shown(), "Copied");
  // The old widget may be deleted already or only hidden; the QPointer turns null in the first
  // case, and both are accepted.
  EXPECT_TRUE(!first || !first->isVisible()) << "the old toast goes at once";
  clock.advance(3999ms);
  EXPECT_EQ(shown(), "Copied");
  clock.advance(1ms);
  EXPECT_EQ(VoToasts::current(), nullptr);
  EXPECT_EQ(clock.pendingCalls(), 0);
}

TEST_F(VoToastsTest, DismissIsHarmlessAndNoContextShowsNothing) {
  VoToasts::dismiss();
  VoToasts::dismiss();
  VoToasts::show(&window, "Kept");
  VoToasts::show(nullptr, "Lost");
  EXPECT_EQ(shown(), "Kept");
  VoToasts::dismiss();
  VoToasts::dismiss();
  EXPECT_EQ(VoToasts::current(), nullptr);
  EXPECT_EQ(clock.pendingCalls(), 0) << "dismiss cancels the timer";
}

TEST_F(VoToastsTest, AToastWhoseWindowClosesFirstTakesItsTimerWithItAndNoOther) {
  auto closing = std::make_unique<TestWindow>();
  VoToasts::show(closing.get(), "Copied");
  closing.reset();
  EXPECT_EQ(VoToasts::current(), nullptr);
  EXPECT_EQ(clock.pendingCalls(), 0) << "no timer outlives the toast";

  // The toast replaced by another goes later (deleteLater): the new one keeps its four seconds.
  VoToasts::show(&window, "Saved");
  VoToasts::show(&window, "Moved");
  // Runs the postponed deletion now, while the new toast's timer is pending: the old toast may
  // cancel only its own.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(clock.pendingCalls(), 1);
  clock.advance(3999ms);
  EXPECT_EQ(shown(), "Moved");
  clock.advance(1ms);
  EXPECT_EQ(VoToasts::current(), nullptr);
}

TEST_F(VoToastsTest, LongMessageWrapsInside520PixelsAtTheBottom) {
  window.resize(1000, 600);
  VoToasts::show(&window, QString("A rather long failure sentence that keeps going. ").repeated(6));
  auto* view = qobject_cast<VoToastView*>(VoToasts::current());
  // boxRect() is relative to the toast view, so it is moved into window coordinates before being
  // compared with the window.
  const QRect box = view->boxRect().translated(view->pos());
  EXPECT_LE(box.width(), 520);
  EXPECT_GT(box.height(), 3 * 18) << "wrapped onto several lines";
  // QRect::bottom() is the last row inside, hence the + 1: the box ends at 584, 16 pixels above
  // the window's edge.
  EXPECT_EQ(box.bottom() + 1, 600 - 16);
  EXPECT_NEAR(box.center().x(), 500, 1);

  VoToasts::show(&window, "Short");
  EXPECT_LT(qobject_cast<VoToastView*>(VoToasts::current())->boxRect().width(), 200) << "the box shrinks to the text";
}

TEST_F(VoToastsTest, ClicksPassThroughToTheControlUnderneath) {
  int taps = 0;
  auto* button = new VoButton(
      "Under", [&] { ++taps; }, VoButtonVariant::primary, &window);
  button->setGeometry(350, 540, 100, 30);
  button->show();
  VoToasts::show(&window, "Over the button");
  auto* view = VoToasts::current();
  // Without an overlap, the lookup below would find the button anyway and prove nothing.
  ASSERT_TRUE(view->geometry().intersects(button->geometry()));
  const QPoint point = button->geometry().center();
  EXPECT_EQ(window.childAt(point), button);
}

}  // namespace
