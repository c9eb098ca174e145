#pragma once

// Work the window's first frame does not need (fonts no screen shows yet, the network
// backend), kept until that frame has been painted, so that the program shows its first screen
// sooner. Only the program holds work back (holdUntilFirstFrame); elsewhere (tests, tools) the
// work runs at once, as it always did. UI thread only.

#include <QObject>

#include <functional>

namespace quorindal {

// Runs `work` now, or, while the program waits for its first frame, once that frame is shown.
// Work whose `context` is destroyed meanwhile does not run.
void afterFirstFrame(QObject* context, std::function<void()> work);

// From now on, work waits for firstFrameShown().
void holdUntilFirstFrame();

// The first frame is on the screen: the held work runs, in the order it came, and later work
// runs at once.
void firstFrameShown();

// Whether work is being held.
bool holdingUntilFirstFrame();

}  // namespace quorindal
