// Entry of every test program: a headless Qt application, then GoogleTest.
#include "ssh/transport/ssh_io_thread.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

// After each test, what it left queued runs as the application's loop would run it: a
// coroutine whose resume was queued when the object it waited on went (a window closed
// under a dialog, a transport let go) ends instead of staying suspended, and deferred
// deletions happen.
class RunWhatWasQueued : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (int turn = 0; turn < 3; ++turn) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("quorindal");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunWhatWasQueued);
  const int status = RUN_ALL_TESTS();
  // Connections the tests let go end on their own threads; none may still run at exit.
  quorindal::SshIoThread::waitForAll(std::chrono::seconds(2));
  return status;
}
