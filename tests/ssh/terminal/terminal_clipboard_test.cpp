// What a host may do with the clipboard through OSC 52: write it (bounded), never read it.
#include "ssh/terminal/terminal_model.h"
#include "ssh/terminal/terminal_parser.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

struct Written {
  QString text;
  bool clipboard;
  bool primary;
};

TEST(TerminalClipboardTest, AHostWritesTheClipboardAndNeverReadsIt) {
  const QByteArray large(TerminalParserBase::kMaxStringLength * 4, 'x');
  const QByteArray tooLarge(TerminalParserBase::kMaxClipboardStringLength, 'x');
  const struct {
    const char* name;
    QByteArray bytes;
    std::optional<Written> expected;
  } cases[] = {
      {"to the clipboard", "\x1b]52;c;" + QByteArray("héllo\nworld").toBase64() + "\x07",
       Written{QString::fromUtf8("héllo\nworld"), true, false}},
      {"no target: the clipboard, ended by ST", "\x1b]52;;" + QByteArray("a").toBase64() + "\x1b\\",
       Written{"a", true, false}},
      {"primary and clipboard", "\x1b]52;pc;" + QByteArray("b").toBase64() + "\x07", Written{"b", true, true}},
      {"the primary selection", "\x1b]52;p;" + QByteArray("c").toBase64() + "\x07", Written{"c", false, true}},
      {"a copy past the other strings' bound", "\x1b]52;c;" + large.toBase64() + "\x07",
       Written{QString::fromLatin1(large), true, false}},
      {"past its own bound", "\x1b]52;c;" + tooLarge.toBase64() + "\x07", std::nullopt},
      {"a read", "\x1b]52;c;?\x07", std::nullopt},
      {"not base64", "\x1b]52;c;*not base64*\x07", std::nullopt},
      {"nothing", "\x1b]52;c;\x07", std::nullopt},
      {"an unknown target only", "\x1b]52;q;" + QByteArray("d").toBase64() + "\x07", std::nullopt},
      {"no data at all", "\x1b]52\x07", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalModel model;
    QString replies;
    model.setOutputHandler([&replies](const QString& text) { replies += text; });
    QSignalSpy written(&model, &TerminalModel::clipboardWritten);
    // In pieces, as a connection delivers a long one.
    const QByteArray bytes = c.bytes + "after";
    for (qsizetype at = 0; at < bytes.size(); at += 4000) model.write(bytes.mid(at, 4000));
    EXPECT_EQ(replies, "") << "nothing answers, whatever the clipboard holds";
    EXPECT_EQ(model.lineText(model.screenTop()), "after") << "the sequence ends where it should";
    if (!c.expected) {
      EXPECT_EQ(written.count(), 0);
      continue;
    }
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written[0][0].toString(), c.expected->text);
    EXPECT_EQ(written[0][1].toBool(), c.expected->clipboard);
    EXPECT_EQ(written[0][2].toBool(), c.expected->primary);
  }
}

}  // namespace
}  // namespace quorindal
