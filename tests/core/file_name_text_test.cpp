/*
 * Runs one table of file names through both treatments: shownFileName, which must make control
 * characters visible, and cleanedFileName, which must drop them. Each row pairs a given name with
 * the result of both, so the two stay in step about which characters count as controls.
 */
#include "core/file_name_text.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const QString kIsolateStart = QString(QChar(0x2068));
const QString kIsolateEnd = QString(QChar(0x2069));

struct NameCase {
  const char* name;
  QString given;
  QString shownInside;  // between the isolate's marks
  // A result that is empty or just ".." becomes "file", while "../.." merely loses its slash and
  // stays "....".
  QString proposed;
};

// A name that reverses its own extension, terminal and line controls, and the ordinary names
// that stay as they are.
const NameCase kNames[] = {
    {"plain", "report.pdf", "report.pdf", "report.pdf"},
    {"right-to-left override", QString::fromUtf8("invoice\u202Efdp.exe"), "invoice\\u202efdp.exe", "invoicefdp.exe"},
    {"isolates and marks", QString::fromUtf8("a\u2067b\u2069c\u200Fd\u061C"), "a\\u2067b\\u2069c\\u200fd\\u061c",
     "abcd"},
    {"escape sequence", QString::fromUtf8("x\x1b[31mred"), "x\\x1b[31mred", "x[31mred"},
    {"new line and tab", "one\ntwo\tthree", "one\\x0atwo\\x09three", "onetwothree"},
    {"delete and C1", QString::fromUtf8("a\x7f\u0085\u009bz"), "a\\x7f\\x85\\x9bz", "az"},
    {"line separator", QString::fromUtf8("a\u2028b"), "a\\u2028b", "ab"},
    {"right-to-left letters", QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD.txt"),
     QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD.txt"), QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD.txt")},
    {"emoji", QString::fromUtf8("\U0001F600.png"), QString::fromUtf8("\U0001F600.png"),
     QString::fromUtf8("\U0001F600.png")},
    {"only controls", QString::fromUtf8("\u202E\n"), "\\u202e\\x0a", "file"},
    {"a slash and dots", "../..", "../..", "...."},
    {"dot dot", "..", "..", "file"},
};

TEST(FileNameText, ControlsAndDirectionControlsAreShownAsEscapesAndLeftOutOfAProposedName) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownFileName(c.given), kIsolateStart + c.shownInside + kIsolateEnd);
    EXPECT_EQ(cleanedFileName(c.given), c.proposed);
  }
}

}  // namespace
}  // namespace quorindal
