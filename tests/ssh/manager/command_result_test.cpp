/*
 * Checks two value types of the command runner without any connection: a byte buffer that stops at
 * a limit, and a result that turns into JSON. Lists of chunks go through a fresh buffer and both
 * its text and its truncated flag are compared. The JSON is compared as one dumped string, so a
 * changed key order fails too.
 */
#include "ssh/manager/command_result.h"
#include "ssh/transport/capped_buffer.h"

#include <QList>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

TEST(CappedBuffer, KeepsTheFirstBytesUpToTheLimitAndNotesTheRest) {
  struct Case {
    const char* name;
    QList<QByteArray> chunks;
    QString text;
    bool truncated;
  };
  const QList<Case> cases = {
      {"nothing", {}, "", false},
      {"empty chunks", {"", ""}, "", false},
      {"fits", {"ab", "cd"}, "abcd", false},
      {"exactly full", {"abc", "def"}, "abcdef", false},
      {"cut inside a chunk", {"abcd", "efgh"}, "abcdef", true},
      {"a chunk after full", {"abcdef", "g"}, "abcdef", true},
      {"an empty chunk after full", {"abcdef", ""}, "abcdef", false},
      {"a character cut in two", {"abcde", "\xc3\xa9"}, QStringLiteral("abcde") + QChar(0xfffd), true},
  };
  for (const Case& c : cases) {
    // With a limit of 6, "abcde" leaves room for one byte of the two-byte character that follows;
    // that lone byte decodes to U+FFFD and the flag is set.
    CappedBuffer buffer(6);
    for (const QByteArray& chunk : c.chunks) buffer.add(chunk);
    EXPECT_EQ(buffer.text(), c.text) << c.name;
    EXPECT_EQ(buffer.truncated(), c.truncated) << c.name;
  }
}

TEST(CommandResult, JsonKeepsItsKeyOrderAndWholeMilliseconds) {
  // 2900 microseconds must come out as 2 ms, cut down and not rounded to 3.
  const CommandResult done{.stdout = "out", .stderr = "", .exitCode = 0, .truncated = true, .elapsed = 2900us};
  EXPECT_EQ(done.toJson().dump(), R"({"exit_code":0,"stdout":"out","stderr":"","truncated":true,"duration_ms":2})");
  const CommandResult noStatus{.exitCode = std::nullopt};
  EXPECT_EQ(noStatus.toJson()["exit_code"], nullptr);
  EXPECT_EQ(CommandRunException("host_key_unknown").toString(), "CommandRunException(host_key_unknown)");
}

}  // namespace
}  // namespace quorindal
