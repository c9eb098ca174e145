#pragma once

// What a terminal view reads from the terminal model to draw one line: cells with their
// character, width, colours and attributes.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {

// A cell colour as the program asked for it; the view resolves the default colours and the
// 256 indexed ones through its palette.
struct TerminalColor {
  enum class Kind : quint8 { defaultColor, indexed, rgb };

  Kind kind = Kind::defaultColor;
  quint8 red = 0;  // an indexed colour keeps its index here
  quint8 green = 0;
  quint8 blue = 0;

  static TerminalColor indexedColor(int index) { return {Kind::indexed, quint8(index)}; }
  static TerminalColor rgbColor(int red, int green, int blue) {
    return {Kind::rgb, quint8(red), quint8(green), quint8(blue)};
  }
  bool isDefault() const { return kind == Kind::defaultColor; }
  // 0-15 the palette's ANSI colours, 16-255 the xterm cube and greys.
  int index() const { return red; }
  friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

// How a run of characters looks: the colours and attributes a program set with SGR.
struct TerminalStyle {
  TerminalColor foreground;
  TerminalColor background;
  quint8 underline = 0;  // 0 none, 1 single, 2 double, 3 curly
  bool bold : 1 = false;
  bool faint : 1 = false;
  bool italic : 1 = false;
  bool blink : 1 = false;
  bool reverse : 1 = false;
  bool conceal : 1 = false;
  bool strike : 1 = false;
  bool overline : 1 = false;

  bool isDefault() const {
    const auto [head, tail] = words();
    return head == 0 && tail == 0;
  }
  // Compared as bytes: every bit of the ten belongs to a field. Runs of one style are found
  // by comparing styles cell after cell, so this must be cheap.
  friend bool operator==(const TerminalStyle& a, const TerminalStyle& b) { return a.words() == b.words(); }

 private:
  std::pair<quint64, quint16> words() const {
    quint64 head;
    quint16 tail;
    std::memcpy(&head, this, sizeof head);
    std::memcpy(&tail, reinterpret_cast<const char*>(this) + sizeof head, sizeof tail);
    return {head, tail};
  }
};
static_assert(sizeof(TerminalStyle) == 10, "the byte comparison covers exactly the fields");

struct TerminalCell {
  // The right half of a wide character: drawn by the cell before it.
  static constexpr char32_t kWideTail = 0xFFFFFFFF;

  char32_t codepoint = 0;  // 0: blank
  TerminalStyle style;
  quint8 width = 1;            // 2 for the left half of a wide character
  bool protectedCell = false;  // spared by a selective erase (DECSCA)

  bool isWideTail() const { return codepoint == kWideTail; }
  bool isBlank() const { return codepoint == 0 || codepoint == U' '; }
  // Blank, uncoloured and without attributes: what an erased cell holds.
  bool isPlainBlank() const { return codepoint == 0 && !protectedCell && style.isDefault(); }
  friend bool operator==(const TerminalCell& a, const TerminalCell& b) {
    return a.codepoint == b.codepoint && a.style == b.style && a.width == b.width && a.protectedCell == b.protectedCell;
  }
};
static_assert(sizeof(TerminalCell) == 16, "a screen holds many cells: keep them small");
static_assert(std::is_trivially_copyable_v<TerminalCell>, "cells are copied as bytes");

// A cell's 16 bytes as two words put together in registers, for writing cells in bulk. g++
// copies a TerminalCell through a stack temporary field by field, and the 16-byte load after
// those narrow stores stalls (the store cannot be forwarded): on output of short lines that
// stall was the largest cost of a line.
class TerminalCellBits {
 public:
  TerminalCellBits(const TerminalStyle& style, bool protectedCell) {
    static_assert(std::endian::native == std::endian::little && offsetof(TerminalCell, codepoint) == 0 &&
                  offsetof(TerminalCell, style) == 4 && offsetof(TerminalCell, width) == 14 &&
                  offsetof(TerminalCell, protectedCell) == 15);
    quint64 styleHead;
    quint16 styleTail;
    std::memcpy(&styleHead, &style, sizeof styleHead);
    std::memcpy(&styleTail, reinterpret_cast<const char*>(&style) + sizeof styleHead, sizeof styleTail);
    head_ = styleHead << 32;
    tail_ = styleHead >> 32 | quint64(styleTail) << 32 | quint64(1) << 48 | quint64(protectedCell) << 56;
  }

  // One cell of this look holding `codepoint`, `width` wide.
  void store(TerminalCell* out, char32_t codepoint, quint8 width = 1) const {
    put(out, head_ | codepoint, (tail_ & ~(quint64(0xFF) << 48)) | quint64(width) << 48);
  }
  // A wide character of this look, both its halves.
  void storeWide(TerminalCell* out, char32_t codepoint) const {
    put(out, head_ | codepoint, tail_ + (quint64(1) << 48));  // the width 1 becomes 2
    put(out + 1, head_ | TerminalCell::kWideTail, tail_);
  }
  // `count` cells of this look holding the printable ASCII characters of `text`.
  void store(TerminalCell* out, const char* text, qsizetype count) const {
    qsizetype i = 0;
#if defined(__SSE2__)
    // Four cells at a time, put together in vector registers: half the instructions per cell.
    const __m128i head = _mm_set1_epi64x(qint64(head_));
    const __m128i tail = _mm_set1_epi64x(qint64(tail_));
    const __m128i zero = _mm_setzero_si128();
    auto* const cells = reinterpret_cast<__m128i*>(out);
    for (; i + 4 <= count; i += 4) {
      int four;
      std::memcpy(&four, text + i, sizeof four);
      const __m128i units = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
      const __m128i first = _mm_or_si128(_mm_unpacklo_epi32(units, zero), head);
      const __m128i second = _mm_or_si128(_mm_unpackhi_epi32(units, zero), head);
      _mm_storeu_si128(cells + i, _mm_unpacklo_epi64(first, tail));
      _mm_storeu_si128(cells + i + 1, _mm_unpackhi_epi64(first, tail));
      _mm_storeu_si128(cells + i + 2, _mm_unpacklo_epi64(second, tail));
      _mm_storeu_si128(cells + i + 3, _mm_unpackhi_epi64(second, tail));
    }
#endif
    for (; i < count; ++i) put(out + i, head_ | quint8(text[i]), tail_);
  }

 private:
  static void put(TerminalCell* out, quint64 head, quint64 tail) {
    std::memcpy(static_cast<void*>(out), &head, sizeof head);
    std::memcpy(reinterpret_cast<char*>(out) + sizeof head, &tail, sizeof tail);
  }

  quint64 head_;
  quint64 tail_;
};

// The cells of a line: a vector of cells that can also grow without initializing what it
// adds, for printing, which writes the new cells at once (a std::vector would write every
// new cell twice).
class TerminalCells {
 public:
  using value_type = TerminalCell;
  using iterator = TerminalCell*;
  using const_iterator = const TerminalCell*;

  TerminalCells() = default;
  TerminalCells(std::initializer_list<TerminalCell> cells) : TerminalCells(cells.begin(), cells.end()) {}
  TerminalCells(const TerminalCell* first, const TerminalCell* last) {
    const auto count = size_t(last - first);
    reserve(count);
    if (count > 0) std::memcpy(static_cast<void*>(data_), first, count * sizeof(TerminalCell));
    size_ = count;
  }
  TerminalCells(const TerminalCells& other) : TerminalCells(other.begin(), other.end()) {}
  TerminalCells(TerminalCells&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  TerminalCells& operator=(const TerminalCells& other) {
    if (this != &other) {
      size_ = 0;
      reserve(other.size_);
      if (other.size_ > 0) std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(TerminalCell));
      size_ = other.size_;
    }
    return *this;
  }
  TerminalCells& operator=(TerminalCells&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~TerminalCells() { std::free(data_); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  TerminalCell* data() { return data_; }
  const TerminalCell* data() const { return data_; }
  TerminalCell& operator[](size_t index) { return data_[index]; }
  const TerminalCell& operator[](size_t index) const { return data_[index]; }
  TerminalCell* begin() { return data_; }
  TerminalCell* end() { return data_ + size_; }
  const TerminalCell* begin() const { return data_; }
  const TerminalCell* end() const { return data_ + size_; }
  TerminalCell& back() { return data_[size_ - 1]; }
  const TerminalCell& back() const { return data_[size_ - 1]; }

  void clear() { size_ = 0; }
  void reserve(size_t count) {
    if (count > capacity_) reallocate(count);
  }
  // New cells are blank.
  void resize(size_t count) {
    if (count > size_) {
      TerminalCell* added = grow(count - size_);
      std::uninitialized_value_construct(added, end());
    } else {
      size_ = count;
    }
  }
  void assign(size_t count, const TerminalCell& cell) {
    size_ = 0;
    std::uninitialized_fill_n(grow(count), count, cell);
  }
  void push_back(const TerminalCell& cell) { *grow(1) = cell; }
  void pop_back() { --size_; }
  // Makes room for `count` more cells and returns the first; the caller writes them all.
  TerminalCell* grow(size_t count) {
    if (size_ + count > capacity_) reallocate(std::max(size_ + count, capacity_ * 2));
    TerminalCell* added = data_ + size_;
    size_ += count;
    return added;
  }

  // What grow does when the caller knows the room is there: no reallocation to keep apart.
  TerminalCell* growWithin(size_t count) {
    TerminalCell* added = data_ + size_;
    size_ += count;
    return added;
  }

  friend bool operator==(const TerminalCells& a, const TerminalCells& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void reallocate(size_t capacity) {
    void* data = std::realloc(static_cast<void*>(data_), capacity * sizeof(TerminalCell));
    if (!data) throw std::bad_alloc();
    data_ = static_cast<TerminalCell*>(data);
    capacity_ = capacity;
  }

  TerminalCell* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Where a look begins in a line: the cells from `column` on, up to the next such run, have
// this style and protection. The scrollback keeps a line's looks as these.
struct TerminalLookRun {
  quint16 column;
  TerminalStyle style;
  bool protectedCell;
};

// One line of the buffer. A line may be shorter than the screen: the missing cells are plain
// blanks.
struct TerminalLine {
  TerminalCells cells;
  // Combining marks that follow the base character of a cell, by column (rare).
  std::vector<std::pair<int, std::u32string>> marks;
  // The line ran past the right edge and goes on in the next one (an automatic wrap).
  bool wrapped = false;
  // Known to hold only plain blanks and narrow characters below the surrogates in the
  // default look (false: not known). The screen keeps it for its rows, so the scrollback
  // packs such a row without looking at each cell's look.
  bool plainText = false;
  // Known to hold only cells of the default look, unprotected, every wide character whole,
  // and no marks (false: not known); also kept by the screen for the scrollback.
  bool plainLook = false;
  // Known to hold only narrow characters below the surrogates, written from its start on (no
  // blank between them), no marks, in the default look up to the first of `looks` and from
  // each of them on in its look (false: not known, and `looks` means nothing). The screen
  // keeps it for rows printed text after text, as coloured output is, so the scrollback packs
  // such a row without comparing each cell's look.
  bool looksKnown = false;
  std::vector<TerminalLookRun> looks;

  int width() const { return int(cells.size()); }
  // The character of the cell at `column` with its marks; empty for a wide character's tail.
  QString textAt(int column) const;
  // The text of the columns [from, to), blanks as spaces.
  QString text(int from, int to) const;
  // The whole line with trailing blanks removed.
  QString text() const;
};

}  // namespace quorindal
