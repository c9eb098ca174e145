#pragma once

#include "ssh/terminal/terminal_cell.h"

#include <QString>

#include <deque>
#include <memory>

namespace quorindal {

// The lines that scrolled off the top of the primary screen, oldest first, bounded: when it
// is full the oldest line goes, and `dropped` counts the lines gone since the start.
//
// Lines are packed one after another into large blocks: each holds its text up to its last
// cell that is not a plain blank, as UTF-16 with the tails of wide characters and the
// combining marks written in place, and its looks as runs of one style. A short plain line
// takes little more than its characters, whatever the width of the screen, and keeping a
// line costs no allocation of its own.
class TerminalScrollback {
 public:
  explicit TerminalScrollback(int limit);
  ~TerminalScrollback();
  TerminalScrollback(const TerminalScrollback&) = delete;
  TerminalScrollback& operator=(const TerminalScrollback&) = delete;

  int size() const { return int(lines_.size()); }
  int limit() const { return limit_; }
  // Lets the oldest lines go down to the new limit.
  void setLimit(int limit);
  qint64 dropped() const { return dropped_; }

  void push(const TerminalLine& line);
  // The newest line, taken back (when the screen grows).
  TerminalLine takeNewest();
  TerminalLine line(int index) const { return expand(lines_[size_t(index)]); }
  // Trailing blanks trimmed, blanks as spaces.
  QString text(int index) const { return text(lines_[size_t(index)]); }
  bool wrapped(int index) const;
  // Bytes held on the heap.
  size_t heapSize() const;

  // One line packed and unpacked on its own (what push and line do).
  static std::unique_ptr<std::byte[]> pack(const TerminalLine& line);
  static TerminalLine expand(const std::byte* record);
  static QString text(const std::byte* record);

 private:
  struct Packer;
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
    int lines = 0;  // records in it still held
  };

  std::byte* reserve(size_t size);
  void dropOldest();

  std::deque<Block> blocks_;            // oldest first
  std::deque<const std::byte*> lines_;  // each line's record; none for an empty line
  Block spare_;                         // a block emptied by dropped lines, ready again
  std::unique_ptr<Packer> packer_;      // its buffers are kept from line to line
  int limit_;
  qint64 dropped_ = 0;
};

}  // namespace quorindal
