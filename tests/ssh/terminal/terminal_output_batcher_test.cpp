#include "ssh/terminal/terminal_output_batcher.h"
#include "ssh/terminal/terminal_word_separators.h"

#include "support/manual_clock.h"

#include <QByteArrayList>

#include <chrono>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// A batcher on a manual clock that records every write the terminal model would get.
struct Batch {
  ManualClock clock;
  QByteArrayList writes;
  TerminalOutputBatcher batcher{[this](const QByteArray& bytes) { writes.append(bytes); }, clock};
};

// Each write ends with a whole character: the first bytes of a character a chunk cuts wait for
// the rest. Bytes that can begin no character go on at once, as they are (the model shows them
// as U+FFFD).
TEST(TerminalOutputBatcher, WritesEndWithAWholeCharacter) {
  struct Case {
    const char* name;
    QByteArrayList chunks;  // each followed by a flush
    QByteArrayList writes;
  };
  const Case cases[] = {
      {"two-byte split", {"caf\xC3", "\xA9!"}, {"caf", "\xC3\xA9!"}},
      {"four-byte split in three", {"<\xF0\x9F", "\x98", "\x80>"}, {"<", "\xF0\x9F\x98\x80>"}},
      {"three-byte split, lead byte alone", {"\xE2", "\x9C\x93"}, {"\xE2\x9C\x93"}},
      {"leading byte-order mark kept", {"\xEF\xBB\xBFx"}, {"\xEF\xBB\xBFx"}},
      {"malformed bytes go on", {"a\xFF", "\xC3(", "\xBF\xF5", "\xE4\xB8"}, {"a\xFF", "\xC3(", "\xBF\xF5"}},
      {"a broken character is not held", {"\xE4\xB8x\xF0\x9F\x98", "!"}, {"\xE4\xB8x", "\xF0\x9F\x98!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch b;
    for (const QByteArray& chunk : c.chunks) {
      b.batcher.add(chunk);
      b.batcher.flush();
    }
    EXPECT_EQ(b.writes, c.writes);
  }
}

TEST(TerminalOutputBatcher, WritesAtMostOncePerIntervalUnlessTheLimitIsReached) {
  struct Case {
    const char* name;
    QByteArray chunk;
    bool writtenAtOnce;
    qsizetype piece = 0;  // added in pieces of this many bytes; 0: whole
  };
  const Case cases[] = {
      {"100 bytes wait for the timer", QByteArray(100, 'x'), false},
      {"one code unit below the limit waits", QByteArray(TerminalOutputBatcher::limit - 1, 'x'), false},
      {"exactly the limit is written at once", QByteArray(TerminalOutputBatcher::limit, 'x'), true},
      {"300,000 bytes are written at once", QByteArray(300000, 'x'), true},
      // The limit counts decoded code units, not bytes: 262,144 bytes of "é" are half as many.
      {"two-byte characters count once each", QByteArray("\xC3\xA9").repeated(TerminalOutputBatcher::limit / 2), false},
      // Characters past U+FFFF take two: half the limit of emoji is written at once.
      {"four-byte characters count twice", QByteArray("\xF0\x9F\x98\x80").repeated(TerminalOutputBatcher::limit / 2),
       true},
      {"characters cut between pieces count once",
       QByteArray("x\xE4\xB8\xAD").repeated(TerminalOutputBatcher::limit / 2), true, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch b;
    const qsizetype piece = c.piece > 0 ? c.piece : c.chunk.size();
    for (qsizetype at = 0; at < c.chunk.size(); at += piece)
      b.batcher.add(QByteArrayView(c.chunk).sliced(at).first(std::min(piece, c.chunk.size() - at)));
    EXPECT_EQ(b.writes.size(), c.writtenAtOnce ? 1 : 0);
    b.clock.advance(7ms);
    EXPECT_EQ(b.writes.size(), c.writtenAtOnce ? 1 : 0);
    b.clock.advance(1ms);
    ASSERT_EQ(b.writes.size(), 1);
    EXPECT_EQ(b.writes[0], c.chunk);
    EXPECT_EQ(b.clock.pendingCalls(), 0);
  }
}

TEST(TerminalOutputBatcher, SteadyStreamIsWrittenInBatchesEveryInterval) {
  Batch b;
  QByteArray sent;
  for (int ms = 0; ms < 40; ++ms) {
    const QByteArray chunk = QByteArray::number(ms) + ' ';
    sent += chunk;
    b.batcher.add(chunk);
    b.clock.advance(1ms);
  }
  b.clock.advance(8ms);
  EXPECT_EQ(b.writes.size(), 5);
  EXPECT_EQ(b.writes.join(), sent);
}

TEST(TerminalOutputBatcher, EngineTextKeepsItsPlaceAmongOutputAndNeverForcesAWrite) {
  Batch b;
  b.batcher.add("out\xC3");
  b.batcher.addText("[note]");  // the half character stays in the decoder until completed
  b.batcher.add("\xA9");
  b.batcher.addText(QString(QChar(0xD800)) + QChar(0xE9));  // a lone surrogate is U+FFFD
  EXPECT_TRUE(b.writes.isEmpty());
  b.clock.advance(8ms);
  EXPECT_EQ(b.writes, QByteArrayList{"out[note]\xC3\xA9\xEF\xBF\xBD\xC3\xA9"});

  b.batcher.addText(QString(300000, QLatin1Char('s')));
  EXPECT_EQ(b.writes.size(), 1);
  b.clock.advance(8ms);
  EXPECT_EQ(b.writes.size(), 2);
}

TEST(TerminalOutputBatcher, FlushWritesPendingTextOnceAndDisarmsTheTimer) {
  Batch b;
  b.batcher.flush();
  EXPECT_TRUE(b.writes.isEmpty());

  b.batcher.add("abc");
  b.batcher.flush();
  EXPECT_EQ(b.writes, QByteArrayList{"abc"});
  b.clock.advance(50ms);
  EXPECT_EQ(b.writes, QByteArrayList{"abc"});

  // A new input after a flush arms a fresh interval.
  b.clock.advance(3ms);
  b.batcher.add("d");
  b.clock.advance(7ms);
  EXPECT_EQ(b.writes.size(), 1);
  b.clock.advance(1ms);
  EXPECT_EQ(b.writes, (QByteArrayList{"abc", "d"}));
}

TEST(TerminalOutputBatcher, DisposeWritesWhatIsPendingThenIgnoresEverything) {
  Batch b;
  b.batcher.add("last words");
  b.batcher.add("\xE2\x9C");  // incomplete character: dropped
  b.batcher.dispose();
  EXPECT_EQ(b.writes, QByteArrayList{"last words"});
  EXPECT_TRUE(b.batcher.isDisposed());

  b.batcher.add("\x93 more");
  b.batcher.addText("note");
  b.batcher.flush();
  b.clock.advance(100ms);
  EXPECT_EQ(b.writes, QByteArrayList{"last words"});
  EXPECT_EQ(b.clock.pendingCalls(), 0);
}

TEST(TerminalOutputBatcher, DestroyedBatcherLeavesNoTimerBehind) {
  ManualClock clock;
  int writes = 0;
  auto batcher = std::make_unique<TerminalOutputBatcher>([&](const QByteArray&) { ++writes; }, clock);
  batcher->add("pending");
  EXPECT_EQ(clock.pendingCalls(), 1);
  batcher.reset();
  EXPECT_EQ(clock.pendingCalls(), 0);
  clock.advance(8ms);
  EXPECT_EQ(writes, 0);
}

TEST(TerminalOutputBatcher, WriteThatFeedsTheBatcherAgainStartsANewBatch) {
  ManualClock clock;
  QByteArrayList writes;
  TerminalOutputBatcher* self = nullptr;
  TerminalOutputBatcher batcher(
      [&](const QByteArray& bytes) {
        writes.append(bytes);
        if (writes.size() == 1) self->addText("echo");
      },
      clock);
  self = &batcher;
  batcher.add("first");
  clock.advance(8ms);
  EXPECT_EQ(writes, QByteArrayList{"first"});
  clock.advance(8ms);
  EXPECT_EQ(writes, (QByteArrayList{"first", "echo"}));
}

TEST(TerminalWordSeparators, SplitAtShellPunctuationButKeepPathsAndHostsWhole) {
  const QSet<char16_t>& separators = terminalWordSeparators();
  EXPECT_EQ(separators.size(), 19);
  for (char16_t c : std::u16string_view(u" \t\"'`()[]{}<>,;|&=")) EXPECT_TRUE(separators.contains(c)) << int(c);
  EXPECT_TRUE(separators.contains(u'\0'));
  for (char16_t c : std::u16string_view(u"/.:-_@~%+#!?*$\\aZ09é")) EXPECT_FALSE(separators.contains(c)) << int(c);
}

}  // namespace
}  // namespace quorindal
