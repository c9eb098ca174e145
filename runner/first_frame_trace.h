#pragma once

// Once the application root (the first run, the unlock screen …) has been painted for the first
// time, the work held until then runs (core/after_first_frame.h); should it not paint within a
// few seconds (a window started hidden), that work runs anyway. For the start-up benchmark: with
// QUORINDAL_TRACE_START set, the program writes "quorindal: first frame" on its standard error
// once that paint has gone to the display.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorindal {

class FirstFrameTrace : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLongestWaitMs = 3000;

  // Watches `root` for its first paint.
  static void watch(QWidget* root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  explicit FirstFrameTrace(QWidget* root);
  void shown();

  QPointer<QWidget> root_;
  bool shown_ = false;
};

// With QUORINDAL_TRACE_START set, the start's steps: "quorindal: <step> after <n> ms" counted from
// the launcher's start (from the first step where no launcher started the program), the first
// frame the last of them.
struct StartTrace {
  static void step(const char* what);
};

// With QUORINDAL_TRACE_START set, the end after a quit signal: "quorindal: <step> after <n> ms"
// for each step of the shutdown, so that what a SIGTERM waits for can be seen.
struct QuitTrace {
  static void start();
  static void step(const char* what);
};

}  // namespace quorindal
