#include "ssh/terminal/terminal_utf8.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// The count of UTF-16 code units the batcher weighs output by, against Qt's own decoding, for
// text that puts characters of every length inside, across and right after sixteen-byte blocks
// of plain ASCII.
TEST(TerminalUtf8, Utf16LengthMatchesQtAcrossAsciiBlocks) {
  const QByteArray ascii16 = "0123456789abcdef";
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"ascii only", ascii16 + ascii16 + "xyz"},
      {"two bytes in the second block", ascii16 + "\xC3\xA9" + ascii16},
      {"three bytes across a block edge", QByteArray(15, 'a') + "\xE2\x82\xAC" + ascii16},
      {"four bytes across a block edge", QByteArray(14, 'a') + "\xF0\x9F\x98\x80" + ascii16},
      {"four bytes as the last of a block", QByteArray(12, 'a') + "\xF0\x9F\x98\x80" + ascii16},
      {"only continuations past the edge", QByteArray(15, 'a') + "\xC3\xA9" + QByteArray(15, 'b')},
      {"mixed in every block", (ascii16 + "\xE6\x97\xA5\xF0\x9F\x98\x80\xC3\xA9").repeated(5)},
      {"short tail", QByteArray("\xC3\xA9")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_utf8::utf16Length(c.bytes), QString::fromUtf8(c.bytes).size()) << c.name;
  }
}

}  // namespace
}  // namespace quorindal
