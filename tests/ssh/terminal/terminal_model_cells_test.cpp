// What the model writes into cells where the cheap paths and the edges meet: the look of
// erased and opened cells, wide characters at the edge, copying across an early wrap, the
// repeated character and the screen alignment filled at once, and writes bounded by work.
#include "ssh/terminal/terminal_model.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorindal {
namespace {

// The cells of a row as text (character, width, colours and attributes), up to its last cell
// that is not a plain blank, and its marks.
QString cellsOf(const TerminalLine& row) {
  QString text = row.wrapped ? QStringLiteral("w:") : QStringLiteral(":");
  int end = row.width();
  while (end > 0 && row.cells[size_t(end - 1)].isPlainBlank()) --end;
  for (int c = 0; c < end; ++c) {
    const TerminalCell& cell = row.cells[size_t(c)];
    const TerminalStyle& s = cell.style;
    text += QStringLiteral(" %1/%2/%3.%4/%5.%6/%7%8%9%10%11")
                .arg(cell.codepoint)
                .arg(cell.width)
                .arg(int(s.foreground.kind))
                .arg(s.foreground.red)
                .arg(int(s.background.kind))
                .arg(s.background.red)
                .arg(s.reverse)
                .arg(s.underline)
                .arg(s.strike)
                .arg(s.bold)
                .arg(cell.protectedCell);
  }
  for (const auto& [column, marks] : row.marks) {
    if (column < end) text += QStringLiteral(" +%1:%2").arg(column).arg(QString::fromStdU32String(marks));
  }
  return text;
}

// Every row's cells, and the cursor.
QString cellsOf(const TerminalModel& model) {
  QString text;
  for (qint64 line = model.firstLine(); line < model.firstLine() + model.lineCount(); ++line) {
    text += QString::number(line) + cellsOf(model.line(line)) + u'\n';
  }
  return text + QStringLiteral("cursor %1,%2").arg(model.cursorPosition().x()).arg(model.cursorPosition().y());
}

// libvterm gives erased cells the whole pen, so the differential test cannot tell: blanks take
// the pen's colours, never its reverse video, underline or strike-through.
TEST(TerminalModelCells, ErasedAndOpenedBlanksTakeOnlyThePensColours) {
  struct Case {
    const char* name;
    const char* operation;  // after the pen is set, the cursor on row 2 column 3
    int row;
    int column;  // a cell it blanks
  };
  const Case cases[] = {
      {"erase to the line's end", "\x1b[K", 1, 6},
      {"erase to the line's start", "\x1b[1K", 1, 0},
      {"erase the line", "\x1b[2K", 1, 9},
      {"erase below", "\x1b[J", 3, 0},
      {"erase above", "\x1b[1J", 0, 4},
      {"erase the screen", "\x1b[2J", 2, 2},
      {"erase characters", "\x1b[3X", 1, 3},
      {"insert lines", "\x1b[L", 1, 0},
      {"delete lines", "\x1b[M", 3, 5},
      {"insert characters", "\x1b[2@", 1, 3},
      {"delete characters", "\x1b[2P", 1, 9},
      {"scroll up", "\x1b[S", 3, 0},
      {"scroll down", "\x1b[T", 0, 0},
      {"a line feed that scrolls", "\x1b[4;1H\n", 3, 0},
      {"a line feed that scrolls a region", "\x1b[2;3r\x1b[3;1H\n", 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel model(terminalWordSeparators(), 10, 4);
    for (int row = 1; row <= 4; ++row) model.write(QStringLiteral("\x1b[%1;1Habcdefghij").arg(row));
    // Reverse, underline, strike-through, red on green.
    model.write(QByteArray("\x1b[7;4;9;31;42m\x1b[2;3H") + c.operation);
    const TerminalLine line = model.line(model.screenTop() + c.row);
    ASSERT_GT(line.width(), c.column);
    const TerminalCell cell = line.cells[size_t(c.column)];
    EXPECT_EQ(cell.codepoint, 0u);
    EXPECT_EQ(cell.style.foreground, TerminalColor::indexedColor(1));
    EXPECT_EQ(cell.style.background, TerminalColor::indexedColor(2));
    EXPECT_FALSE(cell.style.reverse);
    EXPECT_EQ(cell.style.underline, 0);
    EXPECT_FALSE(cell.style.strike);
  }
}

// xterm drops a wide character that finds one column left when lines do not wrap: it takes
// nothing of what the row holds.
TEST(TerminalModelCells, AWideCharacterWithoutRoomIsDroppedWhenLinesDoNotWrap) {
  struct Case {
    const char* name;
    const char* input;  // after autowrap is turned off, on a row of 10
    const char* text;
    int column;  // of the cursor afterwards
  };
  const Case cases[] = {
      {"one column left", "abcdefghi\xe4\xb8\xad", "abcdefghi", 9},
      {"on the last column written", "abcdefghij\xe4\xb8\xad", "abcdefghij", 9},
      {"then a narrow character", "abcdefghi\xe4\xb8\xadx", "abcdefghix", 9},
      {"two columns left", "abcdefgh\xe4\xb8\xad", "abcdefgh\xe4\xb8\xad", 9},
      {"repeated", "abcdefg\xe4\xb8\xad\x1b[5b", "abcdefg\xe4\xb8\xad", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel model(terminalWordSeparators(), 10, 3);
    model.write(QByteArray("\x1b[?7l") + c.input);
    EXPECT_EQ(model.lineText(0), QString::fromUtf8(c.text));
    EXPECT_EQ(model.lineText(1), "");
    EXPECT_EQ(model.cursorPosition().x(), c.column);
  }
}

TEST(TerminalModelCells, CopiesALineAWideCharacterWrappedEarlyWithoutASpace) {
  struct Case {
    const char* name;
    QString written;  // on rows of 10
    QString copied;   // the two rows
  };
  const Case cases[] = {
      {"a wide character with one column left", "aaaaaaaaa日本", "aaaaaaaaa日本"},
      {"a wide character that fits", "aaaaaaaa日本", "aaaaaaaa日本"},
      {"a space written in the last column", "aaaaaaaaa bc", "aaaaaaaaa bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel model(terminalWordSeparators(), 10, 4);
    model.write(c.written);
    ASSERT_TRUE(model.line(0).wrapped);
    EXPECT_EQ(model.textBetween({0, 0}, {1, 10}), c.copied);
    EXPECT_EQ(model.textBetween({0, 5}, {1, 10}), c.copied.mid(5));
    // Scrolled off, the line keeps its wrap and copies the same.
    model.write(QStringLiteral("\r\n\n\n\n"));
    ASSERT_EQ(model.scrollbackLineCount(), 2);
    EXPECT_EQ(model.textBetween({0, 0}, {1, 10}), c.copied);
  }
}

// REP writes a row's worth of its character at once and DECALN fills rows as an erase does:
// what each leaves is what the characters written one by one leave (cells, wraps, cursor).
TEST(TerminalModelCells, RepeatedCharactersAndTheAlignmentPatternLeaveWhatOneByOneWould) {
  struct Case {
    const char* name;
    const char* setup;
    const char* character;  // printed, then repeated `count` more times
    int count;
  };
  const Case cases[] = {
      {"narrow, across rows", "", "x", 37},
      {"narrow, from mid row over text and a wide character", "\x1b[1;1H\xe4\xb8\xad\xe4\xb8\xad\x1b[1;2H", "y", 4},
      {"wide, across rows", "\x1b[2;4H", "\xe4\xb8\xad", 17},
      {"wide, over a combining mark",
       "abe\xcc\x81"
       "cd\x1b[1;1H",
       "\xe4\xb8\xad", 2},
      {"in colour, protected", "\x1b[1\"q\x1b[31;44m", "z", 25},
      {"lines that do not wrap", "\x1b[?7l\x1b[2;5H", "w", 30},
      {"wide, lines that do not wrap", "\x1b[?7l\x1b[2;4H", "\xe4\xb8\xad", 9},
      {"insert mode", "\x1b[1;1Habcdefghijk\x1b[1;3H\x1b[4h", "i", 5},
      {"within side margins", "\x1b[?69h\x1b[3;7s\x1b[1;3H", "m", 12},
      {"across the bottom, scrolling", "\x1b[5;5H", "q", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel repeated(terminalWordSeparators(), 11, 5);
    TerminalModel oneByOne(terminalWordSeparators(), 11, 5);
    for (TerminalModel* model : {&repeated, &oneByOne}) model->write(QByteArray("\x1b[1;1H0123456789\x1b[1;1H"));
    repeated.write(QByteArray(c.setup) + c.character + "\x1b[" + QByteArray::number(c.count) + "b");
    oneByOne.write(QByteArray(c.setup) + QByteArray(c.character).repeated(c.count + 1));
    EXPECT_EQ(cellsOf(repeated), cellsOf(oneByOne));
    EXPECT_EQ(repeated.screenText(), oneByOne.screenText());
  }
  TerminalModel aligned(terminalWordSeparators(), 6, 3);
  aligned.write(QByteArray("\xe4\xb8\xad\xcc\x81\x1b[31mab\x1b[2;3r\x1b[2;2H\x1b#8"));
  EXPECT_EQ(aligned.screenText(), "EEEEEE\nEEEEEE\nEEEEEE");
  EXPECT_TRUE(aligned.line(0).marks.empty());
  EXPECT_EQ(aligned.line(0).cells[0].width, 1);
  EXPECT_EQ(aligned.line(0).cells[0].style, TerminalStyle{});
  EXPECT_EQ(aligned.cursorPosition(), QPoint(0, 0));
  aligned.write(QByteArray("\x1bM"));  // the margins went with the alignment: the screen scrolls
  EXPECT_EQ(aligned.screenText(), "\nEEEEEE\nEEEEEE");
}

// A write bounded by work stops after the sequence that passed the bound, however few bytes
// it took; written on from there, the output ends as written whole.
TEST(TerminalModelCells, AWriteBoundedByWorkStopsAfterTheSequenceThatPassedIt) {
  struct Case {
    const char* name;
    QByteArray output;
  };
  const Case cases[] = {
      {"screens filled", QByteArray("\x1b#8").repeated(50) + "end"},
      {"a character repeated", QByteArray("a\x1b[65535b").repeated(20) + "end"},
      {"screens erased in colour", QByteArray("\x1b[41m\x1b[2J\x1b[1;1Hx").repeated(40)},
      {"lines fed within side margins", "\x1b[?69h\x1b[2;30s" + QByteArray("\n").repeated(500) + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel bounded(terminalWordSeparators(), 40, 20);
    TerminalModel whole(terminalWordSeparators(), 40, 20);
    whole.write(c.output);
    int writes = 0;
    for (qsizetype at = 0; at < c.output.size(); ++writes) {
      const qsizetype taken = bounded.write(QByteArrayView(c.output).sliced(at), 4000);
      ASSERT_GT(taken, 0);
      at += taken;
    }
    EXPECT_GE(writes, 4) << "the bound ends writes early";
    EXPECT_EQ(cellsOf(bounded), cellsOf(whole));
  }
}

// A row printed piece after piece in changing looks keeps them as it goes to the scrollback,
// whatever was done to it on the screen afterwards: written over, erased in part, cut by a
// narrower screen, wrapped, given marks or wide characters.
TEST(TerminalModelCells, RowsLeaveForTheScrollbackWithTheLooksTheyShowed) {
  struct Case {
    const char* name;
    QByteArray output;
  };
  const Case cases[] = {
      {"looks changing between pieces", "ab\x1b[31mcd\x1b[1mef\x1b[0mgh\x1b[44m  \x1b[0m\r\nplain"},
      {"the same look set again", "ab\x1b[31mcd\x1b[31mef\x1b[39mgh\x1b[39mij"},
      {"a look from the first column", "\x1b[32mgreen\x1b[0m then plain"},
      {"written over after a carriage return", "\x1b[31mredred\x1b[0m tail\rXY\x1b[33mZ"},
      {"written over after a cursor move back", "\x1b[31mabcdef\x1b[0m\x1b[4Dxy\x1b[2Cz"},
      {"erased to the end inside it", "\x1b[31mabc\x1b[0mdef\x1b[3D\x1b[K\x1b[34mgh"},
      {"erased to the end past it", "\x1b[31mabc\x1b[K\x1b[0mdef\x1b[K"},
      {"erased at its start", "\x1b[31mabcdef\r\x1b[0m\x1b[1K\x1b[2Cx"},
      {"characters erased and deleted", "\x1b[31mabcdef\x1b[0mgh\x1b[6D\x1b[2X\x1b[P"},
      {"characters inserted", "\x1b[31mabcdef\x1b[0m\r\x1b[2@xy\x1b[4hZ\x1b[4l"},
      {"text after a tab", "\x1b[31mab\tcd\x1b[0m"},
      {"text after a jump past its end", "\x1b[31mab\x1b[1;6Hcd\x1b[0m"},
      {"a line wrapped in colour", "\x1b[35m" + QByteArray("0123456789").repeated(5) + "\x1b[0m"},
      {"a mark after coloured text", "\x1b[31mabc\xcc\x81\x1b[0mdef"},
      {"a wide character after coloured text",
       "\x1b[31mab\x1b[0m\xe6\x97\xa5"
       "cd"},
      {"protected pieces", "ab\x1b[1\"qcd\x1b[0\"qef"},
      {"a row reached again", "\x1b[31mabc\x1b[0m\r\ndef\x1b[1;4H\x1b[32mghi\x1b[1;1H\x1b[33mX"},
      {"a narrower screen", "\x1b[31mabcdefghijklmnopqrstuvwxyz\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel model(terminalWordSeparators(), 30, 6);
    model.write(c.output);
    if (QByteArrayView(c.name) == "a narrower screen") model.resize(12, 6);
    QStringList shown;
    const qint64 top = model.screenTop();
    for (int r = 0; r < model.rows(); ++r) shown.append(cellsOf(model.line(top + r)));
    model.write(QByteArray("\x1b[0m\x1b[99;1H") + QByteArray("\n").repeated(model.rows()));
    ASSERT_EQ(model.screenTop(), top + model.rows());
    QStringList kept;
    for (int r = 0; r < model.rows(); ++r) kept.append(cellsOf(model.line(top + r)));
    EXPECT_EQ(kept, shown);
  }
}

// Coloured lines of a flood that a screenful of such lines follows go to the scrollback without
// being written into cells. Written whole, they must leave what the same bytes leave written in
// pieces (lines cut between writes) and one byte at a time (each line through the general
// path): the scrollback, the screen, the cursor, the rows marked as changed, and the pen and the
// last character printed after them, whatever the lines hold or the modes are, whatever the
// scrollback's limit.
TEST(TerminalModelCells, ColouredLinesOfAFloodLeaveWhatTheyLeaveOneByOne) {
  struct Case {
    const char* name;
    QByteArray before;  // once, before the lines
    QByteArray line;    // repeated past a screenful
  };
  const Case cases[] = {
      {"a coloured listing", "", "drwx  2 \x1b[1;34mbuild-dir\x1b[0m  ok\r\n"},
      {"a look carried over the line end", "", "\x1b[1;4mbold\r\n\x1b[7mstill\x1b[22m bold\r\nx\x1b[0m\r\n"},
      {"a background carried over the line end", "", "\x1b[41mred\r\nx\x1b[0m\r\nplain\r\n"},
      {"a foreground carried over the line end", "", "ab\x1b[32mgreen\r\nmore\x1b[0m\r\n"},
      {"a colour reset before the line end", "", "\x1b[41;33mred\x1b[49m\x1b[39m\r\n"},
      {"colours that end the stream", "", "\x1b[0mplain\r\n\x1b[36;44mcyan"},
      {"true, indexed and bright colours", "",
       "\x1b[38;2;1;2;3mx\x1b[48;5;200my\x1b[97;100mz\x1b[m\x1b[;1mw\x1b[0;;m\r\n"},
      {"the same look set again", "", "\x1b[31ma\x1b[31mb\x1b[0m\x1b[0mc\r\n"},
      {"plain and coloured lines mixed", "", "plain text\r\n\x1b[35mpurple\x1b[0m\r\nmore plain\r\n"},
      {"empty lines and lines of SGR alone", "", "\r\n\x1b[31m\x1b[0m\r\n\x1b[1m\r\nb\x1b[0m\r\n"},
      {"lines exactly the width", "", "\x1b[31m0123456789\x1b[0m0123456789\r\n"},
      {"lines past the width", "", "\x1b[31m0123456789\x1b[0m0123456789X\r\n\x1b[32mok\x1b[0m\r\n"},
      {"a tab", "", "a\tb \x1b[31mc\x1b[0m\r\n"},
      {"a line feed alone", "", "\x1b[31ma\x1b[0m\n"},
      {"a carriage return inside", "", "abc\rX\x1b[31mY\x1b[0m\r\n"},
      {"wide characters and marks", "", "\x1b[31m\xe6\x97\xa5\xe6\x9c\xac\x1b[0m e\xcc\x81\r\n"},
      {"other sequences", "", "\x1b[38:5:1mx\x1b[0m\x1b[Kz\x1b[?25h\x1b(B\r\n"},
      {"SGR with too many parameters", "",
       "\x1b[1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;7;8;9;1;2;3;4;5;6;0mx\r\n"},
      {"a scroll region", "\x1b[2;4r\x1b[99;1H", "\x1b[31mred\x1b[0m\r\n"},
      {"insert mode", "\x1b[4h", "\x1b[31mred\x1b[0m\r\n"},
      {"origin mode", "\x1b[?6h", "\x1b[31mred\x1b[0m\r\n"},
      {"side margins", "\x1b[?69h\x1b[2;8s", "\x1b[31mred\x1b[0m\r\n"},
      {"lines that do not wrap", "\x1b[?7l", "\x1b[31m0123456789\x1b[0mabc\r\n"},
      {"newline mode", "\x1b[20h", "\x1b[31mred\x1b[0m\r\n"},
      {"a protected pen", "\x1b[1\"q", "\x1b[31mred\x1b[0m\r\n"},
      {"line drawing", "\x1b(0", "\x1b[31mqqx\x1b[0m\r\n"},
      {"the alternate screen", "\x1b[?1049h", "\x1b[31mred\x1b[0m\r\n"},
      {"a pending wrap", "0123456789", "\x1b[31mred\x1b[0m\r\n"},
  };
  for (const int limit : {0, 5, 1000}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1, limit %2").arg(QLatin1String(c.name)).arg(limit).toStdString());
      // The lines twice a screenful and more, then what shows the pen and the last character.
      const QByteArray output = c.before + c.line.repeated(17) + "\x1b[bX";
      constexpr int kPieces[] = {0, 1, 7, 64};  // 0: whole
      std::vector<std::unique_ptr<TerminalModel>> models;
      std::vector<quint64> seen;
      for (const int piece : kPieces) {
        auto& model = models.emplace_back(std::make_unique<TerminalModel>(terminalWordSeparators(), 10, 4));
        model->setScrollbackLimit(limit);
        seen.push_back(model->snapshot(0).epoch);
        const qsizetype size = piece == 0 ? output.size() : piece;
        for (qsizetype at = 0; at < output.size(); at += size) {
          model->write(QByteArrayView(output).sliced(at, std::min(size, output.size() - at)));
        }
      }
      const TerminalModel& byByte = *models[1];
      for (size_t m = 0; m < models.size(); ++m) {
        SCOPED_TRACE(kPieces[m]);
        const TerminalModel& model = *models[m];
        ASSERT_EQ(model.firstLine(), byByte.firstLine());
        ASSERT_EQ(model.droppedLineCount(), byByte.droppedLineCount());
        EXPECT_EQ(cellsOf(model), cellsOf(byByte));
        for (qint64 line = model.firstLine(); line < model.firstLine() + model.lineCount(); ++line) {
          EXPECT_TRUE(model.line(line).cells == byByte.line(line).cells) << "line " << line;
        }
        EXPECT_TRUE(models[m]->snapshot(seen[m]).damaged == models[1]->snapshot(seen[1]).damaged);
      }
    }
  }
}

}  // namespace
}  // namespace quorindal
