/*
 * Exercises two browser views as real widgets, with event processing or forced repaints standing
 * in for a running app. The console test feeds messages through the page and checks the layout of
 * the level switch that counts them. The row list test supplies its rows through callbacks, so the
 * list holds no data of its own, and checks painting, scrolling and hit testing by row index.
 */
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/manual_clock.h"
#include "ui/screens/browser/browser_console.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/widgets/vo_segmented.h"
#include "web/web_page.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(DevToolsViews, TheConsoleLevelsStaySideBySideInTheToolRowAsTheirCountsGrow) {
  auto page = std::make_shared<WebPage>(QStringLiteral("t1"), QString());
  QWidget window;
  window.resize(560, 600);
  LocalizationScope::install(&window, lookupAppLocalizations(QLocale(QStringLiteral("en"))));
  auto* layout = new QVBoxLayout(&window);
  auto* console = new BrowserConsoleView(page, &window);
  layout->addWidget(console);
  window.show();
  QCoreApplication::processEvents();
  auto* levels = console->findChild<VoSegmentedBase*>(QStringLiteral("devtools-console-levels"));
  ASSERT_TRUE(levels);
  EXPECT_FALSE(levels->isStacked()) << levels->width();
  // Twelve of each level take both counts to two digits, which widens the labels.
  for (int i = 0; i < 12; ++i) {
    page->addConsole(ConsoleLevel::error, QStringLiteral("e"));
    page->addConsole(ConsoleLevel::warn, QStringLiteral("w"));
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(levels->isStacked()) << levels->width() << " " << levels->sizeHint().width();
  EXPECT_GT(levels->height(), 0);
  EXPECT_LE(levels->height(), 36);
}

TEST(DevToolsViews, AListOfAHundredThousandRowsPaintsOnlyTheRowsInView) {
  BrowserRowList list(24);
  int painted = 0;
  std::optional<int> pressed;
  BrowserRowList::Rows rows;
  rows.count = [] { return 100000; };
  rows.paint = [&](QPainter&, const QRect&, int, bool) { ++painted; };
  rows.press = [&](int row, QPoint, QSize) { pressed = row; };
  list.setRows(rows);
  list.resize(400, 240);
  list.show();
  QElapsedTimer clock;
  clock.start();
  list.viewport()->repaint();
  // At 24 pixels a row, a height of 240 shows 10 whole rows; the eleventh allows for a row cut by
  // an edge.
  EXPECT_LE(list.paintedRows(), 11);
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
  list.viewport()->repaint();
  EXPECT_LE(list.paintedRows(), 11);
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_EQ(list.rowAt(list.viewport()->height() - 1), 99999);
  // Scrolled to the end, the last row covers the bottom 24 pixels, so 30 up from the edge lands 6
  // pixels into the row above it.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 30));
  EXPECT_EQ(pressed, 99999 - 1);
}

}  // namespace
}  // namespace quorindal::test
