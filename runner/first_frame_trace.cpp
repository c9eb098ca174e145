#include "runner/first_frame_trace.h"

#include "core/diagnostics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

namespace quorindal {

void FirstFrameTrace::watch(QWidget* root) {
  if (qEnvironmentVariableIsEmpty("QUORINDAL_TRACE_START")) return;
  new FirstFrameTrace(root);
}

FirstFrameTrace::FirstFrameTrace(QWidget* root) : QObject(root), root_(root) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameTrace::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && root_) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == root_ || root_->isAncestorOf(widget))) {
      QCoreApplication::instance()->removeEventFilter(this);
      // Once this frame's painting has ended and gone to the screen.
      QTimer::singleShot(0, this, [this] {
        diag(QStringLiteral("first frame"));
        deleteLater();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

namespace {

QElapsedTimer& sinceQuitSignal() {
  static QElapsedTimer timer;
  return timer;
}

}  // namespace

void QuitTrace::start() {
  if (!qEnvironmentVariableIsEmpty("QUORINDAL_TRACE_START")) sinceQuitSignal().start();
}

void QuitTrace::step(const char* what) {
  if (!sinceQuitSignal().isValid()) return;
  diag(QStringLiteral("%1 after %2 ms").arg(QLatin1String(what)).arg(sinceQuitSignal().elapsed()));
}

}  // namespace quorindal
