/*
 * Converts the page's share of the area into a pixel size for the tools, and a drag in pixels back
 * into shares. The functions keep no state: draggedSplits() returns a changed copy that the caller
 * has to store.
 */
#include "ui/screens/browser/browser_dock_layout.h"

#include "ui/screens/browser/browser_metrics.h"

#include <algorithm>
#include <cmath>

namespace quorindal {
namespace {

// The minimum wins over the maximum: a small area still gets usable tools.
int bounded(double value, int least, int most) { return std::max(least, std::min(int(std::lround(value)), most)); }

}  // namespace

bool browserCompact(int windowWidth) { return windowWidth < kBrowserCompactWidth; }

int dockedToolsHeight(const BrowserDockSplits& splits, int areaHeight) {
  return bounded((1 - splits.bottom) * areaHeight - kBrowserDockHandle, browser::kDockedToolsMinHeight,
                 areaHeight - browser::kDockedPageMinHeight);
}

// The handle's width comes off the tools' share: 1000 pixels at 0.55 give 450 - 7 = 443.
int dockedToolsWidth(const BrowserDockSplits& splits, int areaWidth) {
  return bounded((1 - splits.side) * areaWidth - kBrowserDockHandle, browser::kDockedToolsMinWidth,
                 areaWidth - browser::kDockedPageMinWidth);
}

// An area without extent leaves the splits alone, which also avoids dividing by zero. A drag of 30
// in 600 adds 0.05, so 0.6 becomes 0.65.
BrowserDockSplits draggedSplits(BrowserDockSplits splits, DevToolsDock dock, double delta, int extent) {
  if (extent <= 0) return splits;
  const double share = delta / extent;
  switch (dock) {
    case DevToolsDock::bottom:
      splits.bottom = std::clamp(splits.bottom + share, 0.15, 0.85);
      break;
    case DevToolsDock::right:
      splits.side = std::clamp(splits.side + share, 0.2, 0.8);
      break;
    case DevToolsDock::left:
      // With the tools on the left, a move to the right shrinks the page, hence the minus.
      splits.side = std::clamp(splits.side - share, 0.2, 0.8);
      break;
  }
  return splits;
}

int toolsSheetHeight(int windowHeight) { return int(std::lround(windowHeight * 0.75)); }

}  // namespace quorindal
