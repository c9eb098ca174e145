#include "ssh/terminal/terminal_parser.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace quorindal {
namespace {

// Writes down what the parser finds, one event per entry.
class Recorder : public TerminalParserHandler {
 public:
  QStringList events;

  void printAscii(const char16_t* text, qsizetype length) override { printed(QString::fromUtf16(text, length)); }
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
      if (i > 0) text += s.subParameter[size_t(i)] ? u':' : u';';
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
      {"extra parameters dropped", many, {QStringLiteral("csi ") + kept.join(u';') + u'm'}},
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

// Output may be cut anywhere, even between the two halves of a surrogate pair.
TEST(TerminalParser, InputCutAnywhereGivesTheSameEvents) {
  const QString input =
      QString::fromUtf8("ab\x1b[1;31mcé\xf0\x9f\x98\x80\x1b]0;ti\xe4\xb8\xadle\a\x1b[?25l\x1bP$qm\x1b\\z");
  const QStringList whole = parse(input);
  for (qsizetype cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    Recorder recorder;
    TerminalParser parser(recorder);
    parser.feed(QStringView(input).first(cut));
    parser.feed(QStringView(input).sliced(cut));
    EXPECT_EQ(recorder.events, whole);
  }
}

}  // namespace
}  // namespace quorindal
