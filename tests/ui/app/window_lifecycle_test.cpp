/*
 * Shows real widgets and checks that WindowLifecycle emits paused when no window is on screen any
 * more and resumed when one comes back. The lifecycle object is never handed a window: it follows
 * the application's windows by itself.
 */
#include "ui/app/window_lifecycle.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Linux tells applications nothing about being in the background: a minimised or hidden
// window is what pauses the engine.
TEST(WindowLifecycleTest, AMinimisedOrHiddenWindowPausesAndShowingItAgainResumes) {
  QWidget window;
  WindowLifecycle lifecycle;
  QSignalSpy paused(&lifecycle, &WindowLifecycle::paused);
  QSignalSpy resumed(&lifecycle, &WindowLifecycle::resumed);
  window.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(lifecycle.isPaused());
  EXPECT_EQ(paused.count(), 0);

  window.showMinimized();
  // The counts are totals over the whole test, so the second pause and resume below wait for 2.
  ASSERT_TRUE(waitUntil([&] { return paused.count() == 1; }));
  EXPECT_TRUE(lifecycle.isPaused());

  window.showNormal();
  ASSERT_TRUE(waitUntil([&] { return resumed.count() == 1; }));
  EXPECT_FALSE(lifecycle.isPaused());

  window.hide();
  ASSERT_TRUE(waitUntil([&] { return paused.count() == 2; }));
  window.show();
  ASSERT_TRUE(waitUntil([&] { return resumed.count() == 2; }));
}

TEST(WindowLifecycleTest, AnotherWindowStillShownKeepsTheApplicationResumed) {
  QWidget main;
  QWidget second;
  WindowLifecycle lifecycle;
  QSignalSpy paused(&lifecycle, &WindowLifecycle::paused);
  main.show();
  second.show();
  QCoreApplication::processEvents();

  main.showMinimized();
  // For a moment no window is shown. Showing the second one again before events are processed must
  // keep that gap from being reported as a pause.
  second.hide();
  second.show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(paused.count(), 0);
  EXPECT_FALSE(lifecycle.isPaused());

  second.close();
  ASSERT_TRUE(waitUntil([&] { return paused.count() == 1; }));
}

}  // namespace
}  // namespace quorindal::test
