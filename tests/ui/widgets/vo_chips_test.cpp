/*
 * Drives small controls with real mouse and key events and checks what they report and how they
 * size and colour themselves. The switch is controlled: an event only calls the callback with the
 * wished value, and the value changes when setValue is called. Whether a label or callback is
 * given decides which parts exist, which respond and which can take the focus.
 */
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_tag.h"
#include "ui/widgets/vo_text.h"

#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

TEST(VoSwitch, RowAndTrackToggleThroughTheOwner) {
  TestWindow window;
  std::vector<bool> wishes;
  auto* row = new VoSwitch(
      false, [&](bool v) { wishes.push_back(v); }, "Reconnect automatically", QString("Retries with backoff"), &window);
  row->setGeometry(0, 0, 400, row->heightForWidth(400));
  row->show();
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 12));  // on the label text
  QTest::mouseClick(row->track(), Qt::LeftButton);
  stroke(row->track(), Qt::Key_Space);
  // Each wish is the negation of the current value. The callback records the wish without calling
  // setValue, so the value stays false and all three events ask for true; a switch that flipped
  // itself would give true, false, true.
  EXPECT_EQ(wishes, (std::vector<bool>{true, true, true})) << "controlled: the value stays until the owner sets it";
  EXPECT_FALSE(row->value());
  EXPECT_EQ(row->track()->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(row->focusPolicy(), Qt::NoFocus) << "only the track takes the focus";
}

TEST(VoSwitch, WithoutActionIgnoresEverythingAndCannotFocus) {
  VoSwitch row(true, {}, "Locked");
  row.resize(300, 40);
  EXPECT_FALSE(row.isSwitchEnabled());
  EXPECT_EQ(row.track()->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(row.isInteractive());
  EXPECT_FALSE(row.track()->isInteractive());
}

TEST(VoSwitch, ReducedMotionSwitchesAtOnce) {
  QWidget host;
  Vo vo = Vo::of(&host);
  vo.motion.reduced = true;
  VoThemeScope::install(&host, vo);
  auto* row = new VoSwitch(
      false, [](bool) {}, "Fast", std::nullopt, &host);
  row->setValue(true);
  EXPECT_EQ(row->knobPosition(), 1.0);

  // This switch has no parent, so the reduced motion installed on host does not reach it. The knob
  // is read right after setValue, before the event loop has run, and again while qWaitFor
  // processes events.
  VoSwitch animated(
      false, [](bool) {}, "Slow");
  animated.setValue(true);
  EXPECT_LT(animated.knobPosition(), 1.0) << "animates over 120 ms";
  EXPECT_TRUE(QTest::qWaitFor([&] { return animated.knobPosition() == 1.0; }, 1000));
}

TEST(VoCheckbox, ReportsNegationAndPadsOnlyWithALabel) {
  std::vector<bool> wishes;
  VoCheckbox labelled(
      true, [&](bool v) { wishes.push_back(v); }, QString("Remember me"));
  stroke(&labelled, Qt::Key_Space);
  // The box starts checked, so one Space asks for false, and asks once.
  EXPECT_EQ(wishes, std::vector<bool>{false});
  EXPECT_EQ(labelled.verticalPadding(), 4);
  VoCheckbox bare(false, [](bool) {});
  EXPECT_EQ(bare.verticalPadding(), 0);
  EXPECT_EQ(bare.sizeHint(), QSize(16, 17));
  VoCheckbox inert(false, {});
  EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
}

TEST(VoBanner, ActionOnlyWithItsLabelAndMessageCutAfterTwoLines) {
  int actions = 0;
  VoBanner withAction(
      "Connection lost", VoGlyph::warning, QString("Retry"), [&] { ++actions; }, VoBannerTone::bad);
  ASSERT_NE(withAction.action(), nullptr);
  QTest::mouseClick(withAction.action(), Qt::LeftButton);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(withAction.toneColor(), Vo::of(&withAction).colors.danger);

  // The label decides whether the button exists and the callback whether it responds: a callback
  // alone gives no button, a label alone an inert one.
  VoBanner noLabel("Note", VoGlyph::info, std::nullopt, [&] { ++actions; });
  EXPECT_EQ(noLabel.action(), nullptr);
  VoBanner inert("Note", VoGlyph::info, QString("Open"));
  EXPECT_FALSE(inert.action()->isInteractive()) << "shown but inert without its action";

  VoBanner longOne(QString("A warning that goes on and on. ").repeated(20), VoGlyph::warning);
  longOne.resize(400, longOne.heightForWidth(400));
  EXPECT_EQ(longOne.message()->shownLineCount(), 2);
}

TEST(VoTagAndBadge, PaddingAndInversion) {
  VoTag plain("prod");
  EXPECT_EQ(plain.removeButton(), nullptr);
  EXPECT_EQ(plain.rightPadding(), 6);
  int removed = 0;
  VoTag removable("prod", [&] { ++removed; });
  removable.resize(removable.sizeHint());
  EXPECT_EQ(removable.rightPadding(), 2);
  QTest::mouseClick(removable.removeButton(), Qt::LeftButton);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(plain.sizeHint().height(), 20);

  // The badges have no parent, so they take the same theme as Vo::of(nullptr) and the colours can
  // be compared directly.
  const VoColors c = Vo::of(nullptr).colors;
  VoBadge strong("3", true);
  EXPECT_EQ(strong.fillColor(), c.ink);
  EXPECT_EQ(strong.textColor(), c.background);
  VoBadge soft("tmux");
  EXPECT_EQ(soft.fillColor(), voWithAlpha(c.ink, 0.08));
  EXPECT_EQ(soft.textColor(), c.inkMuted);
}

TEST(VoIconView, AViewHigherThanItsIconCentresIt) {
  // A drag handle is as high as the fields it lines up with.
  VoIconView view(VoGlyph::dot, 10, [](const Vo&) { return QColor(Qt::black); });
  view.setFixedSize(10, 30);
  QImage image(view.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  view.render(&image);
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) != QColor(Qt::white)) {
        if (first < 0) first = y;
        last = y;
      }
    }
  }
  ASSERT_GE(first, 0) << "the icon is drawn";
  // The view's rows run from 0 to 29, so their middle is 14.5. A centred icon of 10 pixels spans
  // rows 10 to 19, and (10 + 19) / 2 is 14.5 as well.
  EXPECT_NEAR((first + last) / 2.0, 14.5, 1.5);
}

}  // namespace
