// The marker line that tells a re-attaching shell has found its tmux session: what comes before
// it is dropped, what follows goes to the terminal, however the output is cut into blocks.
#include "ssh/session/marker_line.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

namespace quorindal {
namespace {

const QByteArray kFoundMarker = "vo-abcdefgh2345:found";

struct MarkerReading {
  bool found = false;
  QByteArray after;
};

// The braces are evaluated left to right: found() is read first, and takeAfter() then empties the
// reader.
MarkerReading readMarkerLine(const QList<QByteArray>& blocks) {
  MarkerLine line(kFoundMarker);
  for (const QByteArray& block : blocks) line.add(block);
  return {line.found(), line.takeAfter()};
}

struct MarkerCase {
  const char* name;
  QByteArray output;
  std::optional<QByteArray> after;  // none: not found
};

TEST(MarkerLine, KeepsOnlyWhatFollowsTheMarkersLineHoweverTheOutputIsCut) {
  // 5000 characters on the marker's own line, so that line is not the marker alone and must not
  // count as found.
  const QByteArray longLine(5000, 'x');
  const MarkerCase cases[] = {
      {"marker, then tmux", kFoundMarker + "\r\n\x1b[?1049hscreen", "\x1b[?1049hscreen"},
      {"a login script's greeting first", "Welcome\r\nlast login\r\n" + kFoundMarker + "\r\n\x1b[H", "\x1b[H"},
      {"a bare line feed", kFoundMarker + "\nrest", "rest"},
      {"found, nothing after yet", kFoundMarker + "\r\n", ""},
      {"no marker", "Welcome\r\nno such session\r\n", std::nullopt},
      {"the marker's line has not ended", "Welcome\r\n" + kFoundMarker, std::nullopt},
      {"only part of the marker", "vo-abcdefgh23", std::nullopt},
      {"an overlong line after a marker is not its line", kFoundMarker + longLine + "\n" + "after", std::nullopt},
      {"a proper marker after an overlong one", kFoundMarker + longLine + "\n" + kFoundMarker + "\r\nafter", "after"},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkerReading whole = readMarkerLine({c.output});
    EXPECT_EQ(whole.found, c.after.has_value());
    EXPECT_EQ(whole.after, c.after.value_or(QByteArray()));
    // Cuts at each inner position, so both blocks hold at least one byte and the break also falls
    // inside the marker and between \r and \n. Every result must equal the uncut one.
    for (qsizetype cut = 1; cut < c.output.size(); ++cut) {
      const MarkerReading two = readMarkerLine({c.output.left(cut), c.output.mid(cut)});
      // Stops at the first bad cut; the overlong cases have over 5000 of them each.
      ASSERT_EQ(two.found, whole.found) << "cut at " << cut;
      ASSERT_EQ(two.after, whole.after) << "cut at " << cut;
    }
  }
}

TEST(MarkerLine, OutputAfterTheMarkerIsKeptWholeUntilTaken) {
  MarkerLine line(kFoundMarker);
  EXPECT_FALSE(line.add("greeting\r\n"));
  // What came before the marker is dropped, not held back for later.
  EXPECT_TRUE(line.takeAfter().isEmpty());
  EXPECT_TRUE(line.add(kFoundMarker + "\r\nfirst "));
  EXPECT_TRUE(line.add("second"));
  EXPECT_EQ(line.takeAfter(), "first second");
  // Once found, add() keeps saying true and collects; the take before has emptied the buffer, so
  // third comes alone.
  EXPECT_TRUE(line.add("third"));
  EXPECT_EQ(line.takeAfter(), "third");
}

}  // namespace
}  // namespace quorindal
