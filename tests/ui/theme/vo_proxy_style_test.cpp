#include "ui/theme/vo_proxy_style.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

AppTheme shownTheme(const char* id) {
  const VoBrightness brightness = QByteArray(id) == "papier" ? VoBrightness::light : VoBrightness::dark;
  return buildAppTheme(colorsForThemeId(QString::fromLatin1(id), brightness), VoDensity::desktop, true, true,
                       QStringLiteral("Geist"));
}

QColor pixel(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

// What a colour with alpha shows over an opaque one, as the raster engine blends it.
QColor over(const QColor& top, const QColor& below) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                          float(top.greenF() * a + below.greenF() * (1 - a)),
                          float(top.blueF() * a + below.blueF() * (1 - a)));
}

void expectNear(const QColor& seen, const QColor& expected, const char* what) {
  EXPECT_LE(std::abs(seen.red() - expected.red()), 2)
      << what << ": " << seen.name().toStdString() << " instead of " << expected.name().toStdString();
  EXPECT_LE(std::abs(seen.green() - expected.green()), 2) << what;
  EXPECT_LE(std::abs(seen.blue() - expected.blue()), 2) << what;
}

class VoProxyStyleTest : public ::testing::Test {
 protected:
  void SetUp() override { VoThemeService::instance().setTheme(shownTheme("graphite")); }
  void TearDown() override { VoThemeService::instance().setTheme(shownTheme("graphite")); }
  static const VoColors& colors() { return VoThemeService::instance().vo().colors; }
};

QWidget* shownToolTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QTipLabel") && widget->isVisible()) return widget;
  }
  return nullptr;
}

void expectRaisedBox(QWidget* box, const VoColors& colors) {
  expectNear(pixel(box, {box->width() / 2, 0}), colors.line, "top edge");
  expectNear(pixel(box, {2, box->height() / 2}), colors.raised, "inside the left edge");
  // The corners are cut off: the window is masked to the rounded box.
  EXPECT_FALSE(box->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(box->mask().contains(QPoint(box->width() / 2, box->height() / 2)));
}

// Tooltips and menus are the raised surface inside a hairline of the line colour, rounded, in
// the theme shown now: an open menu follows a theme change.
TEST_F(VoProxyStyleTest, TooltipsAndMenusAreRaisedBoxesThatFollowTheTheme) {
  QWidget anchor;
  anchor.resize(200, 100);
  anchor.show();
  // A tooltip shown in each theme (an open one closes when the fonts change).
  for (const char* id : {"graphite", "papier"}) {
    SCOPED_TRACE(id);
    VoThemeService::instance().setTheme(shownTheme(id));
    QToolTip::showText(anchor.mapToGlobal(QPoint(20, 20)), QStringLiteral("Notifications %1").arg(id), &anchor);
    QTRY_VERIFY(shownToolTip() != nullptr);
    QWidget* tip = shownToolTip();
    EXPECT_EQ(tip->font().pixelSize(), VoThemeService::instance().vo().type.small().size);
    // The text stands inside the margin, the hairline and the padding.
    EXPECT_EQ(tip->contentsRect().left(), 1 + VoProxyStyle::kTipPaddingX);
    EXPECT_EQ(static_cast<QLabel*>(tip)->margin(), 1 + VoProxyStyle::kTipFrameWidth);
    expectRaisedBox(tip, colors());
    QToolTip::hideText();
  }

  VoThemeService::instance().setTheme(shownTheme("graphite"));
  QMenu menu;
  menu.addAction(QStringLiteral("Copy"));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Paste"));
  menu.popup(QPoint(300, 300));
  QTRY_VERIFY(menu.isVisible());
  EXPECT_EQ(menu.font().pixelSize(), VoThemeService::instance().vo().type.body().size);
  expectRaisedBox(&menu, colors());
  VoThemeService::instance().setTheme(shownTheme("papier"));
  QApplication::processEvents();
  expectRaisedBox(&menu, colors());
}

struct LongList {
  QWidget window;
  QScrollArea* area = new QScrollArea;
  QScrollBar* bar() const { return area->verticalScrollBar(); }
  LongList() {
    window.setAutoFillBackground(true);
    window.resize(300, 300);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setMinimumSize(100, 3000);
    area->setWidget(content);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
  }
  QRect thumb() const {
    QStyleOptionSlider option;
    option.initFrom(bar());
    option.orientation = Qt::Vertical;
    option.minimum = bar()->minimum();
    option.maximum = bar()->maximum();
    option.sliderPosition = bar()->sliderPosition();
    option.pageStep = bar()->pageStep();
    return bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar());
  }
};

// A scroll bar is a thumb of the muted ink at half strength in a bar that shows what is behind
// it: no arrows, no groove, a thumb no shorter than its minimum.
TEST_F(VoProxyStyleTest, AScrollBarIsAThumbOfMutedInkOverWhatIsBehindIt) {
  LongList list;
  QScrollBar* bar = list.bar();
  EXPECT_EQ(bar->width(), VoProxyStyle::kScrollBarExtent);
  const QRect thumb = list.thumb();
  EXPECT_EQ(thumb.width(), AppTheme::scrollbarThickness);
  EXPECT_EQ(thumb.top(), VoProxyStyle::kScrollBarEndMargin);
  EXPECT_EQ(thumb.height(), VoProxyStyle::kScrollBarMinThumb);  // 300 of 3000 would be shorter

  for (const char* id : {"graphite", "papier"}) {
    SCOPED_TRACE(id);
    VoThemeService::instance().setTheme(shownTheme(id));
    QApplication::processEvents();
    const QImage image = bar->grab().toImage();
    const QColor behind = colors().background;
    expectNear(image.pixelColor(thumb.center()), over(voWithAlpha(colors().inkMuted, 0.5), behind), "thumb");
    expectNear(image.pixelColor(bar->width() / 2, 1), behind, "where an arrow would be");
    expectNear(image.pixelColor(bar->width() / 2, bar->height() - 2), behind, "the groove");
  }

  // At the end of the list the thumb stands at the bar's far end, less its margin.
  bar->setValue(bar->maximum());
  EXPECT_EQ(list.thumb().bottom(), bar->height() - 1 - VoProxyStyle::kScrollBarEndMargin);
}

TEST_F(VoProxyStyleTest, TheThumbTakesTheFullMutedInkUnderThePointer) {
  LongList list;
  QScrollBar* bar = list.bar();
  const QPoint onThumb = list.thumb().center();
  QTest::mouseMove(bar, onThumb);
  QHoverEvent hover(QEvent::HoverMove, onThumb, bar->mapToGlobal(onThumb), onThumb);
  QApplication::sendEvent(bar, &hover);
  QEnterEvent enter(onThumb, bar->mapToGlobal(onThumb), bar->mapToGlobal(onThumb));
  QApplication::sendEvent(bar, &enter);
  QApplication::processEvents();
  QStyleOptionSlider option;
  option.initFrom(bar);
  if (!(option.state & QStyle::State_MouseOver)) GTEST_SKIP() << "no pointer on this platform";
  expectNear(bar->grab().toImage().pixelColor(onThumb), colors().inkMuted, "thumb under the pointer");
}

}  // namespace
}  // namespace quorindal
