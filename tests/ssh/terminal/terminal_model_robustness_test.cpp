// Nothing a host prints may crash or freeze the terminal: the sequences that crashed or hung
// the emulator before, and a bounded random stream checked against the model's invariants.
#include "ssh/terminal/terminal_model.h"
#include "ssh/terminal/terminal_utf8.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>

#include <array>

namespace quorindal {
namespace {

// The screen is consistent: the cursor on it, no row wider than it, every wide character
// whole (in the scrollback too), the buffer as long as it says.
void expectConsistent(const TerminalModel& model) {
  const QPoint cursor = model.cursorPosition();
  ASSERT_GE(cursor.x(), 0);
  ASSERT_LT(cursor.x(), model.columns());
  ASSERT_GE(cursor.y(), 0);
  ASSERT_LT(cursor.y(), model.rows());
  ASSERT_LE(model.scrollbackLineCount(), model.scrollbackLimit());
  ASSERT_EQ(model.lineCount(), model.scrollbackLineCount() + model.rows());
  for (qint64 number = model.firstLine(); number < model.firstLine() + model.lineCount(); ++number) {
    const TerminalLine line = model.line(number);
    if (number >= model.screenTop()) {
      ASSERT_LE(line.width(), model.columns()) << "line " << number;
    }
    for (int c = 0; c < line.width(); ++c) {
      const TerminalCell& cell = line.cells[size_t(c)];
      const bool head = cell.width == 2 && !cell.isWideTail();
      if (head) {
        ASSERT_TRUE(c + 1 < line.width() && line.cells[size_t(c + 1)].isWideTail()) << number << ":" << c;
      }
      if (cell.isWideTail()) {
        ASSERT_TRUE(c > 0 && line.cells[size_t(c - 1)].width == 2) << number << ":" << c;
      }
    }
  }
}

TEST(TerminalModelRobustness, SequencesThatCrashedOrHungLibvtermAreHandled) {
  struct Case {
    const char* name;
    const char* input;
    TerminalStyle style;  // of the X printed after it
  };
  TerminalStyle seventeen;
  seventeen.bold = seventeen.faint = seventeen.italic = seventeen.blink = seventeen.reverse = seventeen.conceal =
      seventeen.strike = true;
  seventeen.underline = 1;
  TerminalStyle colours;
  colours.foreground = TerminalColor::rgbColor(255, 0, 0);
  colours.background = TerminalColor::rgbColor(0, 0, 255);
  colours.bold = colours.italic = colours.strike = colours.overline = true;
  colours.underline = 1;
  const Case cases[] = {
      {"SGR with 17 parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17mX", seventeen},
      {"true colours, attributes and an underline colour", "\x1b[38;2;255;0;0;48;2;0;0;255;1;3;4;9;53;58;2;0;255;0m X",
       colours},
      {"REP before any character", "\x1b[b\x1b[65535b\x1b[mX", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel model;
    model.write(QString::fromUtf8(c.input));
    const TerminalLine line = model.line(0);
    const int x = int(QString::fromUtf8(c.input).section(u'm', -1).indexOf(u'X'));
    ASSERT_GT(line.width(), x);
    EXPECT_EQ(line.cells[size_t(x)].codepoint, U'X');
    EXPECT_EQ(line.cells[size_t(x)].style, c.style);
    expectConsistent(model);
  }
}

TEST(TerminalModelRobustness, WordAtLeftOfABlankScrolledOffLine) {
  TerminalModel model(terminalWordSeparators(), 20, 3);
  model.write(QStringLiteral("\r\n\r\n\r\n\r\nlast"));
  ASSERT_GE(model.scrollbackLineCount(), 1);
  ASSERT_TRUE(model.lineText(model.firstLine()).isEmpty());
  for (const int column : {-5, -1, 0, 3}) {
    SCOPED_TRACE(column);
    const TerminalRange range = model.wordAt({model.firstLine(), column});
    EXPECT_EQ(range.line, model.firstLine());
    EXPECT_LE(range.startColumn, range.endColumn);
  }
}

TEST(TerminalModelRobustness, OutOfRangeCountsAreClamped) {
  TerminalModel model(terminalWordSeparators(), 20, 5);
  model.write(
      QStringLiteral("\x1b[99999;99999Hx\x1b[65535@\x1b[65535L\x1b[65535P\x1b[65535X\x1b[65535S\x1b[65535T"
                     "\x1b[0;0r\x1b[5;2r\x1b[65535;1r\x1b[65535I\x1b[65535Z\x1b[65535b"));
  expectConsistent(model);
  EXPECT_EQ(model.rows(), 5);
}

// Pieces of real sequences, controls, wide characters and combining marks that random
// streams are made of.
const QStringList& streamPieces() {
  static const QStringList pieces = {
      "\x1b[",
      "\x1b]",
      "\x1bP",
      "\x1b(",
      "\x1b)0",
      "\x1b#8",
      "\x1b"
      "7",
      "\x1b"
      "8",
      "\x1bM",
      "\x1b"
      "c",
      "\x1b[?",
      ";",
      ":",
      "m",
      "H",
      "J",
      "K",
      "L",
      "M",
      "P",
      "@",
      "X",
      "S",
      "T",
      "b",
      "r",
      "s",
      "h",
      "l",
      "q",
      " q",
      "\"q",
      "$p",
      "?1049h",
      "?1049l",
      "?47h",
      "?69h",
      "?6h",
      "?7l",
      "4h",
      "?2004h",
      "38;2;",
      "48;5;",
      "58:2::",
      "\a",
      "\x1b\\",
      "\r",
      "\n",
      "\t",
      "\x08",
      "\x0e",
      "\x0f",
      "\x18",
      "\u009b",
      "\u0090",
      "\u009d",
      "1",
      "12",
      "65535",
      "99999",
      "中",
      "文",
      "😀",
      "é",
      "e\u0301",
      "\u200d",
      "\uFFFD",
      "\xd8",
      "x",
      "hello world",
      "\u00ad",
      "日本語のログ: ok 😀🚀 中文",
  };
  return pieces;
}

// A stream of random pieces of real sequences, random bytes and wide characters, written in
// random slices with resizes in between: the model stays consistent and keeps answering.
TEST(TerminalModelRobustness, RandomStreamsKeepTheModelConsistent) {
  const QStringList& pieces = streamPieces();
  QRandomGenerator random(14);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    TerminalModel model(terminalWordSeparators(), 1 + int(random.bounded(40)), 1 + int(random.bounded(12)));
    model.setScrollbackLimit(int(random.bounded(50)));
    QString replies;
    model.setOutputHandler([&](const QString& text) { replies += text; });
    QString stream;
    while (stream.size() < 8192) {
      if (random.bounded(8) == 0) {
        stream += QChar(char16_t(random.bounded(0x10000)));
      } else {
        stream += pieces[qsizetype(random.bounded(quint32(pieces.size())))];
      }
    }
    for (qsizetype at = 0; at < stream.size();) {
      const qsizetype length = std::min<qsizetype>(1 + random.bounded(700), stream.size() - at);
      model.write(QStringView(stream).sliced(at, length));
      at += length;
      if (random.bounded(6) == 0) model.resize(1 + int(random.bounded(40)), 1 + int(random.bounded(12)));
    }
    expectConsistent(model);
    // Still answering: the cursor report comes back.
    replies.clear();
    model.write(QStringLiteral("\x1b\\\x18\x1b[6n"));
    EXPECT_TRUE(replies.endsWith(u'R')) << replies.toStdString();
  }
}

// Both models hold the same buffer: cells, marks and wrap states of every line, and the cursor.
void expectSameBuffer(const TerminalModel& ours, const TerminalModel& theirs) {
  ASSERT_EQ(ours.cursorPosition(), theirs.cursorPosition());
  ASSERT_EQ(ours.firstLine(), theirs.firstLine());
  ASSERT_EQ(ours.lineCount(), theirs.lineCount());
  for (qint64 number = ours.firstLine(); number < ours.firstLine() + ours.lineCount(); ++number) {
    const TerminalLine a = ours.line(number);
    const TerminalLine b = theirs.line(number);
    EXPECT_TRUE(a.cells == b.cells) << "line " << number << ": " << a.text().toStdString() << " | "
                                    << b.text().toStdString();
    EXPECT_EQ(a.marks, b.marks) << "line " << number;
    EXPECT_EQ(a.wrapped, b.wrapped) << "line " << number;
  }
}

// Runs of text take quicker paths than characters one by one: the same random stream written
// whole, one code unit per call, and as UTF-8 one byte per call leaves the same cells, marks,
// wrap states and cursor.
TEST(TerminalModelRobustness, AStreamWrittenWholeOrUnitByUnitEndsTheSame) {
  const QStringList& pieces = streamPieces();
  QRandomGenerator random(41);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int columns = 1 + int(random.bounded(40));
    const int rows = 1 + int(random.bounded(12));
    QString stream;
    while (stream.size() < 4096) {
      // Mostly text, so runs are long enough to reach the edges.
      const quint32 pick = random.bounded(4u * quint32(pieces.size()));
      stream += pick < quint32(pieces.size()) ? pieces[qsizetype(pick)] : pieces.constLast();
    }
    TerminalModel whole(terminalWordSeparators(), columns, rows);
    TerminalModel byUnit(terminalWordSeparators(), columns, rows);
    TerminalModel byByte(terminalWordSeparators(), columns, rows);
    whole.write(stream);
    for (qsizetype at = 0; at < stream.size(); ++at) byUnit.write(QStringView(stream).sliced(at, 1));
    const QByteArray bytes = terminal_utf8::fromText(stream);  // a lone surrogate as U+FFFD
    for (qsizetype at = 0; at < bytes.size(); ++at) byByte.write(QByteArrayView(bytes).sliced(at, 1));
    expectSameBuffer(whole, byUnit);
    expectSameBuffer(whole, byByte);
  }
}

// Non-ASCII text written whole takes a path that decodes and places it in one loop; byte by
// byte it goes the general way. Both leave the same buffer whatever the text holds.
TEST(TerminalModelRobustness, TextDecodedWholeOrByteByByteEndsTheSame) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"wide characters up to and over the edge", "ab\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad"},
      {"emoji and a modifier", "\xf0\x9f\x98\x80x\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbdy\xf0\x9f\x9a\x80"},
      {"characters past U+FFFF: wide, combining, narrow, of the second plane, a noncharacter",
       "\xf0\x9f\x98\x80\xf0\x9d\x85\xa7\xf0\x90\x90\x80\xf0\xa0\x80\x80\xf0\x9f\xbf\xbez"},
      {"malformed four-byte forms", "\xf0\x80\x80\x80\xf5\x80\x80\x80\xf0\x9f\x98\xf0\x9f\x98\x80"},
      {"combining marks",
       "e\xcc\x81\xe4\xb8\xad\xcc\x81"
       "a\xcc\x88\xcc\x81z"},
      {"noncharacters and malformed bytes", "\xef\xbf\xbe\xe4\xb8\xef\xbf\xbfq\xed\xa0\x80\xc3(\xf4\x90\x80\x80"},
      {"a C1 control inside text",
       "\xe4\xb8\xad\xc2\x9b"
       "2C\xe6\x96\x87\xc2\x85\xe4\xb8\xad"},
      {"line drawing and insert mode", "\x1b(0qx\xe4\xb8\xad\x1b(B\x1b[1;2H\x1b[4h\xe6\x96\x87\xc3\xa9\x1b[4l"},
      {"over a written row", "0123456789\x1b[1;3H\xe4\xb8\xad\xe6\x96\x87"},
      {"a coloured pen", "\x1b[31;44m\xe4\xb8\xad\xc3\xa9\xe6\x96\x87\x1b[m"},
      {"autowrap off", "\x1b[?7l\xe4\xb8\xad\xe6\x96\x87x\xe4\xb8\xad\xe6\x96\x87\xf0\x9f\x98\x80y\x1b[?7h"},
      {"a wrap onto a written row", "\x1b[2;1H0123456\x1b[1;2H\xe4\xb8\xad\xe6\x96\x87x\xe4\xb8\xad\xe6\x96\x87yz"},
      {"side margins", "\x1b[?69h\x1b[2;6s\x1b[1;3H\xe4\xb8\xad\xe6\x96\x87x\xe4\xb8\xad\xc3\xa9\x1b[?69l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel whole(terminalWordSeparators(), 7, 3);
    TerminalModel byByte(terminalWordSeparators(), 7, 3);
    const QByteArray text = c.bytes.repeated(3) + "\r\n" + c.bytes;
    whole.write(text);
    for (qsizetype at = 0; at < text.size(); ++at) byByte.write(QByteArrayView(text).sliced(at, 1));
    expectSameBuffer(whole, byByte);
  }
}

// A flood of lines is taken a screenful and more at once: what it keeps, shows and marks as
// changed is what the lines written one by one leave, with lines of every length (empty,
// exactly the width, wrapping), a pen or an escape between them, on a screen full or not.
TEST(TerminalModelRobustness, AFloodOfLinesEndsAsTheLinesOneByOne) {
  QRandomGenerator random(7);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int columns = 1 + int(random.bounded(30));
    const int rows = 1 + int(random.bounded(10));
    const int limit = std::array{0, 3, 40, 1000}[random.bounded(4)];
    QString stream;
    for (int line = 0; line < 400; ++line) {
      const int length = int(random.bounded(quint32(columns + 3)));
      for (int c = 0; c < length; ++c) stream += QChar(char16_t(0x20 + random.bounded(0x5F)));
      if (random.bounded(40) == 0) {
        const char* const interruptions[] = {"\x1b[31m",
                                             "\x1b[m",
                                             "\x1b[2;3H",
                                             "\x1b[4h",
                                             "\x1b[4l",
                                             "\t",
                                             "\x1b[?1049h",
                                             "\x1b[?1049l",
                                             "\x1b[2;4r",
                                             "\x1b[r",
                                             "\x1b[1\"q",
                                             "\x1b[0\"q",
                                             "\x1b(0",
                                             "\x1b(B",
                                             "\x1b[K",
                                             "\x1b"
                                             "D"};
        stream += QLatin1String(interruptions[random.bounded(quint32(std::size(interruptions)))]);
      }
      stream += random.bounded(30) == 0 ? QStringLiteral("\n") : QStringLiteral("\r\n");
    }
    TerminalModel whole(terminalWordSeparators(), columns, rows);
    TerminalModel byUnit(terminalWordSeparators(), columns, rows);
    whole.setScrollbackLimit(limit);
    byUnit.setScrollbackLimit(limit);
    const quint64 wholeSeen = whole.snapshot(0).epoch;
    const quint64 byUnitSeen = byUnit.snapshot(0).epoch;
    whole.write(stream);
    for (qsizetype at = 0; at < stream.size(); ++at) byUnit.write(QStringView(stream).sliced(at, 1));
    expectSameBuffer(whole, byUnit);
    EXPECT_EQ(whole.droppedLineCount(), byUnit.droppedLineCount());
    // The same rows are marked as changed.
    EXPECT_TRUE(whole.snapshot(wholeSeen).damaged == byUnit.snapshot(byUnitSeen).damaged);
    // The last character printed is the one a repeat repeats.
    whole.write(QStringLiteral("\x1b[b"));
    byUnit.write(QStringLiteral("\x1b[b"));
    expectSameBuffer(whole, byUnit);
  }
}

}  // namespace
}  // namespace quorindal
