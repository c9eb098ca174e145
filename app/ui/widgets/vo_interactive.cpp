#include "ui/widgets/vo_interactive.h"

#include "ui/widgets/vo_focus_highlight.h"
#include "ui/widgets/vo_paint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace quorindal {

namespace {
constexpr int kInteractiveLongPressMs = 500;

bool isActivationKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }
}  // namespace

VoInteractive::VoInteractive(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  longPressTimer_ = new QTimer(this);
  longPressTimer_->setSingleShot(true);
  longPressTimer_->setInterval(kInteractiveLongPressMs);
  connect(longPressTimer_, &QTimer::timeout, this, [this] {
    if (!state_.pressed || !onLongPress_) return;
    longPressFired_ = true;
    VoInteractionState next = state_;
    next.pressed = false;
    setState(next);
    const std::function<void(QPoint)> longPress = onLongPress_;  // a copy: it may replace itself
    longPress(pressGlobal_);
  });
  voWatch(this);
  updateFocusAndCursor();
  voFocusRingsShown();  // starts telling keyboard focus from a click's
}

void VoInteractive::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  updateFocusAndCursor();
}

void VoInteractive::setOnSecondaryTap(std::function<void(QPoint)> onSecondaryTap) {
  onSecondaryTap_ = std::move(onSecondaryTap);
  updateFocusAndCursor();
}

void VoInteractive::setOnLongPress(std::function<void(QPoint)> onLongPress) {
  onLongPress_ = std::move(onLongPress);
  updateFocusAndCursor();
}

void VoInteractive::setFocusable(bool on) {
  focusable_ = on;
  updateFocusAndCursor();
}

void VoInteractive::setFocusOnClick(bool on) {
  focusOnClick_ = on;
  updateFocusAndCursor();
}

void VoInteractive::setFocusRingRadius(qreal radius) {
  focusRingRadius_ = radius;
  update();
}

void VoInteractive::setShowFocusRing(bool on) {
  showFocusRing_ = on;
  update();
}

void VoInteractive::setSemanticLabel(const QString& label) { setAccessibleName(label); }

void VoInteractive::setCursorShape(Qt::CursorShape shape) {
  cursorShape_ = shape;
  updateFocusAndCursor();
}

void VoInteractive::setSelected(bool on) {
  if (selected_ == on) return;
  selected_ = on;
  update();
}

void VoInteractive::activate() {
  if (!onTap_) return;
  const std::function<void()> tap = onTap_;  // a copy: it may replace itself
  tap();
}

void VoInteractive::updateFocusAndCursor() {
  const bool enabled = isInteractive();
  setFocusPolicy(focusable_ && enabled ? (focusOnClick_ ? Qt::StrongFocus : Qt::TabFocus) : Qt::NoFocus);
  if (!enabled && hasFocus()) clearFocus();
  if (enabled) {
    setCursor(cursorShape_);
  } else {
    unsetCursor();
  }
  if (!enabled && state_.pressed) {
    VoInteractionState next = state_;
    next.pressed = false;
    setState(next);
  }
  update();
}

void VoInteractive::setState(VoInteractionState state) {
  if (state == state_) return;
  state_ = state;
  update();
  Q_EMIT interactionStateChanged();
}

void VoInteractive::paintContent(QPainter&, const VoInteractionState&) {}

void VoInteractive::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintContent(painter, state_);
  if (showFocusRing_ && state_.focused && voFocusRingsShown()) {
    voDrawFocusRing(painter, QRectF(rect()), focusRingRadius_, vo().colors.accent);
  }
}

void VoInteractive::enterEvent(QEnterEvent* event) {
  VoInteractionState next = state_;
  next.hovered = true;
  setState(next);
  QWidget::enterEvent(event);
}

void VoInteractive::leaveEvent(QEvent* event) {
  VoInteractionState next = state_;
  next.hovered = false;
  next.pressed = false;
  longPressTimer_->stop();
  setState(next);
  QWidget::leaveEvent(event);
}

void VoInteractive::mousePressEvent(QMouseEvent* event) {
  if (!isInteractive()) {
    event->ignore();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    VoInteractionState next = state_;
    next.pressed = true;
    next.hovered = true;
    pressGlobal_ = event->globalPosition().toPoint();
    pressLocal_ = event->position().toPoint();
    longPressFired_ = false;
    if (onLongPress_) longPressTimer_->start();
    setState(next);
  }
  event->accept();
}

// Whether a held press is still on the control: the pointer over it, or over where it stood
// when pressed. A page that lays itself out again under a still pointer (a list arriving, a
// scroll bar showing, a text wrapping anew) moves the control, not the person's aim.
bool VoInteractive::keepsPress(const QMouseEvent* event) const {
  if (rect().contains(event->position().toPoint())) return true;
  return rect().contains(pressLocal_ + (event->globalPosition().toPoint() - pressGlobal_));
}

void VoInteractive::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held the pointer is grabbed, so leaving shows up as moves outside.
  VoInteractionState next = state_;
  next.hovered = rect().contains(event->position().toPoint());
  if (!keepsPress(event)) {
    next.pressed = false;
    longPressTimer_->stop();
  }
  setState(next);
  event->ignore();
}

void VoInteractive::mouseReleaseEvent(QMouseEvent* event) {
  if (!isInteractive()) {
    event->ignore();
    return;
  }
  const bool inside = rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    const bool wasPressed = state_.pressed;
    const bool onControl = keepsPress(event);
    longPressTimer_->stop();
    VoInteractionState next = state_;
    next.pressed = false;
    setState(next);
    // Called through a copy: a handler may replace itself (a button that relabels on press).
    if (wasPressed && onControl && !longPressFired_ && onTap_) {
      const std::function<void()> tap = onTap_;
      tap();
    }
  } else if (event->button() == Qt::RightButton && inside && onSecondaryTap_) {
    const std::function<void(QPoint)> secondaryTap = onSecondaryTap_;
    secondaryTap(event->globalPosition().toPoint());
  }
  event->accept();
}

void VoInteractive::keyPressEvent(QKeyEvent* event) {
  if (onKey_) {
    const VoKeyResult result = onKey_(event);
    if (result != VoKeyResult::ignored) {
      event->accept();
      return;
    }
  }
  if (!onTap_ || !isActivationKey(event->key()) || event->isAutoRepeat()) {
    event->ignore();
    return;
  }
  VoInteractionState next = state_;
  next.pressed = true;
  setState(next);
  event->accept();
}

void VoInteractive::keyReleaseEvent(QKeyEvent* event) {
  if (!onTap_ || !isActivationKey(event->key()) || event->isAutoRepeat()) {
    event->ignore();
    return;
  }
  // A release without its press (the press went to another control) does not activate.
  if (!state_.pressed) {
    event->ignore();
    return;
  }
  VoInteractionState next = state_;
  next.pressed = false;
  setState(next);
  event->accept();
  activate();
}

void VoInteractive::focusInEvent(QFocusEvent* event) {
  VoInteractionState next = state_;
  next.focused = true;
  setState(next);
  QWidget::focusInEvent(event);
}

void VoInteractive::focusOutEvent(QFocusEvent* event) {
  VoInteractionState next = state_;
  next.focused = false;
  next.pressed = state_.pressed && underMouse();
  setState(next);
  QWidget::focusOutEvent(event);
}

void VoInteractive::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (autofocus_ && !autofocusDone_) {
    autofocusDone_ = true;
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace quorindal
