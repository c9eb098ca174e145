/*
 * Builds the parts of a detail panel along with the empty, loading and error states, and checks
 * their layout in pixels. Labels, callbacks and flags decide which parts exist and which are
 * disabled, and the tests reach those parts by object name or accessor. Several tests size and
 * show a widget and run pending events before they measure, so that its layout has settled.
 */
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_text.h"

#include "widget_test_support.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// A blank widget of fixed size, so that expected heights and positions are plain sums. It has no
// parent; callers pass it straight to a widget under test.
QWidget* block(int w, int h) {
  auto* b = new QWidget;
  b->setFixedSize(w, h);
  return b;
}

TEST(VoActionRow, StacksBelowTheBreakpoint) {
  struct Case {
    int width;
    int actions;
    bool stacked;
    int height;
  };
  // At 439 the row stacks: content 40, gap 8 and actions 30 make 78. At 440 they stand side by
  // side and the taller one counts, which is 40.
  const Case cases[] = {
      {439, 2, true, 40 + 8 + 30}, {440, 2, false, 40}, {300, 0, true, 40},  // no actions: no gap either
  };
  for (const Case& c : cases) {
    QList<QWidget*> actions;
    for (int i = 0; i < c.actions; ++i) actions << block(80, 30);
    VoActionRow row(block(10, 40), actions);
    EXPECT_EQ(row.heightForWidth(c.width), c.height) << c.width;
    // Read before the resize, so the width passed to heightForWidth above has to settle the state
    // by itself.
    EXPECT_EQ(row.isStacked(), c.stacked) << c.width;
    row.resize(c.width, c.height);
    row.show();
    if (c.actions == 2 && !c.stacked) {
      EXPECT_EQ(actions[0]->x(), 440 - 80 - 8 - 80) << "first action after a 12 gap, then 8";
      EXPECT_EQ(actions[1]->x(), 440 - 80);
    }
    if (c.actions == 2 && c.stacked) {
      EXPECT_EQ(actions[1]->geometry().right(), c.width - 1) << "aligned to the end";
    }
  }
}

TEST(VoEditorFooter, ShowsOnlyWhatItIsGiven) {
  int saves = 0;
  // Both footers are given the text for unsaved changes; the flag before it decides whether that
  // text appears. Delete is left out here because it has neither label nor callback.
  VoEditorFooter plain({"Save", "Cancel", [&] { ++saves; }, {}, std::nullopt, {}, false, "Unsaved changes"});
  EXPECT_EQ(plain.findChild<QWidget*>("editor-delete"), nullptr);
  EXPECT_EQ(plain.findChild<QWidget*>("editor-delete-gap"), nullptr);
  EXPECT_EQ(plain.findChild<QWidget*>("editor-dirty"), nullptr);
  auto* cancel = plain.findChild<VoButton*>("editor-cancel");
  EXPECT_FALSE(cancel->isActionEnabled()) << "no action: disabled";
  QTest::mouseClick(plain.findChild<VoButton*>("editor-save"), Qt::LeftButton);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(cancel->sizeHint().height(), 24) << "small buttons at desktop density";

  VoEditorFooter full({"Save", "Cancel", {}, {}, QString("Delete"), [] {}, true, "Unsaved changes"});
  EXPECT_NE(full.findChild<QWidget*>("editor-delete"), nullptr);
  EXPECT_NE(full.findChild<QWidget*>("editor-dirty"), nullptr);
}

TEST(VoKeyValue, LongValuesCutAtThreeLinesUnlessSelectable) {
  const QString longText = QString("fingerprint SHA256:abcdefghij ").repeated(20);
  VoKeyValue cut("Key", longText);
  cut.resize(360, 200);
  auto* text = qobject_cast<VoText*>(cut.valueView());
  ASSERT_NE(text, nullptr);
  // The row is never shown, so the text gets its size by hand. 248 is 360 less the 112 that the
  // next test also sets aside beside the value.
  text->resize(248, text->heightForWidth(248));
  EXPECT_EQ(text->shownLineCount(), 3);
  VoKeyValue full("Key", longText + "<b>&amp;</b>", true, true);
  auto* value = qobject_cast<QTextEdit*>(full.valueView());
  ASSERT_NE(value, nullptr);
  // The text must come back as given, tags and entity included; read as markup, the tail would
  // have been reduced to a bare ampersand.
  EXPECT_EQ(full.valueText(), longText + "<b>&amp;</b>") << "outside text never renders as markup";
  EXPECT_TRUE(value->isReadOnly());
  EXPECT_TRUE(value->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

TEST(VoKeyValue, ASelectableFingerprintWrapsInsideItsTokenAndShowsWhole) {
  TestWindow window({360, 300});
  const QString fingerprint = "SHA256:Hv8bV0PtwL0e2WB1Uq6j4aKkIMtRQwDSGr4w0NNcYbA";
  auto* row = new VoKeyValue("SHA256 fingerprint", fingerprint, true, true, &window);
  row->setGeometry(0, 0, 330, 100);
  row->show();
  QApplication::processEvents();
  auto* value = qobject_cast<QTextEdit*>(row->valueView());
  ASSERT_NE(value, nullptr);
  EXPECT_LE(value->width(), 330 - 112) << "the panel is not widened";
  const int lineHeight = value->fontMetrics().lineSpacing();
  // The token has no space to break at, so reaching two lines means it was broken inside; 2 pixels
  // are left as slack.
  EXPECT_GE(value->height(), 2 * lineHeight - 2) << "one token, on two lines";
  EXPECT_GE(value->height(), int(value->document()->size().height())) << "every line shows";
  EXPECT_EQ(row->valueText(), fingerprint);
}

TEST(VoInspector, BodyScrollsWhileHeaderAndFooterStay) {
  TestWindow window({800, 400});
  auto* footer = new QWidget;
  footer->setFixedHeight(30);
  int closes = 0;
  WindowsShown windows;
  auto* inspector = new VoInspector(
      "web-1", QString("10.0.0.4"), block(300, 2000), [&] { ++closes; }, {}, footer, &window);
  EXPECT_EQ(windows.besides(&window), QStringList()) << "the subtitle is shown in the header, not as a window";
  inspector->setGeometry(440, 0, 360, 400);
  inspector->show();
  QApplication::processEvents();
  EXPECT_EQ(inspector->width(), 360);
  EXPECT_GT(inspector->bodyScroll()->verticalScrollBar()->maximum(), 0);
  // The footer is 30 high with 12 below it, so its top lies at 400 - 12 - 30 = 358, although the
  // body is 2000 high.
  EXPECT_EQ(footer->mapTo(inspector, QPoint(0, 0)).y() + 30 + 12, 400) << "footer pinned at the bottom";
  QTest::mouseClick(inspector->findChild<VoInteractive*>("inspector-close"), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
}

TEST(VoEmptyState, ButtonsOnlyForTheirLabels) {
  VoEmptyState titleOnly({"No hosts"});
  EXPECT_EQ(titleOnly.primaryButton(), nullptr);
  EXPECT_EQ(titleOnly.secondaryButton(), nullptr);
  VoEmptyState secondaryOnly({"No hosts", std::nullopt, std::nullopt, {}, QString("Import"), {}});
  EXPECT_EQ(secondaryOnly.primaryButton(), nullptr);
  ASSERT_NE(secondaryOnly.secondaryButton(), nullptr);
  EXPECT_FALSE(secondaryOnly.secondaryButton()->isActionEnabled()) << "a label without its action is disabled";
}

TEST(VoSkeletonRows, BarWidthsCycleAndZeroRowsDrawNothing) {
  std::vector<int> first;
  for (int i = 0; i < 8; ++i) first.push_back(VoSkeletonRows::barWidths(i)[0]);
  // The first bar's width repeats every three rows: row 3 is back at 120, and row 7 has 144 like
  // row 1.
  EXPECT_EQ(first, (std::vector<int>{120, 144, 168, 120, 144, 168, 120, 144}));
  EXPECT_EQ(VoSkeletonRows(0).sizeHint().height(), 0);
  EXPECT_EQ(VoSkeletonRows(8, QString("Loading")).sizeHint().height(), 8 * 36);
}

TEST(VoErrorState, LongDetailWrapsWithinTheColumn) {
  VoErrorState error("Error", QString("permission denied while reading /var/log ").repeated(10), "Retry", [] {});
  error.resize(900, 600);
  error.show();
  QApplication::processEvents();
  auto* detail = error.findChild<VoText*>("error-detail");
  // The widget is 900 wide, so the limit of 380 comes from the column itself, and the long text
  // has to wrap within it.
  EXPECT_LE(detail->width(), 380);
  EXPECT_GT(detail->shownLineCount(), 1);
}

}  // namespace
