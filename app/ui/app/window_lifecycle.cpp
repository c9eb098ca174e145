#include "ui/app/window_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace quorindal {

WindowLifecycle::WindowLifecycle(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &WindowLifecycle::scheduleCheck);
}

WindowLifecycle::~WindowLifecycle() {
  if (qApp) qApp->removeEventFilter(this);
}

bool WindowLifecycle::anyWindowShown() {
  const Qt::ApplicationState state = QGuiApplication::applicationState();
  if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) return false;
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    const Qt::WindowType type = window->type();
    if (type != Qt::Window && type != Qt::Dialog) continue;
    if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized)) return true;
  }
  return false;
}

bool WindowLifecycle::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      if (watched->isWindowType() || watched->isWidgetType()) scheduleCheck();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// The platform changes a window's state and visibility in several steps; look once they settled.
void WindowLifecycle::scheduleCheck() {
  if (checkScheduled_) return;
  checkScheduled_ = true;
  QTimer::singleShot(0, this, &WindowLifecycle::check);
}

void WindowLifecycle::check() {
  checkScheduled_ = false;
  const bool nowPaused = !anyWindowShown();
  if (nowPaused == paused_) return;
  paused_ = nowPaused;
  if (paused_) {
    Q_EMIT paused();
  } else {
    Q_EMIT resumed();
  }
}

}  // namespace quorindal
