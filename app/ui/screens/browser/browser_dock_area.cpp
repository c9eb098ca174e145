/*
 * Places the page, the handle and the tools by setting their geometry directly, with no Qt layout.
 * A change of tools, dock side, splits or size ends in relayout(). A drag moves nothing by itself:
 * the handle reports pixels, the area adds its own extent and passes both to its onDrag, and the
 * split changes once new splits arrive through setDock().
 */
#include "ui/screens/browser/browser_dock_area.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorindal {
namespace {

constexpr int kGripLength = 36;
constexpr int kGripThickness = 2;

}  // namespace

BrowserDockHandle::BrowserDockHandle(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("browser-dock-handle"));
  setVertical(false);
  voWatch(this, [this] { update(); });
}

// Vertical describes the bar itself: it stands upright between panes set side by side, so it is
// dragged horizontally and shows the horizontal split cursor.
void BrowserDockHandle::setVertical(bool vertical) {
  vertical_ = vertical;
  setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  update();
}

void BrowserDockHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoColors& c = Vo::of(this).colors;
  painter.fillRect(rect(), c.raised);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(c.line);
  const QSizeF grip = vertical_ ? QSizeF(kGripThickness, kGripLength) : QSizeF(kGripLength, kGripThickness);
  // Centres the grip in fractions of a pixel: in a bar 7 high, a grip 2 high starts at y = 2.5.
  painter.drawRoundedRect(QRectF(QPointF((width() - grip.width()) / 2, (height() - grip.height()) / 2), grip), 1, 1);
}

// Global positions are used because the bar moves under the pointer during a drag, which would
// shift local ones.
void BrowserDockHandle::mousePressEvent(QMouseEvent* event) { last_ = event->globalPosition(); }

void BrowserDockHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPointF now = event->globalPosition();
  const double delta = vertical_ ? now.x() - last_.x() : now.y() - last_.y();
  // Each movement is measured from the previous event, not from the press, so a listener has to
  // add them up.
  last_ = now;
  if (delta != 0 && onDrag) onDrag(delta);
}

BrowserDockArea::BrowserDockArea(QWidget* page, QWidget* parent)
    : QWidget(parent), page_(page), handle_(new BrowserDockHandle(this)) {
  page_->setParent(this);
  handle_->hide();
  // The dock side is read at the time of the drag, so a later setDock() needs no new callback.
  handle_->onDrag = [this](double delta) {
    if (onDrag) onDrag(delta, dock_ == DevToolsDock::bottom ? height() : width());
  };
}

void BrowserDockArea::setTools(QWidget* tools) {
  if (tools == tools_) return;
  tools_ = tools;
  if (tools_) {
    tools_->setParent(this);
    // setParent() hides a widget, so it has to be shown again.
    tools_->show();
  }
  handle_->setVisible(tools_ != nullptr);
  relayout();
}

void BrowserDockArea::setDock(DevToolsDock dock, BrowserDockSplits splits) {
  dock_ = dock;
  splits_ = splits;
  handle_->setVertical(dock != DevToolsDock::bottom);
  relayout();
}

void BrowserDockArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// With 600 pixels of height, the tools below and a split of 0.6, the tools get 233 and the page
// 360; the handle starts at 360 and the tools at 367.
void BrowserDockArea::relayout() {
  const int w = width();
  const int h = height();
  if (!tools_) {
    page_->setGeometry(0, 0, w, h);
    return;
  }
  switch (dock_) {
    case DevToolsDock::bottom: {
      // The tools' minimum can exceed a small area: at a height of 100 the minimum of 120 is cut
      // to 100 and the page gets 0.
      const int tools = std::min(h, dockedToolsHeight(splits_, h));
      const int page = std::max(0, h - tools - kBrowserDockHandle);
      page_->setGeometry(0, 0, w, page);
      handle_->setGeometry(0, page, w, kBrowserDockHandle);
      tools_->setGeometry(0, page + kBrowserDockHandle, w, tools);
      break;
    }
    case DevToolsDock::right: {
      const int tools = std::min(w, dockedToolsWidth(splits_, w));
      const int page = std::max(0, w - tools - kBrowserDockHandle);
      page_->setGeometry(0, 0, page, h);
      handle_->setGeometry(page, 0, kBrowserDockHandle, h);
      tools_->setGeometry(page + kBrowserDockHandle, 0, tools, h);
      break;
    }
    case DevToolsDock::left: {
      const int tools = std::min(w, dockedToolsWidth(splits_, w));
      // Here the tools come first, so the handle starts at their width and the page follows it.
      tools_->setGeometry(0, 0, tools, h);
      handle_->setGeometry(tools, 0, kBrowserDockHandle, h);
      page_->setGeometry(tools + kBrowserDockHandle, 0, std::max(0, w - tools - kBrowserDockHandle), h);
      break;
    }
  }
}

}  // namespace quorindal
