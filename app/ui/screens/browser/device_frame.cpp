/*
 * Shows a child widget at a chosen preview size inside a larger frame, centred or scrolled. Three
 * widgets are nested: the scroll area covers the frame, the content widget fills or exceeds its
 * viewport, and the box on it holds the child. A new preview size and a resize of the frame both
 * end in place(), which works out the geometry of all three from the current sizes.
 */
#include "ui/screens/browser/device_frame.h"

#include "ui/screens/browser/browser_metrics.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorindal {
namespace {

// The preview's box: its child fills it; a line around it.
class FrameBox : public QWidget {
 public:
  explicit FrameBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("browser-device-box"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    voWatch(this);
  }

 protected:
  // With a one pixel pen, drawRect reaches one pixel past the given width and height: a box 390
  // wide passes 389, or its right and bottom lines would be clipped.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(Vo::of(this).colors.line);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

DeviceFrame::DeviceFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("browser-device-frame"));
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // place() sets the content's size itself, so the scroll area must not stretch it.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setAutoFillBackground(false);
  // Created without a parent because setWidget below takes ownership of it.
  content_ = new QWidget;
  content_->setAutoFillBackground(false);
  box_ = new FrameBox(content_);
  auto* shadow = new QGraphicsDropShadowEffect(box_);
  shadow->setBlurRadius(browser::kDeviceShadowBlur);
  shadow->setOffset(0, 0);
  shadow->setColor(QColor(0, 0, 0, 20));
  box_->setGraphicsEffect(shadow);
  scroll_->setWidget(content_);
  content_->setAutoFillBackground(false);  // setWidget turned it on: the frame's colour shows through
  voWatch(this, [this] { update(); });
}

void DeviceFrame::setPreviewSize(QSizeF size) {
  size_ = size;
  place();
}

void DeviceFrame::hold(QWidget* child) {
  child_ = child;
  box_->layout()->addWidget(child);
  child->show();
}

// The child leaves the layout but still has the box as its parent, so the caller must give it a
// new one. Returns null when nothing is held.
QWidget* DeviceFrame::take() {
  QWidget* child = child_;
  if (child) box_->layout()->removeWidget(child);
  child_ = nullptr;
  return child;
}

// Reads back the policy that place() chose, so the answer dates from the last layout.
bool DeviceFrame::scrolls() const { return scroll_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }

void DeviceFrame::resizeEvent(QResizeEvent*) { place(); }

void DeviceFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Vo::of(this).colors.raised);
}

void DeviceFrame::place() {
  scroll_->setGeometry(rect());
  // A fractional size is laid out on whole pixels.
  const QSize box(int(std::ceil(size_.width())), int(std::ceil(size_.height())));
  box_->setFixedSize(box);
  // With 8 pixel margins, a 390 by 844 preview needs a frame of at least 406 by 860. At 400 wide
  // it does not fit, and the content becomes 406 by 860 with both scrollbars on.
  const bool fits = size_.width() <= width() - 2 * browser::kDeviceFrameMargin &&
                    size_.height() <= height() - 2 * browser::kDeviceFrameMargin;
  const Qt::ScrollBarPolicy bars = fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
  scroll_->setVerticalScrollBarPolicy(bars);
  scroll_->setHorizontalScrollBarPolicy(bars);
  if (fits) {
    content_->setFixedSize(size());  // no scrollbars: the viewport is the whole frame
    box_->move((content_->width() - box.width()) / 2, (content_->height() - box.height()) / 2);
  } else {
    content_->setFixedSize(box.width() + 2 * browser::kDeviceFrameMargin,
                           box.height() + 2 * browser::kDeviceFrameMargin);
    box_->move(browser::kDeviceFrameMargin, browser::kDeviceFrameMargin);
  }
}

}  // namespace quorindal
