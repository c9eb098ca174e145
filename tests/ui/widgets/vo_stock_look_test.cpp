#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/widget_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const QColor kBehind(0x33, 0x66, 0x99);

// A surface of its own colour, as the pages and panels under these widgets draw.
class Backdrop : public QWidget {
 public:
  Backdrop() {
    resize(320, 320);
    layout_->setContentsMargins(0, 0, 0, 0);
  }
  QVBoxLayout* layout_ = new QVBoxLayout(this);

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBehind); }
};

QColor seenAt(QWidget* window, QWidget* widget, QPoint at) {
  return window->grab().toImage().pixelColor(widget->mapTo(window, at));
}

// No widget of the subtree is styled by a sheet: each would put everything under it through Qt's
// sheet matching, at the start and at every theme change.
void expectNoSheetIn(QWidget* root) {
  EXPECT_TRUE(root->styleSheet().isEmpty());
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    EXPECT_TRUE(widget->styleSheet().isEmpty()) << widget->metaObject()->className();
    EXPECT_EQ(widget->style(), QApplication::style()) << widget->metaObject()->className();
  }
}

QWidget* rows(int count, const QString& word) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  for (int i = 0; i < count; ++i) column->addWidget(new QLabel(word));
  return content;
}

// The area, its viewport and content show the surface behind them, whether the content is set
// before or after the area is cleared; so does a scroll area made inside it, as a cascading sheet
// did; its scroll bar draws no arrow or groove over that surface.
TEST(VoStockLook, AClearedScrollAreaAndTheAreasInsideItShowWhatIsBehind) {
  VoThemeService::instance();  // the application's style, as in the program
  for (const bool contentFirst : {true, false}) {
    SCOPED_TRACE(contentFirst ? "content set first" : "cleared first");
    Backdrop window;
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    QWidget* content = rows(12, QStringLiteral("row"));
    auto* nested = new QScrollArea;
    nested->setWidgetResizable(true);
    nested->setWidget(rows(12, QStringLiteral("nested")));
    nested->setFixedHeight(120);
    content->layout()->addWidget(nested);
    if (contentFirst) area->setWidget(content);
    voClearScrollBackground(area);
    if (!contentFirst) area->setWidget(content);
    window.layout_->addWidget(area);
    window.show();
    // Already in the first frame, before any queued call has run: the content of a scroll area
    // is given a background of its own when it is set, and would paint it over the surface once.
    EXPECT_EQ(seenAt(&window, content, {content->width() - 30, 2}), kBehind);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(nested->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(seenAt(&window, area->viewport(), {area->viewport()->width() - 30, 2}), kBehind);
    EXPECT_EQ(seenAt(&window, nested->viewport(), {nested->viewport()->width() - 30, 2}), kBehind);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(seenAt(&window, bar, {bar->width() / 2, 1}), kBehind);
    EXPECT_EQ(seenAt(&window, bar, {bar->width() / 2, bar->height() - 2}), kBehind);
    expectNoSheetIn(&window);
  }
}

// Content that fits shows no scroll bar, from the first frame on: the bar that the area's size
// before its layout asked for is gone before anything is painted.
TEST(VoStockLook, AClearedScrollAreaWhoseContentFitsShowsNoScrollBarInItsFirstFrame) {
  VoThemeService::instance();
  Backdrop window;
  // Made in its window, as a page makes it: a child's size before its layout is 100 by 30.
  auto* area = new QScrollArea(&window);
  area->setWidgetResizable(true);
  voClearScrollBackground(area);
  area->setWidget(rows(3, QStringLiteral("row")));
  window.layout_->addWidget(area);
  window.show();
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

// A stock editor or label under the tokens: no background or frame, the style's colour for its
// text and the accent's selection, through the palette, so it follows the theme like the rest.
TEST(VoStockLook, StockTextTakesTheTokenColoursWithoutASheet) {
  const Vo vo = VoThemeService::instance().vo();
  const VoTextStyle style = vo.type.body().withColor(vo.colors.accent);
  Backdrop window;
  auto* line = new QLineEdit(QStringLiteral("text"));
  auto* lines = new QPlainTextEdit(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten"));
  lines->setFixedHeight(60);
  auto* label = new QLabel(QStringLiteral("label"));
  for (QWidget* widget : {static_cast<QWidget*>(line), static_cast<QWidget*>(lines), static_cast<QWidget*>(label)}) {
    voStyleStockText(widget, style, vo.colors);
    window.layout_->addWidget(widget);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  for (QWidget* widget : {static_cast<QWidget*>(line), static_cast<QWidget*>(lines), static_cast<QWidget*>(label)}) {
    SCOPED_TRACE(widget->metaObject()->className());
    EXPECT_EQ(widget->font().pixelSize(), style.size);
    EXPECT_EQ(widget->palette().color(QPalette::Text), style.color);
    EXPECT_EQ(widget->palette().color(QPalette::WindowText), style.color);
    EXPECT_EQ(widget->palette().color(QPalette::Disabled, QPalette::Text), style.color);
    EXPECT_EQ(widget->palette().color(QPalette::Highlight), voWithAlpha(vo.colors.accent, 0.25));
    EXPECT_EQ(widget->palette().color(QPalette::HighlightedText), style.color);
  }
  EXPECT_FALSE(line->hasFrame());
  EXPECT_EQ(lines->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(seenAt(&window, line, {line->width() - 3, line->height() / 2}), kBehind);
  EXPECT_EQ(seenAt(&window, lines->viewport(), {lines->viewport()->width() - 3, 1}), kBehind);
  QScrollBar* bar = lines->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(seenAt(&window, bar, {bar->width() / 2, 1}), kBehind);
  expectNoSheetIn(&window);

  // Styled again with the same look, nothing changes (it runs before every paint).
  const qint64 key = line->palette().cacheKey();
  voStyleStockText(line, style, vo.colors);
  EXPECT_EQ(line->palette().cacheKey(), key);
}

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
 public:
  explicit LayoutRequests(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
};

// Bound stock text is styled again before each paint; once shown and left alone, that styling
// asks for no new layout, which would paint it again and so on without end (a busy main thread
// on a screen nobody touches).
TEST(VoStockLook, BoundStockTextLeftAloneAsksForNoMoreLayouts) {
  VoThemeService::instance();
  Backdrop window;
  auto* line = new QLineEdit(QStringLiteral("text"));
  auto* lines = new QPlainTextEdit(QStringLiteral("one\ntwo"));
  auto* label = new QLabel(QStringLiteral("label"));
  for (QWidget* widget : {static_cast<QWidget*>(line), static_cast<QWidget*>(lines), static_cast<QWidget*>(label)}) {
    voBindStockText(widget, [](const Vo& vo) { return vo.type.body(); });
    window.layout_->addWidget(widget);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);  // the first layouts and paints

  LayoutRequests requests(&window);
  window.update();
  QTest::qWait(300);
  EXPECT_EQ(requests.count, 0);
  EXPECT_FALSE(line->hasFrame());
  EXPECT_EQ(lines->frameShape(), QFrame::NoFrame);
}

}  // namespace
}  // namespace quorindal::test
