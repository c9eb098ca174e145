// The model against libvterm's own screen on the same streams: every cell (character, width,
// colours, attributes), the scrolled-off lines and the cursor must be identical.
//
// Where libvterm 0.1.4 tears a wide character in two (a narrow character written over one of
// its halves, an edit that splits it), the model blanks the orphaned half as xterm does; the
// streams here avoid those writes.
#include "ssh/terminal/terminal_model.h"
#include "ssh/terminal/terminal_reference_screen.h"

#include <QFile>

#include <gtest/gtest.h>
#include <variant>

namespace quorindal {
namespace {

using test::ReferenceScreen;

// A size change between two writes. The field order, columns first, is the order in which both
// resize calls take them.
struct Resize {
  int columns;
  int rows;
};
using Step = std::variant<QByteArray, Resize>;

// One session: a starting size, then writes and resizes applied in list order. The two screens are
// compared once, after the last step, so a new case should end while the effect it is about still
// shows on the screen, in the scrollback or in the cursor.
struct Case {
  const char* name;
  int columns;
  int rows;
  std::vector<Step> steps;
};

// A file that won't open is reported as a non-fatal failure and the read then gives an empty
// array, so the other cases still run. ADD_FAILURE is used because the ASSERT macros return
// without a value and don't compile in a function that returns one. The failure comes up while the
// case list is being built, before a case name is on the trace, which is why the message names the
// stream.
QByteArray recorded(const char* name) {
  QFile file(QStringLiteral(QUORINDAL_SOURCE_DIR "/tests/ssh/terminal/streams/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no recorded stream " << name;
  return file.readAll();
}

// Returns void because ASSERT_EQ needs it. The row counts must match before the loop indexes both
// lists with the same r. A failed assertion leaves this function but not the caller's loop, so the
// cases after it are still compared.
void expectSame(const ReferenceScreen& reference, const TerminalModel& model) {
  const QStringList theirs = reference.rows();
  const QStringList ours = test::modelRows(model);
  ASSERT_EQ(ours.size(), theirs.size());
  // Compared as std::string so that a mismatch is printed as readable text.
  for (qsizetype r = 0; r < ours.size(); ++r) EXPECT_EQ(ours[r].toStdString(), theirs[r].toStdString()) << "row " << r;
  const QStringList scrolled = test::modelScrolled(model);
  EXPECT_EQ(scrolled.join(u'\n').toStdString(), reference.scrolled().join(u'\n').toStdString());
  EXPECT_EQ(model.cursorPosition(), reference.cursor());
}

// Feeds both sides the same bytes, in the same pieces.
void run(const Case& c, ReferenceScreen& reference, TerminalModel& model) {
  for (const Step& step : c.steps) {
    // get_if gives null when the step holds the other type, and the variant has two types, so the
    // else branch can take a Resize with std::get without a further check.
    if (const auto* bytes = std::get_if<QByteArray>(&step)) {
      reference.write(*bytes);
      model.write(*bytes);
    } else {
      const Resize& size = std::get<Resize>(step);
      reference.resize(size.columns, size.rows);
      model.resize(size.columns, size.rows);
    }
  }
}

// Eight lines, the last without a line end. On a screen of 6 rows "one" and "two" scroll off, rows
// 1 to 6 hold "three" to "eight", and the cursor stands behind "eight" on the bottom row, so the
// next line feed scrolls.
const QByteArray kLines = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight";
// CJK, Hangul, emoji and ASCII in a colour, lines longer than the width, the last unfinished.
const QByteArray kMixedText =
    QString::fromUtf8(
        "\x1b[32m日本語のログ: 処理が完了しました ✓ 中文输出示例，包含标点。 한국어 문장입니다 "
        "😀🚀✅🔥 emoji ok 👍\r\n")
        .toUtf8()
        .repeated(3) +
    QString::fromUtf8("中文x输出示例，包含标点。").toUtf8();

// Built on the first call, after the constants above are initialised, and kept for the rest of the
// run. In the inputs a hex escape takes in as many hex digits as follow it, so an escape byte
// before a digit or a letter from a to f has to end its literal: "\x1b" "7" is ESC 7, while
// "\x1b7" would be a single number too large for a char.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"plain scrolling", 20, 6, {kLines + "\r\nnine\r\nten\r\n"}},
      {"scroll region in the middle", 20, 6, {kLines + "\x1b[2;4r\x1b[4;1Hx\ny\nz\n\x1b[r"}},
      {"scroll region from the top keeps what leaves", 20, 6, {kLines + "\x1b[1;4r\x1b[4;1H\n\n\n\x1b[r"}},
      {"scroll region with reverse index and scrolls",
       20,
       6,
       {kLines + "\x1b[2;5r\x1b[2;1H\x1bM\x1bMa\x1b[5;1H\nb\x1b[2S\x1b[T\x1b[r"}},
      {"insert and delete lines", 20, 6, {kLines + "\x1b[2;1H\x1b[2L\x1b[5;1H\x1b[M\x1b[2;5r\x1b[3;1H\x1b[9M\x1b[r"}},
      {"insert and delete characters", 20, 6, {"abcdefghij\x1b[1;3H\x1b[2@XY\x1b[1;8H\x1b[3P\x1b[1;1H\x1b[99P"}},
      {"insert mode", 20, 6, {"abcdef\x1b[1;3H\x1b[4hXY\x1b[4lZ"}},
      {"erase in line and display", 20, 6, {kLines + "\x1b[3;2H\x1b[K\x1b[2;3H\x1b[1K\x1b[5;2H\x1b[J\x1b[1;2H\x1b[1J"}},
      {"erase characters", 20, 6, {"abcdefghij\x1b[1;3H\x1b[4X\x1b[1;9H\x1b[99X"}},
      {"coloured erase", 20, 6, {"\x1b[44mabc\x1b[2K\x1b[41m\x1b[2;1H\x1b[J\x1b[0mok\x1b[43m\x1b[3;5H\x1b[1K\x1b[0m"}},
      {"selective erase spares protected cells", 20, 6, {"ab\x1b[1\"qcd\x1b[0\"qef\x1b[1;1H\x1b[?2K"}},
      {"side margins", 20, 6, {kLines + "\x1b[?69h\x1b[3;8s\x1b[2;4r\x1b[4;1H\n\n\x1b[2;5H\x1b[2@\x1b[r\x1b[?69l"}},
      {"reverse index at the top", 20, 6, {kLines + "\x1b[1;1H\x1bM\x1bMtop"}},
      {"wide characters at the right edge",
       20,
       6,
       {"0123456789012345678\xe4\xb8\xad"
        "abc\r\n"
        "012345678901234567\xf0\x9f\x98\x80\xe6\x96\x87\r\n"
        "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8"
        "\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87"}},
      {"wide characters scroll into the scrollback",
       10,
       3,
       {"\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad"
        "\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe2\x9c\x85\xe2\x9c\x85\xf0\x9f\x98\x80\xf0\x9f\x98\x80"}},
      {"mixed text wrapping over rows, wide characters at the edge", 11, 4, {kMixedText}},
      {"mixed text wrapping over rows, an even width", 10, 4, {kMixedText}},
      {"text over written cells and whole wide characters",
       20,
       6,
       {"abcdefgh\x1b[1;3H\x1b[32mXY\x1b[0mZ\r\n"
        "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\x1b[2;3H\x1b[31mzz\x1b[2;9Hw\x1b[0m\x1b[2;1Hxy"}},
      {"wide characters moved by insertions", 20, 6, {"ab\xe4\xb8\xad\xe6\x96\x87xy\x1b[1;1H\x1b[2@\x1b[1;1H\x1b[2P"}},
      {"combining marks", 20, 6, {"e\xcc\x81 a\xcc\x88\xcc\x81\r\n\x1b[1;1H\x1b[@ \xe4\xb8\xad\xcc\x81"}},
      {"wrap at the end of a line", 20, 6, {"0123456789012345678901234567890"}},
      {"no wrap when autowrap is off", 20, 6, {"\x1b[?7l0123456789012345678901234567890\x1b[?7h\r\nok"}},
      {"colours in the scrollback",
       20,
       3,
       {"\x1b[1;31mred\x1b[0m\r\n\x1b[38;2;1;2;3mrgb\x1b[0m \x1b[3;4;5;7;9mall\x1b[0m\r\n\x1b[38;5;208;48;5;17mx\x1b[0m"
        "\x1b[21mdbl\x1b[24m \x1b[4:3mcurly\x1b[0m\r\n" +
        kLines}},
      {"SGR colours, short and long forms",
       30,
       4,
       {"\x1b[30;41mA\x1b[92;104mB\x1b[38:2:10:20:30mC\x1b[48:5:99mD\x1b[38;2;255;0;0;48;2;0;0;255;1;3;4;9mE"
        "\x1b[39;49mF\x1b[22;23;24;29mG\x1b[mH"}},
      {"a coloured flood, a background carried over line ends",
       20,
       6,
       {QByteArray("drw \x1b[1;34mdir\x1b[0m ok\r\n\x1b[41mred\r\ncarried\x1b[0m\r\n").repeated(6) +
        QByteArray("\x1b[32mgreen\x1b[0m\r\n").repeated(8)}},
      {"alternate screen", 20, 6, {kLines + "\x1b[?1049hfull\r\nscreen\x1b[2;4r\x1b[4;1H\n\n\x1b[?1049l"}},
      {"alternate screen keeps the primary cursor", 20, 6, {"ab\x1b[3;4H\x1b[?1049h\x1b[10;10Hz\x1b[?1049lc"}},
      {"resize mid-stream",
       20,
       6,
       {kLines, Resize{20, 3}, QByteArray("\r\nafter"), Resize{20, 8}, QByteArray("\r\nmore"), Resize{12, 8},
        QByteArray("\r\n0123456789abcdef"), Resize{25, 5}, QByteArray("\r\nend")}},
      {"resize with the cursor above empty rows", 20, 6, {"one\r\ntwo\r\nthree", Resize{20, 4}, QByteArray("x")}},
      {"DEC line drawing", 20, 6, {"\x1b(0lqqk\r\nx  x\r\nmqqj\x1b(B ok \x0e\x1b)0q\x0fq"}},
      {"tabs and tab stops", 40, 4, {"a\tb\tc\r\n\x1b[3g\x1b[1;5H\x1bH\x1b[1;12H\x1bH\r\n\tx\ty\x1b[Zz\x1b[2Iw"}},
      {"origin mode and saved cursor",
       20,
       6,
       {kLines + "\x1b[2;4r\x1b[?6h\x1b[1;1Ho\x1b[9;1Hp\x1b"
                 "7\x1b[?6l\x1b[1;1Hq\x1b"
                 "8r\x1b[r"}},
      {"repeat the last character", 20, 6, {"ab\x1b[3bc\x1b[5b"}},
      {"cursor movement is clamped", 20, 6, {"\x1b[99;99Hx\x1b[99Ay\x1b[99Dz\x1b[99Bw\x1b[99Cv\x1b[3G\x1b[4du"}},
      {"recorded: vim", 80, 24, {recorded("vim-80x24.vt")}},
      {"recorded: tmux", 80, 24, {recorded("tmux-80x24.vt")}},
      {"recorded: less", 80, 24, {recorded("less-80x24.vt")}},
      {"recorded: top", 100, 30, {recorded("top-100x30.vt")}},
  };
  return all;
}

TEST(TerminalModelDifferential, ScreensMatchLibvtermsOwnScreen) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new pair for each case, both of the same size, so modes, margins or tab stops that one
    // stream leaves set can't reach the next.
    ReferenceScreen reference(c.columns, c.rows);
    TerminalModel model(terminalWordSeparators(), c.columns, c.rows);
    run(c, reference, model);
    expectSame(reference, model);
  }
}

// Every byte boundary inside a multi-byte character, as output arriving in two chunks.
TEST(TerminalModelDifferential, InputSplitInsideAMultiByteCharacterEndsTheSame) {
  // 24 bytes: characters of one to four bytes, a combining mark and a colour sequence, so some
  // cuts fall inside the escape sequence too. The text takes 11 columns of 20, which keeps line
  // wrapping out of this test.
  const QByteArray stream = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xe2\x9c\x85z\xcc\x81\x1b[31m\xe6\x96\x87";
  ReferenceScreen reference(20, 4);
  // The reference takes the stream whole and once. It isn't written to again, so one instance
  // serves all the cuts.
  reference.write(stream);
  // The end is included: cuts 0 and 24 hand the model an empty piece before or after the whole
  // stream, which must change nothing.
  for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    // The model has to be new for each cut, as a decoder or parser state left over from the round
    // before would change the result.
    TerminalModel model(terminalWordSeparators(), 20, 4);
    model.write(stream.first(cut));
    model.write(stream.sliced(cut));
    expectSame(reference, model);
  }
}

}  // namespace
}  // namespace quorindal
