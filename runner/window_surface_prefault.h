#pragma once

// The first frame of a new window writes every pixel of memory the system has not handed over
// yet: on a 1440 × 900 window that is 1,300 page faults, paid by the UI thread while it paints.
// Made ahead, the window's surface has those pages mapped on a pool thread while the UI thread
// still builds the screen the frame shows.

#include <QFuture>

class QWidget;

namespace quorindal {

// Sizes the shown top-level `window`'s surface now rather than at its first paint, and has its
// pages mapped meanwhile. The future ends once they are (at once where the platform's surface is
// not plain memory); nothing waits for it: mapping changes no pixel, and a surface replaced
// meanwhile (the window resized) only makes the call fail.
QFuture<void> prefaultWindowSurface(QWidget& window);

}  // namespace quorindal
