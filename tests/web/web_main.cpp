// Entry of the web test program: Chromium's flags for a headless run are set before the
// application exists, then the tests run as in every other program.
#include "web/inapp_web_host.h"
#include "web/web_engine_environment.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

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
  quorindal::prepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName("quorindal");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunWhatWasQueued);
  return RUN_ALL_TESTS();
}
