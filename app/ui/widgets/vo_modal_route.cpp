#include "ui/widgets/vo_modal_route.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quorindal {

namespace {
constexpr const char* kRouteProperty = "_q_voModalRoute";

bool takesTabFocus(const QWidget* w) {
  return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

bool canHoldFocus(const QWidget* w) {
  return w->isVisibleTo(w->window()) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}
}  // namespace

VoModalRoute::VoModalRoute(QWidget* window, QWidget* page, Options options)
    : QWidget(window), window_(window), page_(page), options_(std::move(options)) {
  setProperty(kRouteProperty, true);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  previousFocus_ = window->focusWidget();
  page_->setParent(this);
  setGeometry(window->rect());
  window->installEventFilter(this);
  // Content that grows or shrinks while open (another language, a line of error) is placed again.
  page_->installEventFilter(this);
  hide();
}

void VoModalRoute::open() {
  relayout();
  show();
  raise();
  page_->show();
  focusFirst();
  connect(qApp, &QApplication::focusChanged, this, &VoModalRoute::keepFocus);

  if (options_.durationMs > 0) {
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(options_.durationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyProgress(v.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
      if (closing_) finish();
    });
    applyProgress(0);
    animation_->start();
  } else {
    applyProgress(1);
  }
}

VoModalRoute::~VoModalRoute() {
  if (window_) window_->removeEventFilter(this);
  // Torn down with its window: whoever waits still gets an answer.
  if (!finished_) {
    finished_ = true;
    Q_EMIT closed();
  }
}

VoModalRoute* VoModalRoute::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kRouteProperty).toBool()) {
      auto* route = const_cast<VoModalRoute*>(static_cast<const VoModalRoute*>(w));
      return route->closing_ ? nullptr : route;
    }
  }
  return nullptr;
}

QList<VoModalRoute*> VoModalRoute::openRoutes(const QWidget* window) {
  QList<VoModalRoute*> routes;
  if (!window) return routes;
  for (QObject* child : window->children()) {
    auto* route = qobject_cast<VoModalRoute*>(child);
    if (route && !route->closing_) routes << route;
  }
  return routes;
}

void VoModalRoute::relayout() {
  const QSize size = window_->size();
  setGeometry(QRect(QPoint(0, 0), size));
  pageRect_ = options_.place ? options_.place(size, page_) : page_->geometry();
  applyProgress(progress_);
}

void VoModalRoute::applyProgress(double t) {
  progress_ = t;
  QRect r = pageRect_;
  switch (options_.transition) {
    case Transition::fadeScale: {
      const double scale = 0.98 + 0.02 * t;
      const int dw = int((1 - scale) * r.width() / 2), dh = int((1 - scale) * r.height() / 2);
      // Children keep their size; the page's box shrinks around its centre.
      r = r.adjusted(dw, dh, -dw, -dh);
      break;
    }
    case Transition::slideRight:
      r.translate(int((1 - t) * 0.06 * r.width()), 0);
      break;
    case Transition::slideUp:
      r.translate(0, int((1 - t) * 0.06 * r.height()));
      break;
    case Transition::fade:
      break;
  }
  page_->setGeometry(r);
  if (t >= 1) {
    page_->setGraphicsEffect(nullptr);
  } else {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page_->graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(page_);
      page_->setGraphicsEffect(effect);
    }
    effect->setOpacity(t);
  }
  update();
}

void VoModalRoute::paintEvent(QPaintEvent*) {
  if (options_.barrier.alpha() == 0) return;
  QPainter painter(this);
  QColor barrier = options_.barrier;
  barrier.setAlphaF(float(barrier.alphaF() * progress_));
  painter.fillRect(rect(), barrier);
}

void VoModalRoute::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (closing_ || page_->geometry().contains(event->position().toPoint())) return;
  if (options_.dismissible) dismiss();
}

void VoModalRoute::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && options_.dismissible) {
    dismiss();
    event->accept();
    return;
  }
  // Keys never travel to the screen under the barrier.
  event->accept();
}

bool VoModalRoute::focusNextPrevChild(bool next) {
  QList<QWidget*> chain;
  for (QWidget* w : page_->findChildren<QWidget*>()) {
    if (takesTabFocus(w)) chain << w;
  }
  if (takesTabFocus(page_)) chain.prepend(page_);
  if (chain.isEmpty()) return true;
  // Follow Qt's own tab order among the page's widgets.
  QList<QWidget*> ordered;
  QWidget* start = chain.first();
  QWidget* w = start;
  do {
    if (chain.contains(w) && !ordered.contains(w)) ordered << w;
    w = w->nextInFocusChain();
  } while (w && w != start && ordered.size() < chain.size());
  for (QWidget* c : chain) {
    if (!ordered.contains(c)) ordered << c;
  }
  const int current = int(ordered.indexOf(QApplication::focusWidget()));
  const int count = int(ordered.size());
  const int target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
  ordered[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool VoModalRoute::isTopmost() const {
  const QList<VoModalRoute*> routes = openRoutes(window_);
  return !routes.isEmpty() && routes.last() == this;
}

void VoModalRoute::keepFocus(QWidget* previous, QWidget* now) {
  // Another window (a popup, a file dialog) and a newer route keep what they take.
  if (closing_ || !now || now->window() != window_ || isAncestorOf(now) || !isTopmost()) return;
  if (previous && page_->isAncestorOf(previous) && canHoldFocus(previous)) {
    previous->setFocus(Qt::OtherFocusReason);
  } else {
    focusFirst();
  }
}

bool VoModalRoute::eventFilter(QObject* watched, QEvent* event) {
  // With no widget focused (the focused one was hidden), Tab reaches the window itself, whose
  // own chain leads behind the barrier.
  if (watched == window_ && event->type() == QEvent::KeyPress && !closing_ && isTopmost()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const Qt::KeyboardModifiers mods = static_cast<QKeyEvent*>(event)->modifiers();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
      focusNextPrevChild(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
      return true;
    }
  }
  if ((watched == window_ && event->type() == QEvent::Resize) ||
      (watched == page_ && event->type() == QEvent::LayoutRequest)) {
    relayout();
  }
  return QWidget::eventFilter(watched, event);
}

void VoModalRoute::focusFirst() {
  // An autofocus child may already hold it; after a stray, the page's last focused child.
  QWidget* focus = page_->focusWidget();
  if (!focus || !page_->isAncestorOf(focus) || !canHoldFocus(focus)) {
    focus = nullptr;
    for (QWidget* w : page_->findChildren<QWidget*>()) {
      if (takesTabFocus(w)) {
        focus = w;
        break;
      }
    }
  }
  if (focus && page_->isAncestorOf(focus)) {
    focus->setFocus(Qt::OtherFocusReason);
  } else {
    // Nothing focusable: hold the focus on the page so keys (Escape) reach the route.
    page_->setFocusPolicy(Qt::StrongFocus);
    page_->setFocus(Qt::OtherFocusReason);
  }
}

void VoModalRoute::pop(std::any value) { close(std::move(value)); }

void VoModalRoute::dismiss() { close(std::nullopt); }

void VoModalRoute::close(std::optional<std::any> value) {
  if (closing_) return;
  closing_ = true;
  result_ = std::move(value);
  page_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (previousFocus_ && previousFocus_->isVisible()) {
    previousFocus_->setFocus(Qt::OtherFocusReason);
  } else if (page_->isAncestorOf(QApplication::focusWidget()) || page_->hasFocus()) {
    window_->setFocus(Qt::OtherFocusReason);
  }
  if (animation_ && options_.durationMs > 0) {
    animation_->stop();
    animation_->setDirection(QAbstractAnimation::Backward);
    animation_->setCurrentTime(int(progress_ * options_.durationMs));
    animation_->start();
  } else {
    finish();
  }
}

void VoModalRoute::finish() {
  if (finished_) return;
  finished_ = true;
  hide();
  Q_EMIT closed();
  deleteLater();
}

}  // namespace quorindal
