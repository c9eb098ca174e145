#include "ui/widgets/signal_line.h"
#include "support/run_task.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/signal_line_painter.h"
#include "ui/widgets/signal_mark.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using Spans = QList<std::pair<double, double>>;

Spans spansOf(const QList<SignalStroke>& strokes, SignalTone tone) {
  Spans spans;
  for (const auto& s : strokes) {
    if (s.tone == tone && s.line.y1() == s.line.y2()) spans.append({s.line.x1(), s.line.x2()});
  }
  return spans;
}

TEST(SignalLinePainterTest, StrokesByState) {
  EXPECT_TRUE(signalLineStrokes(LinkState::closed, 0, false, false, 100, 2).isEmpty());
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::connected, 0, false, false, 100, 2), SignalTone::success),
            (Spans{{0, 100}}));
  // Offline: a centred gap of 0.32 w, at most 40 pixels.
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::offline, 0, false, false, 50, 2), SignalTone::warning),
            (Spans{{0, 17}, {33, 50}}));
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::offline, 0, false, false, 400, 2), SignalTone::warning),
            (Spans{{0, 180}, {220, 400}}));
  // Failed: a full danger line and a slash across its middle.
  const auto failed = signalLineStrokes(LinkState::failed, 0, false, false, 100, 2);
  ASSERT_EQ(failed.size(), 2);
  EXPECT_EQ(failed[0], (SignalStroke{QLineF(0, 1, 100, 1), SignalTone::danger}));
  EXPECT_EQ(failed[1], (SignalStroke{QLineF(47, 4, 53, -2), SignalTone::danger}));
  // Connecting sweeps with ease-in-out, or stands at half width with reduced motion.
  EXPECT_TRUE(signalLineStrokes(LinkState::connecting, 0, false, false, 100, 2).isEmpty());
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::connecting, 0.5, false, false, 100, 2), SignalTone::muted),
            (Spans{{0, 50}}));
  EXPECT_LT(signalLineStrokes(LinkState::connecting, 0.25, false, false, 100, 2)[0].line.x2(), 25);
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::connecting, 0.9, false, true, 100, 2), SignalTone::muted),
            (Spans{{0, 50}}));
}

TEST(SignalLinePainterTest, ReconnectingDashesMarch) {
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::reconnecting, 0.7, false, true, 33, 2), SignalTone::warning),
            (Spans{{0, 6}, {10, 16}, {20, 26}, {30, 33}}));
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::reconnecting, 0.5, false, false, 24, 2), SignalTone::warning),
            (Spans{{0, 1}, {5, 11}, {15, 21}}));
}

TEST(SignalLinePainterTest, ArrivalClosesACentredGap) {
  EXPECT_EQ(spansOf(signalLineStrokes(LinkState::connected, 0, true, false, 100, 2), SignalTone::success),
            (Spans{{0, 34}, {66, 100}}));
  const Spans closed = spansOf(signalLineStrokes(LinkState::connected, 1, true, false, 100, 2), SignalTone::success);
  ASSERT_EQ(closed.size(), 2);
  EXPECT_DOUBLE_EQ(closed[0].second, 50);
  EXPECT_DOUBLE_EQ(closed[1].first, 50);
}

TEST(SignalMarkTest, SegmentsAndSize) {
  const QList<QLineF> segments = signalMarkSegments(64, 2);
  ASSERT_EQ(segments.size(), 2);
  EXPECT_DOUBLE_EQ(segments[0].x2(), 37.12);
  EXPECT_DOUBLE_EQ(segments[1].x1(), 42.24);
  EXPECT_DOUBLE_EQ(segments[1].x2(), 64);
  SignalMark mark(60);
  EXPECT_EQ(mark.size(), QSize(60, 2));
}

class SignalLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Motion allowed, settled before the case starts.
    VoThemeService::instance().setTheme(
        buildAppTheme(colorsForThemeId("graphite", VoBrightness::dark), VoDensity::desktop, true, false, "Geist"));
    ASSERT_TRUE(test::waitUntil([] { return !VoThemeService::instance().animating(); }, std::chrono::seconds(2)));
  }
  void reduceMotion(QWidget* root, bool reduced) {
    Vo vo = VoThemeService::instance().vo();
    vo.motion.reduced = reduced;
    VoThemeScope::install(root, vo);
  }
};

TEST_F(SignalLineTest, ClosedLineKeepsItsHeight) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* line = new SignalLine(LinkState::closed);
  layout->addWidget(line);
  root.resize(300, 40);
  root.show();
  layout->activate();
  EXPECT_EQ(line->height(), 2);
  EXPECT_EQ(line->width(), 300);
  EXPECT_FALSE(line->animating());
}

TEST_F(SignalLineTest, SweepMarchArriveAndSettle) {
  SignalLine line(LinkState::connecting);
  EXPECT_TRUE(line.animating());
  EXPECT_EQ(line.animationDuration(), 1200);

  // Connecting to reconnecting: the new period applies, the run is not restarted.
  ASSERT_TRUE(test::waitUntil([&] { return line.animationValue() > 0.05; }, std::chrono::seconds(2)));
  line.setState(LinkState::reconnecting);
  EXPECT_TRUE(line.animating());
  EXPECT_EQ(line.animationDuration(), 900);
  EXPECT_GT(line.animationValue(), 0.0);

  line.setState(LinkState::connected);
  EXPECT_TRUE(line.arriving());
  EXPECT_EQ(line.animationDuration(), 240);
  ASSERT_TRUE(test::waitUntil([&] { return !line.arriving(); }, std::chrono::seconds(2)));
  EXPECT_FALSE(line.animating());

  line.setState(LinkState::offline);
  EXPECT_FALSE(line.animating());
  line.setState(LinkState::connected);  // back from offline: arrival again
  EXPECT_TRUE(line.arriving());
}

TEST_F(SignalLineTest, NoArrivalFromFailedOrWithReducedMotion) {
  SignalLine fromFailed(LinkState::failed);
  fromFailed.setState(LinkState::connected);
  EXPECT_FALSE(fromFailed.arriving());
  EXPECT_FALSE(fromFailed.animating());

  QWidget root;
  reduceMotion(&root, true);
  auto* still = new SignalLine(LinkState::connecting, 2, &root);
  EXPECT_FALSE(still->animating());
  still->setState(LinkState::reconnecting);
  EXPECT_FALSE(still->animating());
  still->setState(LinkState::connected);
  EXPECT_FALSE(still->arriving());
}

TEST_F(SignalLineTest, LossRightAfterArrivalMarchesAgain) {
  SignalLine line(LinkState::reconnecting);
  line.setState(LinkState::connected);
  ASSERT_TRUE(line.arriving());
  line.setState(LinkState::reconnecting);
  EXPECT_FALSE(line.arriving());
  EXPECT_TRUE(line.animating());
  EXPECT_EQ(line.animationDuration(), 900);
  // Still marching after the arrival's 240 ms would have ended.
  QTest::qWait(400);
  EXPECT_TRUE(line.animating());
}

TEST_F(SignalLineTest, ReducedMotionStopsARunningLine) {
  QWidget root;
  auto* line = new SignalLine(LinkState::connecting, 2, &root);
  root.resize(200, 10);
  line->resize(200, 2);
  root.show();
  ASSERT_TRUE(line->animating());
  reduceMotion(&root, true);
  ASSERT_TRUE(test::waitUntil([&] { return !line->animating(); }, std::chrono::seconds(2)));
  line->rebind(LinkState::reconnecting);
  EXPECT_FALSE(line->animating());
}

// An observable link as a session publishes it.
class FakeLink : public QObject {
  Q_OBJECT
 public:
  struct Status {
    LinkState state;
  };
  explicit FakeLink(LinkState state) : value_{state} {}
  const Status& value() const { return value_; }
  void publish(LinkState state) {
    value_.state = state;
    Q_EMIT changed();
  }
 Q_SIGNALS:
  void changed();

 private:
  Status value_;
};

TEST_F(SignalLineTest, FollowsTheLinkItIsGivenAndOnlyThatOne) {
  FakeLink first(LinkState::connecting);
  FakeLink second(LinkState::connected);
  SignalLine line(LinkState::closed);
  line.follow(&first);
  EXPECT_EQ(line.state(), LinkState::connecting);
  EXPECT_TRUE(line.animating());
  first.publish(LinkState::connected);
  EXPECT_TRUE(line.arriving());

  // Moving to another session's link shows its state without an arrival.
  line.follow(&second);
  EXPECT_EQ(line.state(), LinkState::connected);
  second.publish(LinkState::failed);
  EXPECT_EQ(line.state(), LinkState::failed);
  first.publish(LinkState::offline);  // the old link no longer reaches the line
  EXPECT_EQ(line.state(), LinkState::failed);
}

}  // namespace
}  // namespace quorindal

#include "signal_line_test.moc"
