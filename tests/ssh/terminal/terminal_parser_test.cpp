#include "ssh/terminal/terminal_parser.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Writes down what the parser finds, one event per entry.
class Recorder : public TerminalParserHandler {
 public:
  QStringList events;

  void printAscii(const char* text, qsizetype length) override { printed(QString::fromLatin1(text, length)); }
  void print(const char32_t* codepoints, qsizetype count) override { printed(QString::fromUcs4(codepoints, count)); }
  // Runs may arrive in pieces: printed text is joined with what was printed just before.
  void printed(const QString& piece) {
    if (!events.isEmpty() && events.last().startsWith(QLatin1String("print "))) {
      events.last() += piece;
    } else {
      events.append(QStringLiteral("print ") + piece);
    }
  }
  void execute(char32_t control) override { events.append(QStringLiteral("exec %1").arg(uint(control), 0, 16)); }
  void escapeSequence(const TerminalSequence& s) override { events.append(QStringLiteral("esc ") + describe(s)); }
  void controlSequence(const TerminalSequence& s) override { events.append(QStringLiteral("csi ") + describe(s)); }
  void operatingSystemCommand(std::u16string_view text) override {
    events.append(QStringLiteral("osc ") + QString::fromUtf16(text.data(), qsizetype(text.size())));
  }
  void deviceControlString(const TerminalSequence& s, std::u16string_view data) override {
    events.append(QStringLiteral("dcs ") + describe(s) + u' ' +
                  QString::fromUtf16(data.data(), qsizetype(data.size())));
  }

  // leader, parameters (":" before a sub-parameter, "_" for an omitted one), intermediates, final
  static QString describe(const TerminalSequence& s) {
    QString text;
    if (s.leader) text += QLatin1Char(s.leader);
    for (int i = 0; i < s.size; ++i) {
      if (i > 0) text += s.isSubParameter(i) ? u':' : u';';
      text += s.values[size_t(i)] < 0 ? QStringLiteral("_") : QString::number(s.values[size_t(i)]);
    }
    for (int i = 0; i < s.intermediateCount; ++i) text += QLatin1Char(s.intermediates[size_t(i)]);
    const char32_t final = s.final;
    return text + QString::fromUcs4(&final, 1);
  }
};

QStringList parse(const QString& input) {
  Recorder recorder;
  TerminalParser parser(recorder);
  parser.feed(input);
  return recorder.events;
}

QStringList parseBytes(QByteArrayView input) {
  Recorder recorder;
  TerminalParser parser(recorder);
  parser.feed(input);
  return recorder.events;
}

// The events of `input` fed in pieces cut at `cuts`.
QStringList parseInPieces(QByteArrayView input, const QList<qsizetype>& cuts) {
  Recorder recorder;
  TerminalParser parser(recorder);
  qsizetype at = 0;
  for (const qsizetype cut : cuts) {
    parser.feed(input.sliced(at, cut - at));
    at = cut;
  }
  parser.feed(input.sliced(at));
  return recorder.events;
}

TEST(TerminalParser, TellsTextControlsAndSequencesApart) {
  struct Case {
    const char* name;
    QString input;
    QStringList events;
  };
  const QString many = QStringLiteral("\x1b[") + QStringList(QList<QString>(40, QStringLiteral("7"))).join(u';') + u'm';
  QStringList kept;
  for (int i = 0; i < TerminalSequence::kMaxParameters; ++i) kept.append(QStringLiteral("7"));
  const Case cases[] = {
      {"text and controls", "ab\r\ncd\a", {"print ab", "exec d", "exec a", "print cd", "exec 7"}},
      {"CSI with parameters", "\x1b[12;34H", {"csi 12;34H"}},
      {"omitted parameters", "\x1b[;5H\x1b[H", {"csi _;5H", "csi H"}},
      {"private marker and intermediate", "\x1b[?1049h\x1b[?1$p\x1b[2 q", {"csi ?1049h", "csi ?1$p", "csi 2 q"}},
      {"sub-parameters kept", "\x1b[38:2::1:2:3m\x1b[4:3m", {"csi 38:2:_:1:2:3m", "csi 4:3m"}},
      {"values clamped", "\x1b[99999999999999999999C", {"csi 65535C"}},
      {"numbers of every length, omitted ones between",
       "\x1b[1;22;333;4444;55555;65536;0;;007m\x1b[;m",
       {"csi 1;22;333;4444;55555;65535;0;_;7m", "csi _;_m"}},
      {"sub-parameters among parameters", "\x1b[1;38:2:10:20:30;48:5:7;4:3m", {"csi 1;38:2:10:20:30;48:5:7;4:3m"}},
      {"extra parameters dropped", many, {QStringLiteral("csi ") + kept.join(u';') + u'm'}},
      {"as many parameters as are kept",
       QStringLiteral("\x1b[") + kept.join(u';') + u'm',
       {QStringLiteral("csi ") + kept.join(u';') + u'm'}},
      {"a second private marker: ignored", "\x1b[?1?hx\x1b[<=5my", {"print xy"}},
      {"controls and DEL inside short sequences",
       "\x1b(\rB\x1b(\x7f"
       "0\x1b[\x7f"
       "5C\x1b[?\n25l",
       {"exec d", "esc (B", "esc (0", "csi 5C", "exec a", "csi ?25l"}},
      {"too many intermediates: not dispatched", "\x1b[1 !\"#pX", {"print X"}},
      {"escape sequences",
       "\x1b"
       "7\x1b(0\x1b#8",
       {"esc 7", "esc (0", "esc #8"}},
      {"OSC ended by BEL and by ST", "\x1b]0;one\a\x1b]2;two\x1b\\x", {"osc 0;one", "osc 2;two", "esc \\", "print x"}},
      {"DCS", "\x1bP$qm\x1b\\", {"dcs $q m", "esc \\"}},
      {"C1 controls as code points",
       QStringLiteral("a\u009b5Cb\u0085c"),
       {"print a", "csi 5C", "print b", "exec 85", "print c"}},
      {"controls inside a sequence run", "\x1b[1\r2H", {"exec d", "csi 12H"}},
      {"CAN cancels a sequence", "\x1b[12\x18Hx", {"exec 18", "print Hx"}},
      {"ESC restarts a sequence", "\x1b[12\x1b[3Cx", {"csi 3C", "print x"}},
      {"SOS, PM and APC are skipped", "\x1b_hidden\x1b\\\x1b^pm\x1b\\x", {"esc \\", "esc \\", "print x"}},
      {"DEL is ignored",
       "a\x7f"
       "b",
       {"print ab"}},
      {"noncharacters and lone surrogates become U+FFFD",
       QString(QChar(0xFFFE)) + QChar(0xD800) + u'x' + QChar(0xDC00),
       {QStringLiteral("print ") + QChar(0xFFFD) + QChar(0xFFFD) + u'x' + QChar(0xFFFD)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.input), c.events);
  }
}

TEST(TerminalParser, DropsAStringLongerThanItsBoundAndCarriesOn) {
  const QString longTitle(TerminalParserBase::kMaxStringLength + 1, u't');
  EXPECT_EQ(parse(QStringLiteral("\x1b]0;") + longTitle + QStringLiteral("\ax\x1b]2;ok\a")),
            (QStringList{"print x", "osc 2;ok"}));
  EXPECT_EQ(parse(QStringLiteral("\x1bP$q") + longTitle + QStringLiteral("\x1b\\y")),
            (QStringList{"esc \\", "print y"}));
}

// Output may be cut anywhere: bytes inside a character, malformed or not, and text between
// the two halves of a surrogate pair.
TEST(TerminalParser, InputCutAnywhereGivesTheSameEvents) {
  const QByteArray input =
      "ab\x1b[1;31mc\xc3\xa9\xf0\x9f\x98\x80\x1b]0;ti\xe4\xb8\xadle\a\x1b[?25l\x1bP$qm\x1b\\"
      "\x1b(B\x1b[;12;m\x1b"
      "7z"
      "\xe4\xb8x\xf0\x9f\x98\xed\xa0\x80\xc2\x9b"
      "2J\xe0\x80\xf4\x90\x80\x80\xe6";
  const QStringList whole = parseBytes(input);
  for (qsizetype cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(parseInPieces(input, {cut}), whole);
  }
  // Every byte on its own.
  QList<qsizetype> everyByte;
  for (qsizetype at = 1; at < input.size(); ++at) everyByte.append(at);
  EXPECT_EQ(parseInPieces(input, everyByte), whole);

  const QString text = QString::fromUtf8(input.first(60));
  const QStringList wholeText = parse(text);
  for (qsizetype cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    Recorder recorder;
    TerminalParser parser(recorder);
    parser.feed(QStringView(text).first(cut));
    parser.feed(QStringView(text).sliced(cut));
    EXPECT_EQ(recorder.events, wholeText);
  }
}

// A character cut short shows as one U+FFFD, a byte that begins none as one of its own, and
// the byte that cut it is read again: nothing lost after it.
TEST(TerminalParser, MalformedUtf8BecomesOneReplacementPerBrokenCharacter) {
  struct Case {
    const char* name;
    QByteArray input;
    QStringList events;
  };
  const QString r(QChar(0xFFFD));
  const Case cases[] = {
      {"stray continuation bytes",
       "a\x80\xbf"
       "b",
       {"print a" + r + r + "b"}},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf", {"print " + r.repeated(5)}},
      {"a surrogate",
       "\xed\xa0\x80"
       "z",
       {"print " + r.repeated(3) + "z"}},
      {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\xff", {"print " + r.repeated(6)}},
      {"a lead byte whose continuation is missing", "\xe4\xb8x\xc3(", {"print " + r + "x" + r + "("}},
      {"a four-byte character cut after three and after two",
       "\xf0\x9f\x98x\xf0\x9f\xe4\xb8\xad",
       {"print " + r + "x" + r + "\u4e2d"}},
      {"a character cut by a lead byte of another", "\xe4\xb8\xe4\xb8\xad", {"print " + r + "\u4e2d"}},
      {"noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", {"print " + r + r}},
      {"a broken character before a control",
       "\xe4\xb8\r\xf0\x1b[1m",
       {"print " + r, "exec d", "print " + r, "csi 1m"}},
      {"inside a title", "\x1b]0;t\xc3\xa9\xff!\a", {"osc 0;t\u00e9" + r + "!"}},
      {"a C1 control as UTF-8",
       "\xc2\x9b"
       "5C\xc2\x85",
       {"csi 5C", "exec 85"}},
      {"a cut character at the very end waits", "ok\xf0\x9f\x98", {"print ok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseBytes(c.input), c.events);
  }
}

// UTF-8 read by the table of well-formed byte sequences of the Unicode standard (Table 3-7),
// each maximal subpart of a broken one as one U+FFFD; noncharacters as U+FFFD, as the screen
// keeps those values for itself.
QString decodeByTheTable(const QByteArray& bytes) {
  QString text;
  const auto at = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
  for (qsizetype i = 0; i < bytes.size();) {
    const uchar lead = at(i);
    if (lead < 0x80) {
      text += QChar(lead);
      ++i;
      continue;
    }
    struct Row {
      uchar first, last;  // lead bytes
      int length;
      uchar low, high;  // the second byte
    };
    static constexpr Row kRows[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
    const Row* row = std::find_if(std::begin(kRows), std::end(kRows),
                                  [&](const Row& r) { return lead >= r.first && lead <= r.last; });
    if (row == std::end(kRows)) {
      text += QChar(0xFFFD);
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    char32_t codepoint = lead & (0x7F >> row->length);
    for (int k = 1; k < row->length; ++k, ++end) {
      const uchar low = k == 1 ? row->low : 0x80;
      const uchar high = k == 1 ? row->high : 0xBF;
      if (end >= bytes.size() || at(end) < low || at(end) > high) break;
      codepoint = codepoint << 6 | (at(end) & 0x3F);
    }
    const bool whole = end - i == row->length;
    if (whole && (codepoint & 0xFFFE) == 0xFFFE && codepoint < 0x10000) codepoint = 0xFFFD;
    text += whole ? QString::fromUcs4(&codepoint, 1) : QString(QChar(0xFFFD));
    i = end;
  }
  return text;
}

// Random mixes of well-formed and broken characters, fed in random pieces, read as the
// standard's table reads the whole of them.
TEST(TerminalParser, DecodesRandomBytesAsTheStandardsTableReadsThemWhole) {
  // Lead bytes of every length, continuation bytes, bytes that never begin a character.
  const uchar palette[] = {'a',  ' ',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xB8, 0xBE, 0xBF, 0xC0, 0xC1,
                           0xC3, 0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xF8, 0xFF};
  QRandomGenerator random(8);
  for (int round = 0; round < 400; ++round) {
    QByteArray input;
    for (int i = 0; i < 40; ++i) input += char(palette[random.bounded(quint32(std::size(palette)))]);
    input += 'z';  // a cut character at the end waits for the next input
    const QString expected = decodeByTheTable(input);
    QList<qsizetype> cuts;
    for (qsizetype at = 1; at < input.size(); ++at) {
      if (random.bounded(3) == 0) cuts.append(at);
    }
    SCOPED_TRACE(input.toHex(' ').toStdString());
    EXPECT_EQ(parseInPieces(input, cuts), QStringList{"print " + expected});
  }
}

// Parameters are read 16 bytes at a time where the input allows and byte by byte where it
// does not (a byte per call): random parameter lists, with numbers of every length, omitted
// ones, sub-parameters and more than are kept, give the same sequences both ways.
TEST(TerminalParser, ParametersReadWholeOrByteByByteAreTheSame) {
  QRandomGenerator random(17);
  for (int round = 0; round < 300; ++round) {
    QByteArray input;
    for (int sequence = 0; sequence < 4; ++sequence) {
      input += "\x1b[";
      const int parameters = int(random.bounded(40));
      for (int i = 0; i < parameters; ++i) {
        if (i > 0) input += random.bounded(5) == 0 ? ':' : ';';
        const int digits = int(random.bounded(8));  // 0: omitted; 6 and 7: clamped
        for (int d = 0; d < digits; ++d) input += char('0' + random.bounded(10));
      }
      input += "mHJ"[random.bounded(3)];
      input += "text";
    }
    SCOPED_TRACE(input.toStdString());
    QList<qsizetype> everyByte;
    for (qsizetype at = 1; at < input.size(); ++at) everyByte.append(at);
    ASSERT_EQ(parseInPieces(input, everyByte), parseBytes(input));
  }
}

}  // namespace
}  // namespace quorindal
