/*
 * Exercises three controls that choose between things: tabs, segmented buttons and a view
 * switcher. Tabs and segments report a choice through a callback, which the tests collect in a
 * list and compare in order. The switcher instead owns a stack of views that changes over real
 * time, so its tests poll with a time limit, or turn motion off and look at once.
 */
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_view_switcher.h"

#include "widget_test_support.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

TEST(VoTabs, ArrowsMoveTheSelectionButNotPastTheEnds) {
  TestWindow window;
  QList<int> selected;
  auto* tabs = new VoTabs(
      {{"Hosts"}, {"Keys"}, {"Logs"}}, 0, [&](int i) { selected << i; }, false, &window);
  tabs->show();
  tabs->tab(0)->setFocus();
  // Built by hand rather than with stroke(), so that the test can ask afterwards whether anything
  // accepted the key.
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, {});
  QApplication::sendEvent(tabs->tab(0), &left);
  EXPECT_FALSE(left.isAccepted()) << "the first tab lets Left travel on";
  stroke(tabs->tab(0), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), tabs->tab(1));
  stroke(tabs->tab(2), Qt::Key_Left);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, {});
  QApplication::sendEvent(tabs->tab(2), &right);
  EXPECT_FALSE(right.isAccepted());
  stroke(tabs->tab(2), Qt::Key_Return);
  QTest::mouseClick(tabs->tab(1), Qt::LeftButton);
  // In order: Right from tab 0 gives 1, Left from tab 2 gives 1, Return on tab 2 gives 2, and the
  // click gives 1. The two arrows at the ends add nothing. The callback only records, so index()
  // stays at 0 until the owner changes it.
  EXPECT_EQ(selected, (QList<int>{1, 1, 2, 1}));
  EXPECT_EQ(tabs->index(), 0) << "controlled";
  EXPECT_EQ(tabs->sizeHint().height(), 44);
}

TEST(VoTabs, IconTabShowsTheLabelAsTooltip) {
  VoTabs tabs({{"Explorer", [](QPainter&, const QRectF&, const QColor&) {}}}, 0, [](int) {});
  EXPECT_EQ(tabs.tab(0)->toolTip(), "Explorer");
}

TEST(VoSegmented, DisabledSegmentsAndMissingAction) {
  std::vector<QString> chosen;
  VoSegmented<QString> engines({"pg", "my", "maria"}, "pg", {"PostgreSQL", "MySQL", "MariaDB"},
                               [&](const QString& v) { chosen.push_back(v); });
  engines.setSegmentsEnabled(QList<bool>{true, false, true});
  engines.resize(300, 28);
  QTest::mouseClick(engines.segment(1), Qt::LeftButton);
  QTest::mouseClick(engines.segment(2), Qt::LeftButton);
  QTest::mouseClick(engines.segment(0), Qt::LeftButton);
  EXPECT_EQ(chosen, (std::vector<QString>{"maria", "pg"})) << "a disabled neighbour leaves the others usable";

  const VoColors c = Vo::of(nullptr).colors;
  // Without a callback the whole control is off: the chosen segment keeps its accent at 40 % and
  // the other text is faded to 55 %.
  VoSegmented<int> off({1, 2}, 2, {"One", "Two"});
  EXPECT_EQ(off.segmentFill(1), voWithAlpha(c.accent, 0.4));
  EXPECT_EQ(off.segmentText(0), voWithAlpha(c.inkMuted, 0.55));
  EXPECT_FALSE(off.segment(0)->isInteractive());
  EXPECT_EQ(off.sizeHint().height(), 28);
}

TEST(VoViewSwitcher, TheNewestViewIsOnTopAndTheLeavingOnesAreInert) {
  TestWindow window;
  auto* switcher = new VoViewSwitcher(&window);
  switcher->setGeometry(0, 0, 400, 300);
  switcher->show();
  auto* a = new QWidget;
  auto* b = new QWidget;
  auto* c = new QWidget;
  switcher->setView(a);
  switcher->setView(b);
  switcher->setView(c);
  // How many leaving views remain at this moment is left open; only the order and their inertness
  // are checked.
  const auto stack = switcher->stack();
  ASSERT_FALSE(stack.isEmpty());
  EXPECT_EQ(stack.last(), c);
  for (QWidget* w : stack) {
    if (w != c) {
      EXPECT_TRUE(switcher->isInert(w));
    }
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return switcher->stack().size() == 1 && !switcher->isInert(c); }, 2000));
  EXPECT_FALSE(switcher->isInert(c));
  // A hit test in the middle of the switcher shows that no leftover view covers the new one.
  EXPECT_EQ(switcher->childAt(200, 150), c);
}

// A form that asks for the focus as it appears (a new host's name) keeps it through the fade:
// the keys typed at once land in it. The view it replaces gives its focus up.
TEST(VoViewSwitcher, AnArrivingViewKeepsTheFocusItTookAndALeavingOneGivesItUp) {
  TestWindow window;
  auto* switcher = new VoViewSwitcher(&window);
  switcher->setGeometry(0, 0, 400, 300);
  switcher->show();
  auto* first = new QWidget;
  auto* firstField = new QLineEdit(first);
  switcher->setView(first);
  // The first view has to be live before it takes the focus, so that losing it below is due to the
  // replacement alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !switcher->isInert(first); }, 2000));
  firstField->setFocus();
  ASSERT_TRUE(firstField->hasFocus());

  VoTextFieldOptions options;
  options.autofocus = true;
  auto* form = new VoTextField(options);
  switcher->setView(form);
  EXPECT_FALSE(firstField->hasFocus());
  EXPECT_TRUE(form->editor()->hasFocus()) << "the arriving form took the focus on show and keeps it";
  // Typed at whatever holds the focus, not at the form, so a focus lost in the swap would show up
  // as missing text.
  QTest::keyClicks(QApplication::focusWidget(), "fixture");
  EXPECT_EQ(form->text(), "fixture");
}

TEST(VoViewSwitcher, ReducedMotionSwapsAtOnce) {
  QWidget host;
  Vo vo = Vo::of(&host);
  vo.motion.reduced = true;
  // Installed before the switcher is made, so the switcher finds reduced motion in its host from
  // the start.
  VoThemeScope::install(&host, vo);
  auto* switcher = new VoViewSwitcher(&host);
  QPointer<QWidget> first = new QWidget;
  switcher->setView(first);
  switcher->setView(new QWidget, true);
  // No events are processed in between, so the old view has to leave the stack within setView()
  // itself.
  EXPECT_EQ(switcher->stack().size(), 1);
  EXPECT_EQ(switcher->current()->y(), 0) << "no slide";
}

}  // namespace
