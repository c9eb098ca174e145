/*
 * Checks that TerminalScrollback gives back the lines put into it, whichever way they went in. The
 * first two tests call pack and expand directly, without a scrollback object. The others fill one
 * with push or pushTextLines and read it through line, text and takeNewest, also checking the
 * count of dropped lines and the heap used. The helpers cell and lineOf build the input and the
 * expected lines.
 */
#include "ssh/terminal/terminal_scrollback.h"
#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Codepoint 0 makes an empty cell, which differs from a U' ' cell: trailing empties of the default
// look are trimmed, while a trailing space is kept.
TerminalCell cell(char32_t codepoint, TerminalStyle style = {}, int width = 1) {
  TerminalCell c;
  c.codepoint = codepoint;
  c.style = style;
  c.width = quint8(width);
  return c;
}

// Each mark pairs a column with the combining characters that sit on that column's cell.
TerminalLine lineOf(TerminalCells cells, bool wrapped = false, std::vector<std::pair<int, std::u32string>> marks = {}) {
  TerminalLine line;
  line.cells = std::move(cells);
  line.wrapped = wrapped;
  line.marks = std::move(marks);
  return line;
}

// What goes in comes back, up to its last cell that is not a plain blank.
TEST(TerminalScrollback, KeptLinesComeBackAsTheyWere) {
  TerminalStyle red;
  red.foreground = TerminalColor::indexedColor(1);
  red.bold = true;
  TerminalStyle rgb;
  rgb.background = TerminalColor::rgbColor(1, 2, 3);
  rgb.underline = 3;
  // The tail has a look of its own. One case below puts this rgb tail behind a red wide character
  // and expects it back as rgb, so the tail's style may not be taken from its lead.
  TerminalCell tail = cell(TerminalCell::kWideTail, rgb);
  TerminalCell guarded = cell(U'p');
  guarded.protectedCell = true;
  struct Case {
    const char* name;
    TerminalLine line;
    TerminalLine expected;
  };
  // Input and expected line differ in two situations. Trailing plain blanks disappear, and a wide
  // character with no tail behind it comes back as an empty cell of width 1 that keeps its look,
  // red in the last case.
  const Case cases[] = {
      {"empty", {}, {}},
      {"trailing plain blanks trimmed", lineOf({cell(U'a'), cell(0), cell(0)}), lineOf({cell(U'a')})},
      {"blanks inside kept", lineOf({cell(0), cell(U'b'), cell(U' ')}), lineOf({cell(0), cell(U'b'), cell(U' ')})},
      {"styles as runs", lineOf({cell(U'r', red), cell(U'x'), cell(0, rgb)}),
       lineOf({cell(U'r', red), cell(U'x'), cell(0, rgb)})},
      {"wide characters and astral planes",
       lineOf({cell(U'中', rgb, 2), tail, cell(U'😀', {}, 2), cell(TerminalCell::kWideTail)}),
       lineOf({cell(U'中', rgb, 2), tail, cell(U'😀', {}, 2), cell(TerminalCell::kWideTail)})},
      {"combining marks", lineOf({cell(U'e'), cell(U'a')}, false, {{0, U"\u0301"}, {1, U"\u0308\U0001D165"}}),
       lineOf({cell(U'e'), cell(U'a')}, false, {{0, U"\u0301"}, {1, U"\u0308\U0001D165"}})},
      {"wrap state", lineOf({cell(U'w')}, true), lineOf({cell(U'w')}, true)},
      {"an empty wrapped line", lineOf({}, true), lineOf({}, true)},
      {"protected cells", lineOf({guarded}), lineOf({guarded})},
      {"a torn wide character is blanked", lineOf({cell(U'中', {}, 2), cell(U'x')}), lineOf({cell(0), cell(U'x')})},
      {"a look that comes back starts a run again",
       lineOf({cell(U'a', red), cell(U'b', red), cell(U'c'), cell(U'd', red), guarded, cell(U'e', red)}),
       lineOf({cell(U'a', red), cell(U'b', red), cell(U'c'), cell(U'd', red), guarded, cell(U'e', red)})},
      {"coloured characters past the surrogates", lineOf({cell(U'x', red), cell(0xE000, red), cell(U'\uFFFD')}),
       lineOf({cell(U'x', red), cell(0xE000, red), cell(U'\uFFFD')})},
      {"a wide character after coloured ones", lineOf({cell(U'a', red), cell(U'中', red, 2), tail}),
       lineOf({cell(U'a', red), cell(U'中', red, 2), tail})},
      {"a torn wide character after coloured ones",
       lineOf({cell(U'a', red), cell(U'b'), cell(U'c', rgb), cell(U'd', red), cell(U'中', red, 2), cell(U'x')}),
       lineOf({cell(U'a', red), cell(U'b'), cell(U'c', rgb), cell(U'd', red), cell(0, red), cell(U'x')})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto packed = TerminalScrollback::pack(c.line);
    const TerminalLine back = TerminalScrollback::expand(packed.get());
    EXPECT_EQ(back.cells, c.expected.cells);
    EXPECT_EQ(back.marks, c.expected.marks);
    EXPECT_EQ(back.wrapped, c.expected.wrapped);
    // Text read straight from the packed form must agree with the text of the expected line, so
    // the two ways of decoding cannot drift apart.
    EXPECT_EQ(TerminalScrollback::text(packed.get()), c.expected.text());
  }
}

// Coloured rows are packed several cells at a time: a change of look, a protected cell, a
// character past the surrogates or a wide one at any column comes back in its place.
TEST(TerminalScrollback, ColouredRowsKeepEveryLookAndCharacterInItsColumn) {
  TerminalStyle red;
  red.foreground = TerminalColor::indexedColor(1);
  TerminalStyle rgb;
  rgb.background = TerminalColor::rgbColor(9, 8, 7);
  rgb.italic = true;
  struct Change {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; the second look reaches them
    // as an argument.
    void (*apply)(TerminalLine& line, int column, const TerminalStyle& style);
  };
  const Change changes[] = {
      {"another look for two cells",
       [](TerminalLine& line, int column, const TerminalStyle& style) {
         // Clamped to the row: at column 36, the last, a single cell changes.
         for (int c = column; c < std::min(column + 2, line.width()); ++c) line.cells[size_t(c)].style = style;
       }},
      {"the default look from here on",
       [](TerminalLine& line, int column, const TerminalStyle&) {
         // These cells still hold letters, so they are not plain blanks and the row keeps its full
         // length.
         for (int c = column; c < line.width(); ++c) line.cells[size_t(c)].style = {};
       }},
      {"a protected cell",
       [](TerminalLine& line, int column, const TerminalStyle&) { line.cells[size_t(column)].protectedCell = true; }},
      {"a character past the surrogates",
       [](TerminalLine& line, int column, const TerminalStyle&) { line.cells[size_t(column)].codepoint = 0xE000; }},
      {"a character of the astral planes",
       [](TerminalLine& line, int column, const TerminalStyle&) {
         line.cells[size_t(column)].codepoint = U'\U0001F600';
       }},
      {"a wide character",
       [](TerminalLine& line, int column, const TerminalStyle&) {
         // The last column has no room for the tail. A wide character alone there would be torn
         // and come back blank, so the row stays unchanged and the comparison with the input still
         // holds.
         if (column + 1 >= line.width()) return;
         line.cells[size_t(column)].codepoint = U'中';
         line.cells[size_t(column)].width = 2;
         line.cells[size_t(column) + 1].codepoint = TerminalCell::kWideTail;
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // 37 is odd, so pieces of any even size leave a rest: sixteen at a time gives two pieces and
    // five cells over. Moving the change through every column covers both the pieces and the rest.
    for (int column = 0; column < 37; ++column) {
      SCOPED_TRACE(column);
      TerminalLine line;
      for (int c = 0; c < 37; ++c) line.cells.push_back(cell(char32_t(U'a' + c % 26), red));
      change.apply(line, column, rgb);
      // The packed line is a temporary that lives until the end of this statement, long enough for
      // expand to read it.
      const TerminalLine back = TerminalScrollback::expand(TerminalScrollback::pack(line).get());
      EXPECT_EQ(back.cells, line.cells);
    }
  }
}

// 10,000 lines of 40 characters that scrolled off a 200-column screen, then more: the oldest
// go, the newest come back in order.
TEST(TerminalScrollback, ShortLinesTakeRoomForTheirTextOnly) {
  TerminalStyle green;
  green.foreground = TerminalColor::indexedColor(2);
  TerminalLine line;
  // 160 of the 200 cells stay empty behind the text and should cost nothing once packed.
  line.cells.resize(200);
  for (int c = 0; c < 40; ++c) line.cells[size_t(c)].codepoint = char32_t(U'a' + c % 26);
  for (int c = 10; c < 15; ++c) line.cells[size_t(c)].style = green;
  TerminalScrollback scrollback(10000);
  for (int i = 0; i < 10000; ++i) scrollback.push(line);
  EXPECT_EQ(scrollback.size(), 10000);
  // 2 MiB over 10,000 lines is about 209 bytes a line, while the codepoints alone of 200 unpacked
  // cells would take 800.
  EXPECT_LT(scrollback.heapSize(), size_t(2) * 1024 * 1024);
  EXPECT_EQ(scrollback.line(9999).cells[12].style, green);
  for (int i = 0; i < 25000; ++i) {
    // The first letter tells neighbouring lines apart, and every third push is an empty line, so
    // lines of different sizes replace each other in the full scrollback.
    line.cells[0].codepoint = char32_t(U'A' + i % 26);
    scrollback.push(i % 3 == 1 ? TerminalLine{} : line);
  }
  EXPECT_EQ(scrollback.size(), 10000);
  // 35,000 lines went in and 10,000 remain.
  EXPECT_EQ(scrollback.dropped(), 25000);
  // The bound holds again after 25,000 replacements, so the room of dropped lines must be released
  // or reused.
  EXPECT_LT(scrollback.heapSize(), size_t(2) * 1024 * 1024);
  QString rest;
  // Starts at column 1 because column 0 holds the changing capital.
  for (int c = 1; c < 40; ++c) rest += QChar(u'a' + c % 26);
  const QString newest = QChar(u'A' + 24999 % 26) + rest;
  // Index 0 is the oldest line and size() - 1 the newest. The last push had i = 24999, and 24999 %
  // 26 is 13, so the line starts with N.
  EXPECT_EQ(scrollback.text(9999), newest);
  EXPECT_EQ(scrollback.takeNewest().text(), newest);
  EXPECT_EQ(scrollback.takeNewest().text(), QChar(u'A' + 24998 % 26) + rest);
  EXPECT_EQ(scrollback.takeNewest().text(), "");  // 24997 was an empty line
  // Taking a line removes it, an empty one included.
  EXPECT_EQ(scrollback.size(), 9997);
}

// Rows the screen knows to be plain text or of the default look are packed without the
// packer, in pieces of several cells: every length keeps each character in its place.
TEST(TerminalScrollback, RowsOfTheDefaultLookKeepEveryCellAtEveryLength) {
  TerminalScrollback scrollback(1000);
  std::vector<TerminalLine> expected;
  for (int length = 0; length <= 40; ++length) {
    for (const bool wide : {false, true}) {
      TerminalLine row;
      for (int c = 0; c < length; ++c) {
        // Wide pairs start at columns 3, 8, 13 and so on, with 中 at odd columns and 😀 at even
        // ones. If the pair would not fit, the column gets an ordinary cell, so no wide character
        // is torn.
        if (wide && c % 5 == 3 && c + 1 < length) {
          row.cells.push_back(cell(c % 2 ? U'中' : U'😀', {}, 2));
          row.cells.push_back(cell(TerminalCell::kWideTail));
          ++c;
        } else {
          // Columns 6, 20 and others with c % 7 == 6 are empty cells inside the row; the rest run
          // from '!' to 'z', never a space.
          row.cells.push_back(cell(c % 7 == 6 ? 0 : char32_t(u'!' + (c * 13 + length) % 90)));
        }
      }
      row.wrapped = length % 3 == 1;
      // The flags are claims about the cells and must be true: no cell here has a style, and
      // plainText is set just for rows built without wide characters.
      row.plainLook = true;
      row.plainText = !wide;
      // The expected line ends at its last non-empty cell: the narrow row of length 7 has an empty
      // cell in column 6, so six cells are kept.
      TerminalLine kept = row;
      while (!kept.cells.empty() && kept.cells.back().codepoint == 0) kept.cells.pop_back();
      kept.plainLook = kept.plainText = false;
      expected.push_back(kept);
      row.cells.resize(size_t(length + 3));  // trailing blanks are trimmed
      scrollback.push(row);
    }
  }
  // 41 lengths in two variants make 82 lines, well under the limit of 1000, so nothing is dropped
  // and index i matches expected[i].
  ASSERT_EQ(scrollback.size(), int(expected.size()));
  for (int i = 0; i < scrollback.size(); ++i) {
    SCOPED_TRACE(i);
    const TerminalLine back = scrollback.line(i);
    EXPECT_EQ(back.cells, expected[size_t(i)].cells);
    EXPECT_EQ(back.wrapped, expected[size_t(i)].wrapped);
  }
}

// Lines of text kept straight from the output are what rows holding them would leave: every
// length (pieces of sixteen and what is left), empty lines, a full scrollback, one whose limit
// went down below what its ring holds, and none at all.
TEST(TerminalScrollback, LinesOfTextAreKeptAsRowsHoldingThem) {
  QByteArray text;
  std::vector<TerminalLine> rows;
  for (int length = 0; length <= 40; ++length) {
    TerminalLine row;
    for (int c = 0; c < length; ++c) {
      // Stays within printable ASCII, 0x20 to 0x7E, so no control character can end a line early
      // and one byte is one cell.
      const char character = char(0x20 + (c * 7 + length) % 0x5F);
      text += character;
      row.cells.push_back(cell(char32_t(character)));
    }
    text += "\r\n";
    rows.push_back(row);
  }
  struct Case {
    const char* name;
    int limit;
    int loweredTo;  // the limit after a first round, -1: unchanged
  };
  // A round adds 41 lines, so three rounds fit in 1000 but overflow 7 many times. With the limit
  // 100, the 41 lines of the first round are cut to 9 and two more rounds follow in the shrunken
  // scrollback.
  const Case cases[] = {
      {"room for all", 1000, -1}, {"full", 7, -1}, {"limit lowered", 100, 9}, {"no scrollback", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalScrollback fromText(c.limit);
    TerminalScrollback fromRows(c.limit);
    for (int round = 0; round < 3; ++round) {
      // Exactly the lines: nothing after the last CR LF to read.
      const QByteArray lines = text;
      char32_t last = U'?';
      const char* end =
          fromText.pushTextLines(lines.constData(), lines.constData() + lines.size(), qsizetype(rows.size()), last);
      // The returned pointer stands behind the last CR LF consumed, here the end of the buffer.
      EXPECT_EQ(end, lines.constData() + lines.size());
      // The final line has 40 characters, so its last one sits just before the two bytes of CR LF.
      EXPECT_EQ(last, char32_t(text.at(text.size() - 3)));
      for (const TerminalLine& row : rows) fromRows.push(row);
      if (round == 0 && c.loweredTo >= 0) {
        fromText.setLimit(c.loweredTo);
        fromRows.setLimit(c.loweredTo);
      }
    }
    ASSERT_EQ(fromText.size(), fromRows.size());
    // Dropped lines must be counted alike on both ways in, also when the limit is 0 or was
    // lowered.
    EXPECT_EQ(fromText.dropped(), fromRows.dropped());
    for (int i = 0; i < fromText.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fromText.line(i).cells, fromRows.line(i).cells);
      // Lines ended by CR LF are complete, so none may be marked as continuing on the next.
      EXPECT_FALSE(fromText.wrapped(i));
    }
  }
  // Only empty lines leave the last character as it was.
  TerminalScrollback scrollback(10);
  const QByteArray empty = "\r\n\r\n";
  char32_t last = U'x';
  scrollback.pushTextLines(empty.constData(), empty.constData() + empty.size(), 2, last);
  EXPECT_EQ(last, U'x');
  EXPECT_EQ(scrollback.size(), 2);
  EXPECT_EQ(scrollback.text(1), "");
}

}  // namespace
}  // namespace quorindal
