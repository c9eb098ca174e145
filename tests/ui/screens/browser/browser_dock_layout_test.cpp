#include "ui/screens/browser/browser_dock_layout.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(BrowserDockLayout, TheToolsTakeTheirShareAndStopAtTheirBounds) {
  const BrowserDockSplits initial;
  EXPECT_EQ(dockedToolsHeight(initial, 800), 313);
  EXPECT_EQ(dockedToolsWidth(initial, 1000), 443);

  struct Case {
    DevToolsDock dock;
    double drag;
    int extent;
    int tools;
  };
  const Case cases[] = {
      {DevToolsDock::bottom, 2000, 800, 120},   // dragged down: the tools keep 120 px
      {DevToolsDock::bottom, -2000, 800, 673},  // dragged up: the page keeps 15 %
      {DevToolsDock::right, -5000, 1000, 793},  // dragged far left
      {DevToolsDock::right, 5000, 1000, 320},   // dragged far right: 320 px at least
      {DevToolsDock::left, 5000, 1000, 793},    // docked left, the drag goes the other way
  };
  for (const Case& c : cases) {
    const BrowserDockSplits after = draggedSplits(initial, c.dock, c.drag, c.extent);
    const int tools =
        c.dock == DevToolsDock::bottom ? dockedToolsHeight(after, c.extent) : dockedToolsWidth(after, c.extent);
    EXPECT_EQ(tools, c.tools) << int(c.dock) << " by " << c.drag;
  }
  // A small area: the tools' minimum wins over the page's.
  EXPECT_EQ(dockedToolsHeight(initial, 150), 120);
  EXPECT_EQ(draggedSplits(initial, DevToolsDock::bottom, 10, 0), initial);
}

TEST(BrowserDockLayout, ANarrowWindowOpensTheToolsInASheet) {
  EXPECT_TRUE(browserCompact(719));
  EXPECT_FALSE(browserCompact(720));
  EXPECT_EQ(toolsSheetHeight(800), 600);
}

}  // namespace
}  // namespace quorindal
