#pragma once

#include "support/run_task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>

#include <sys/resource.h>

#include <chrono>

namespace quorindal::bench {

// Coroutines, socket notifiers and queued calls need an application object; the first
// benchmark that runs makes it and every later one shares it.
inline void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quorindal-bench";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// The same for benchmarks of widgets: a QApplication, offscreen unless a platform is set. Never
// destroyed: a static QApplication would die after Qt's own statics at exit and crash there.
inline QApplication& widgetApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorindal-bench";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

// Runs one step of a benchmark to its end on a local event loop; a step is never cut short
// by the tests' time limits, only by this generous one.
template <typename T>
T run(QCoro::Task<T> task) {
  ensureApplication();
  return test::runTask(std::move(task), std::chrono::hours(1));
}

// CPU seconds of this whole process, every thread counted: on a busy machine this tells the
// work done apart from the time spent waiting for a core.
inline double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace quorindal::bench
