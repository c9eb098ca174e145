#pragma once

// For the start-up benchmark: with QUORINDAL_TRACE_START set, the program writes
// "quorindal: first frame" on its standard error once the application root (the first run, the
// unlock screen …) has been painted for the first time.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorindal {

class FirstFrameTrace : public QObject {
  Q_OBJECT

 public:
  // Watches `root` when QUORINDAL_TRACE_START is set; does nothing otherwise.
  static void watch(QWidget* root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FirstFrameTrace(QWidget* root);

  QPointer<QWidget> root_;
};

// With QUORINDAL_TRACE_START set, the end after a quit signal: "quorindal: <step> after <n> ms"
// for each step of the shutdown, so that what a SIGTERM waits for can be seen.
struct QuitTrace {
  static void start();
  static void step(const char* what);
};

}  // namespace quorindal
