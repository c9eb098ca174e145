#pragma once

// What a terminal view reads from the terminal model to draw one line: cells with their
// character, width, colours and attributes.

#include <QString>
#include <QtGlobal>

#include <string>
#include <utility>
#include <vector>

namespace quorindal {

// A cell colour as the program asked for it; the view resolves the default colours and the
// 256 indexed ones through its palette.
struct TerminalColor {
  enum class Kind : quint8 { defaultColor, indexed, rgb };

  Kind kind = Kind::defaultColor;
  quint8 index = 0;  // indexed: 0-15 the palette's ANSI colours, 16-255 the xterm cube and greys
  quint8 red = 0, green = 0, blue = 0;

  static TerminalColor indexedColor(int index) { return {Kind::indexed, quint8(index)}; }
  static TerminalColor rgbColor(int red, int green, int blue) {
    return {Kind::rgb, 0, quint8(red), quint8(green), quint8(blue)};
  }
  bool isDefault() const { return kind == Kind::defaultColor; }
  friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

struct TerminalCell {
  // The right half of a wide character: drawn by the cell before it.
  static constexpr char32_t kWideTail = 0xFFFFFFFF;

  char32_t codepoint = 0;  // 0: blank
  quint8 width = 1;        // 2 for the left half of a wide character
  bool bold = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
  bool strike = false;
  quint8 underline = 0;        // 0 none, 1 single, 2 double, 3 curly
  bool protectedCell = false;  // spared by a selective erase (DECSCA)
  TerminalColor foreground;
  TerminalColor background;

  bool isWideTail() const { return codepoint == kWideTail; }
  bool isBlank() const { return codepoint == 0 || codepoint == U' '; }
  // Blank, uncoloured and without attributes: what an erased cell holds.
  bool isPlainBlank() const {
    return codepoint == 0 && foreground.isDefault() && background.isDefault() && !reverse && underline == 0 && !strike;
  }
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// One line of the buffer. Lines kept in the scrollback may be shorter than the screen: the
// missing cells are plain blanks.
struct TerminalLine {
  std::vector<TerminalCell> cells;
  // Combining marks that follow the base character of a cell, by column (rare).
  std::vector<std::pair<int, std::u32string>> marks;

  int width() const { return int(cells.size()); }
  // The character of the cell at `column` with its marks; empty for a wide character's tail.
  QString textAt(int column) const;
  // The text of the columns [from, to), blanks as spaces.
  QString text(int from, int to) const;
  // The whole line with trailing blanks removed.
  QString text() const;
};

}  // namespace quorindal
