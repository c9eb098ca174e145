#include "ui/screens/vault/vault_page_parts.h"
#include "ui/widgets/widget_test_support.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace quorindal::test {
namespace {

int widthOf(CentredColumn* page) {
  const QMargins sides = page->column()->contentsMargins();
  return page->widget()->width() - sides.left() - sides.right();
}

// What the column looked like when its window painted for the first time.
struct FirstPaint : QObject {
  QWidget* window;
  CentredColumn* page;
  std::optional<bool> barShown;
  int columnWidth = 0;
  FirstPaint(QWidget* w, CentredColumn* p) : window(w), page(p) { page->viewport()->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !barShown) {
      barShown = page->verticalScrollBar()->isVisible();
      columnWidth = widthOf(page);
    }
    return false;
  }
};

// A page much shorter than its window, with texts whose height follows their width, as on the
// unlock screen: no scroll bar at any frame, and the column exactly its greatest width.
TEST(CentredColumn, AShortPageShowsNoScrollBarAndKeepsItsFullWidthFromTheFirstFrame) {
  QWidget window;
  window.resize(1280, 800);
  auto* page = new CentredColumn(380);
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  for (int i = 0; i < 3; ++i) {
    page->column()->addWidget(wrappedText(QStringLiteral("Hosts, keys and passwords are encrypted on this device with "
                                                         "a master password nobody else knows."),
                                          [](const Vo& vo) { return vo.type.bodyMuted(); }));
  }
  page->column()->addStretch();
  FirstPaint first(&window, page);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(first.barShown.has_value());
  EXPECT_FALSE(*first.barShown);
  EXPECT_EQ(first.columnWidth, 380);
  QTest::qWait(50);
  EXPECT_FALSE(page->verticalScrollBar()->isVisible());
  EXPECT_EQ(widthOf(page), 380);

  // Narrower than the greatest width: the column keeps its side margins.
  window.resize(300, 800);
  QTRY_COMPARE(widthOf(page), 300 - 2 * 24);
}

}  // namespace
}  // namespace quorindal::test
