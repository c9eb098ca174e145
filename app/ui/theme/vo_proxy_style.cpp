#include "ui/theme/vo_proxy_style.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/vo_colors.h"
#include "ui/theme/vo_radius.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOption>

#include <climits>

namespace quorindal {

namespace {

// The rounded box of tooltips and menus: the raised surface inside a hairline of the line colour.
void drawRaisedBox(QPainter* painter, const QRect& rect, const QPalette& palette, int radius) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(palette.color(QPalette::Mid), 1));
  painter->setBrush(palette.color(QPalette::ToolTipBase));
  painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  painter->restore();
}

constexpr char kClearedScrollArea[] = "voClearedScrollArea";

bool isClearedArea(const QWidget* widget) {
  return qobject_cast<const QAbstractScrollArea*>(widget) && widget->property(kClearedScrollArea).toBool();
}

bool insideClearedArea(const QWidget* widget) {
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    if (isClearedArea(up)) return true;
    if (up->isWindow()) break;
  }
  return false;
}

// QScrollArea::setWidget fills the widget's background, whether or not that widget was polished
// before. Cleared when the widget is first shown, which is after setWidget has filled it and before
// its first paint, whether the area was shown already (setWidget ends by showing it) or is shown later;
// and from the event loop once it is given, for one that stays hidden meanwhile.
class ScrolledWidgetClearer : public QObject {
 public:
  explicit ScrolledWidgetClearer(QWidget* viewport) : QObject(viewport), viewport_(viewport) {
    viewport->installEventFilter(this);
    for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::ChildAdded) {
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
        child->installEventFilter(this);
        QMetaObject::invokeMethod(
            child, [child] { child->setAutoFillBackground(false); }, Qt::QueuedConnection);
      }
    } else if (event->type() == QEvent::Show && watched != viewport_ && watched->parent() == viewport_) {
      // Its first show only: a background its owner sets later on purpose stays.
      watched->removeEventFilter(this);
      static_cast<QWidget*>(watched)->setAutoFillBackground(false);
    }
    return false;
  }

 private:
  QObject* viewport_;
};

// An area lays its scroll bars out when it is resized, before the resize has set their ranges;
// the ranges' change lays them out again only from the event loop. An area given its content
// before its layout sized it (100 by 30) would show a bar in its first frame: once shown, and
// before anything is painted, the bars are laid out again by their current ranges.
class ScrollBarsSettler : public QObject {
 public:
  explicit ScrollBarsSettler(QAbstractScrollArea* area) : QObject(area), area_(area) { area->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == area_ && event->type() == QEvent::Show) {
      // Setting a policy lays the bars out while the area is visible.
      area_->setVerticalScrollBarPolicy(area_->verticalScrollBarPolicy());
      area_->setHorizontalScrollBarPolicy(area_->horizontalScrollBarPolicy());
    }
    return false;
  }

 private:
  QAbstractScrollArea* area_;
};

QRegion roundedRegion(const QRect& rect, int radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

VoProxyStyle::VoProxyStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

int VoProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ToolTip_WakeUpDelay:
      return AppTheme::tooltipDelayMs;
    case SH_ToolTip_Mask:
    case SH_Menu_Mask:
      if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask && option) {
        mask->region = roundedRegion(option->rect, hint == SH_Menu_Mask ? VoRadius::surface : VoRadius::control);
        return 1;
      }
      return 0;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

int VoProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
    case PM_ListViewIconSize:
      return iconSize_;
    case PM_ScrollBarExtent:
      return kScrollBarExtent;
    case PM_ScrollBarSliderMin:
      return kScrollBarMinThumb;
    case PM_ToolTipLabelFrameWidth:
      return kTipFrameWidth;
    case PM_MenuPanelWidth:
      return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
      return 0;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

void VoProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  switch (element) {
    case PE_PanelTipLabel:
      drawRaisedBox(painter, option->rect, option->palette, VoRadius::control);
      return;
    case PE_PanelMenu:
      if (qobject_cast<const QMenu*>(widget)) {
        drawRaisedBox(painter, option->rect, option->palette, VoRadius::surface);
        return;
      }
      break;
    case PE_FrameMenu:
      if (qobject_cast<const QMenu*>(widget)) return;  // drawn with the panel
      break;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect VoProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
  // No arrows: the thumb runs in the bar less its margins.
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const QRect groove =
      horizontal
          ? bar->rect.adjusted(kScrollBarEndMargin, kScrollBarSideMargin, -kScrollBarEndMargin, -kScrollBarSideMargin)
          : bar->rect.adjusted(kScrollBarSideMargin, kScrollBarEndMargin, -kScrollBarSideMargin, -kScrollBarEndMargin);
  const int room = std::max(0, horizontal ? groove.width() : groove.height());
  int length = room;
  if (bar->maximum != bar->minimum) {
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    length = int(qint64(bar->pageStep) * room / (range + bar->pageStep));
    if (length < kScrollBarMinThumb || range > INT_MAX / 2) length = kScrollBarMinThumb;
    length = std::min(length, room);
  }
  const int start =
      sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, room - length, bar->upsideDown);
  QRect rect;
  switch (sub) {
    case SC_ScrollBarGroove:
      rect = groove;
      break;
    case SC_ScrollBarSlider:
      rect = horizontal ? QRect(groove.x() + start, groove.y(), length, groove.height())
                        : QRect(groove.x(), groove.y() + start, groove.width(), length);
      break;
    case SC_ScrollBarSubPage:
      rect = horizontal ? QRect(groove.x(), groove.y(), start, groove.height())
                        : QRect(groove.x(), groove.y(), groove.width(), start);
      break;
    case SC_ScrollBarAddPage:
      rect = horizontal ? QRect(groove.x() + start + length, groove.y(), room - start - length, groove.height())
                        : QRect(groove.x(), groove.y() + start + length, groove.width(), room - start - length);
      break;
    default:
      return {};
  }
  return visualRect(bar->direction, bar->rect, rect);
}

void VoProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
  // Only the thumb; the bar lets what is behind it show.
  const QRect thumb = proxy()->subControlRect(control, option, SC_ScrollBarSlider, widget);
  if (thumb.isEmpty()) return;
  const bool hovered = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
  const QColor muted = bar->palette.color(QPalette::PlaceholderText);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(hovered ? muted : voWithAlpha(muted, 0.5));
  painter->drawRoundedRect(QRectF(thumb), VoRadius::thumb, VoRadius::thumb);
  painter->restore();
}

void VoProxyStyle::clearScrollArea(QAbstractScrollArea* area) {
  area->setProperty(kClearedScrollArea, true);
  area->setFrameShape(QFrame::NoFrame);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  for (QWidget* child : area->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->setAutoFillBackground(false);
  }
  new ScrolledWidgetClearer(area->viewport());
  new ScrollBarsSettler(area);
  // Areas inside it already polished; the style's polish clears those that come later.
  for (auto* inner : area->viewport()->findChildren<QAbstractScrollArea*>()) {
    if (!isClearedArea(inner)) clearScrollArea(inner);
  }
}

void VoProxyStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // The thumb changes colour under the pointer.
  if (qobject_cast<QScrollBar*>(widget)) widget->setAttribute(Qt::WA_Hover);
  // The tooltip's hairline and padding inside the margin QToolTip keeps from the frame width.
  if (widget->inherits("QTipLabel")) {
    widget->setContentsMargins(1 + kTipPaddingX, 1 + kTipPaddingY, 1 + kTipPaddingX, 1 + kTipPaddingY);
  }
  // A scroll area made inside a cleared one is cleared too, as a sheet on the outer one cascaded.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget);
      area && !isClearedArea(area) && insideClearedArea(area)) {
    clearScrollArea(area);
  }
}

}  // namespace quorindal
