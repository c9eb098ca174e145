#include "runner/first_frame_trace.h"

#include "core/after_first_frame.h"
#include "core/diagnostics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <chrono>

namespace quorindal {

void FirstFrameTrace::watch(QWidget* root) { new FirstFrameTrace(root); }

// The application's child, not the root's: a root gone before it painted still lets the held
// work run.
FirstFrameTrace::FirstFrameTrace(QWidget* root) : QObject(QCoreApplication::instance()), root_(root) {
  QCoreApplication::instance()->installEventFilter(this);
  QTimer::singleShot(kLongestWaitMs, this, [this] { shown(); });
}

void FirstFrameTrace::shown() {
  if (shown_) return;
  shown_ = true;
  QCoreApplication::instance()->removeEventFilter(this);
  firstFrameShown();
  deleteLater();
}

namespace {

QEvent::Type framePaintedEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

void FirstFrameTrace::customEvent(QEvent* event) {
  if (event->type() == framePaintedEvent()) StartTrace::step("first frame");
}

bool FirstFrameTrace::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && root_) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == root_ || root_->isAncestorOf(widget))) {
      QCoreApplication::instance()->removeEventFilter(this);
      // The frame goes to the display as this paint ends. Its step is told right then, ahead of
      // the work queued before it; the held work waits for that work, in the order it was queued.
      QCoreApplication::postEvent(this, new QEvent(framePaintedEvent()), Qt::HighEventPriority);
      QTimer::singleShot(0, this, [this] { shown(); });
    }
  }
  return QObject::eventFilter(watched, event);
}

namespace {

double monotonicMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The launcher's start on the monotonic clock (steady_clock's), handed over in the environment.
// Left there: taking it out would race the launcher's fontconfig thread reading the environment,
// and a traced launcher started from one of the program's shells sets its own.
double launchedAtMs() {
  static const double launched = [] {
    const QByteArray value = qgetenv("QUORINDAL_TRACE_LAUNCHED_NS");
    bool ok = false;
    const qint64 at = value.toLongLong(&ok);
    return ok ? double(at) / 1e6 : monotonicMs();
  }();
  return launched;
}

QElapsedTimer& sinceQuitSignal() {
  static QElapsedTimer timer;
  return timer;
}

}  // namespace

void StartTrace::step(const char* what) {
  if (qEnvironmentVariableIsEmpty("QUORINDAL_TRACE_START")) return;
  const double since = monotonicMs() - launchedAtMs();
  diag(QStringLiteral("%1 after %2 ms").arg(QLatin1String(what), QString::number(since, 'f', 1)));
}

void QuitTrace::start() {
  if (!qEnvironmentVariableIsEmpty("QUORINDAL_TRACE_START")) sinceQuitSignal().start();
}

void QuitTrace::step(const char* what) {
  if (!sinceQuitSignal().isValid()) return;
  diag(QStringLiteral("%1 after %2 ms").arg(QLatin1String(what)).arg(sinceQuitSignal().elapsed()));
}

}  // namespace quorindal
