#pragma once

#include "ssh/terminal/terminal_cell.h"

#include <QString>

#include <deque>
#include <memory>
#include <vector>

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
  // Keeps `count` lines of printable ASCII in the default look from `text` on, each ended by
  // CR LF before `end`: the lines rows holding them (not wrapped) would be, without the rows.
  // Returns where the lines end; `last` becomes the last character of the last line that is
  // not empty (unchanged when all are).
  const char* pushTextLines(const char* text, const char* end, qsizetype count, char32_t& last);
  // Keeps a line of `length` printable ASCII characters (as code units) in the looks of
  // `looks`, given as TerminalLine::looks gives them: what a row that held them (not wrapped)
  // would be, without the row.
  void pushText(const char16_t* units, int length, const TerminalLookRun* looks, int count);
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

  // Each line's record (none for an empty line), oldest first, in a ring that grows up to the
  // limit: a line that comes as the oldest goes costs no allocation and no bookkeeping of a
  // deque's blocks.
  class Records {
   public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    const std::byte* operator[](size_t index) const { return slots_[wrap(first_ + index)]; }
    const std::byte* front() const { return slots_[first_]; }
    const std::byte* back() const { return slots_[wrap(first_ + size_ - 1)]; }
    // A full ring grows first: twice as large, but not past `limit` while it is below it.
    void push_back(const std::byte* record, size_t limit) {
      if (size_ == capacity_) grow(limit);
      slots_[wrap(first_ + size_)] = record;
      ++size_;
    }
    void pop_front() {
      first_ = wrap(first_ + 1);
      --size_;
    }
    // A ring with every slot taken: the oldest record gives its slot to `record`, which
    // becomes the newest (what pop_front and push_back together do).
    bool full() const { return size_ == capacity_ && size_ > 0; }
    void replaceOldest(const std::byte* record) {
      slots_[first_] = record;
      first_ = wrap(first_ + 1);
    }
    void pop_back() { --size_; }
    void clear();

   private:
    size_t wrap(size_t at) const { return at >= capacity_ ? at - capacity_ : at; }
    void grow(size_t limit);

    std::vector<const std::byte*> slots_;
    size_t capacity_ = 0;  // slots_.size(), kept at hand
    size_t first_ = 0;
    size_t size_ = 0;
  };

  // Lines come and go at the rate of output: these steps are small and defined here, so they
  // are made part of the steps that call them.
  void dropOldest() {
    const std::byte* record = lines_.front();
    lines_.pop_front();
    ++dropped_;
    if (record && --blocks_.front().lines == 0) releaseOldestBlock();
  }
  // Where a record of `size` bytes goes: at the end of the newest block, or in a new one.
  std::byte* reserve(size_t size) {
    Block* block = newest_;
    if (!block || block->capacity - block->used < size) block = addBlock(size);
    std::byte* at = block->bytes.get() + block->used;
    block->used += size;
    ++block->lines;
    return at;
  }
  bool makeRoom();
  const std::byte* place(const TerminalLine& line);
  std::byte* placeNarrow(const TerminalCell* cells, int count, bool wrapped);
  std::byte* placeLooks(const TerminalLine& line);
  inline char16_t* placeLookedRecord(int length, bool wrapped, const TerminalLookRun* looks, int count,
                                     std::byte*& record);
  std::byte* placeWide(const TerminalCell* cells, int count, bool wrapped);
  std::byte* placeText(const char* text, int length, const char* end);
  Block* addBlock(size_t size);
  void releaseOldestBlock();

  std::deque<Block> blocks_;  // oldest first
  Block* newest_ = nullptr;   // blocks_.back(), where records go
  Records lines_;
  Block spare_;                     // a block emptied by dropped lines, ready again
  std::unique_ptr<Packer> packer_;  // its buffers are kept from line to line
  int limit_;
  qint64 dropped_ = 0;
};

}  // namespace quorindal
