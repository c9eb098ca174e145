#pragma once

// What a terminal view reads from the terminal model to draw one line: cells with their
// character, width, colours and attributes.

#include <QString>
#include <QtGlobal>

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
  // `count` cells of this look holding the characters of `text`, each narrow and none a surrogate.
  void store(TerminalCell* out, const char16_t* text, qsizetype count) const {
    for (qsizetype i = 0; i < count; ++i) put(out + i, head_ | text[i], tail_);
  }

 private:
  static void put(TerminalCell* out, quint64 head, quint64 tail) {
    std::memcpy(static_cast<void*>(out), &head, sizeof head);
    std::memcpy(reinterpret_cast<char*>(out) + sizeof head, &tail, sizeof tail);
  }

  quint64 head_;
  quint64 tail_;
};

// One line of the buffer. A line may be shorter than the screen: the missing cells are plain
// blanks.
struct TerminalLine {
  std::vector<TerminalCell> cells;
  // Combining marks that follow the base character of a cell, by column (rare).
  std::vector<std::pair<int, std::u32string>> marks;
  // The line ran past the right edge and goes on in the next one (an automatic wrap).
  bool wrapped = false;

  int width() const { return int(cells.size()); }
  // The character of the cell at `column` with its marks; empty for a wide character's tail.
  QString textAt(int column) const;
  // The text of the columns [from, to), blanks as spaces.
  QString text(int from, int to) const;
  // The whole line with trailing blanks removed.
  QString text() const;
};

}  // namespace quorindal
