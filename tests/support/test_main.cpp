// Entry of every test program: a headless Qt application, then GoogleTest.
#include "ssh/transport/ssh_io_thread.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("quorindal");
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  // Connections the tests let go end on their own threads; none may still run at exit.
  quorindal::SshIoThread::waitForAll(std::chrono::seconds(2));
  return status;
}
