// The marker line that tells a re-attaching shell has found its tmux session: what comes before
// it is dropped, what follows goes to the terminal, however the output is cut into blocks.
#include "ssh/session/marker_line.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

namespace quorindal {
namespace {

const QByteArray kMarker = "vo-abcdefgh2345:found";

struct Reading {
  bool found = false;
  QByteArray after;
};

Reading readAll(const QList<QByteArray>& blocks) {
  MarkerLine line(kMarker);
  for (const QByteArray& block : blocks) line.add(block);
  return {line.found(), line.takeAfter()};
}

struct Case {
  const char* name;
  QByteArray output;
  std::optional<QByteArray> after;  // none: not found
};

TEST(MarkerLine, KeepsOnlyWhatFollowsTheMarkersLineHoweverTheOutputIsCut) {
  const QByteArray longLine(5000, 'x');
  const Case cases[] = {
      {"marker, then tmux", kMarker + "\r\n\x1b[?1049hscreen", "\x1b[?1049hscreen"},
      {"a login script's greeting first", "Welcome\r\nlast login\r\n" + kMarker + "\r\n\x1b[H", "\x1b[H"},
      {"a bare line feed", kMarker + "\nrest", "rest"},
      {"found, nothing after yet", kMarker + "\r\n", ""},
      {"no marker", "Welcome\r\nno such session\r\n", std::nullopt},
      {"the marker's line has not ended", "Welcome\r\n" + kMarker, std::nullopt},
      {"only part of the marker", "vo-abcdefgh23", std::nullopt},
      {"an overlong line after a marker is not its line", kMarker + longLine + "\n" + "after", std::nullopt},
      {"a proper marker after an overlong one", kMarker + longLine + "\n" + kMarker + "\r\nafter", "after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading whole = readAll({c.output});
    EXPECT_EQ(whole.found, c.after.has_value());
    EXPECT_EQ(whole.after, c.after.value_or(QByteArray()));
    for (qsizetype cut = 1; cut < c.output.size(); ++cut) {
      const Reading two = readAll({c.output.left(cut), c.output.mid(cut)});
      ASSERT_EQ(two.found, whole.found) << "cut at " << cut;
      ASSERT_EQ(two.after, whole.after) << "cut at " << cut;
    }
  }
}

TEST(MarkerLine, OutputAfterTheMarkerIsKeptWholeUntilTaken) {
  MarkerLine line(kMarker);
  EXPECT_FALSE(line.add("greeting\r\n"));
  EXPECT_TRUE(line.takeAfter().isEmpty());
  EXPECT_TRUE(line.add(kMarker + "\r\nfirst "));
  EXPECT_TRUE(line.add("second"));
  EXPECT_EQ(line.takeAfter(), "first second");
  EXPECT_TRUE(line.add("third"));
  EXPECT_EQ(line.takeAfter(), "third");
}

}  // namespace
}  // namespace quorindal
