#pragma once

// Where the docked developer tools go in the page area, and how a drag of the handle between
// them and the page moves the split. Pure geometry: the screen lays its widgets out from it.

#include "ui/app/browser_prefs.h"

namespace quorindal {

inline constexpr int kBrowserDockHandle = 7;
// Narrower windows show the tools in a bottom sheet instead of docking them.
inline constexpr int kBrowserCompactWidth = 720;

struct BrowserDockSplits {
  double bottom = 0.6;  // share of the height the page keeps with the tools below
  double side = 0.55;   // share of the width the page keeps with the tools beside
  bool operator==(const BrowserDockSplits&) const = default;
};

bool browserCompact(int windowWidth);
// The tools' height below the page (at least 120, leaving the page 60).
int dockedToolsHeight(const BrowserDockSplits& splits, int areaHeight);
// The tools' width beside the page (at least 320, leaving the page 200).
int dockedToolsWidth(const BrowserDockSplits& splits, int areaWidth);
// The splits after the handle moved by `delta` pixels (down, or right) in an area of `extent`.
BrowserDockSplits draggedSplits(BrowserDockSplits splits, DevToolsDock dock, double delta, int extent);
// The sheet that holds the tools on a narrow window.
int toolsSheetHeight(int windowHeight);

}  // namespace quorindal
