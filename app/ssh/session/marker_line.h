#pragma once

#include <QByteArray>

namespace quorindal {

// Reads a shell's output, block by block, until a line holding `marker` has ended. What came
// before that line's end is dropped (a login script's greeting, the marker itself); what
// follows is kept for the terminal. While the marker has not come, only its last possible
// beginning is held, so a chatty login script costs no memory.
class MarkerLine {
 public:
  explicit MarkerLine(QByteArray marker);

  // True from the block that ends the marker's line on; later blocks are kept whole.
  bool add(const QByteArray& block);
  bool found() const { return found_; }
  // What followed the marker's line; empty until it was found.
  QByteArray takeAfter();

 private:
  QByteArray marker_;
  QByteArray held_;  // before: the unread tail; after: what followed
  bool markerSeen_ = false;
  bool found_ = false;
};

}  // namespace quorindal
