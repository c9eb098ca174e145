#include "ssh/terminal/terminal_output_batcher.h"
#include "ssh/terminal/terminal_word_separators.h"

#include "support/manual_clock.h"

#include <QStringList>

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
  QStringList writes;
  TerminalOutputBatcher batcher{[this](const QString& text) { writes.append(text); }, clock};
};

TEST(TerminalOutputBatcher, CompletesCharactersSplitAcrossChunks) {
  struct Case {
    const char* name;
    QList<QByteArray> chunks;
    QString text;
  };
  const Case cases[] = {
      {"two-byte split", {"caf\xC3", "\xA9!"}, QString::fromUtf8("café!")},
      {"four-byte split in three", {"<\xF0\x9F", "\x98", "\x80>"}, QString::fromUtf8("<😀>")},
      {"three-byte split, lead byte alone", {"\xE2", "\x9C\x93"}, QString::fromUtf8("✓")},
      {"leading byte-order mark kept", {"\xEF\xBB\xBFx"}, QString(QChar(0xFEFF)) + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch b;
    for (const QByteArray& chunk : c.chunks) b.batcher.add(chunk);
    b.clock.advance(8ms);
    EXPECT_EQ(b.writes, QStringList{c.text});
  }
}

TEST(TerminalOutputBatcher, MalformedBytesBecomeReplacementCharactersAndTheStreamGoesOn) {
  Batch b;
  b.batcher.add(
      "a\xFF"
      "b");
  b.batcher.add("\xC3(c");  // a lead byte followed by no continuation
  b.batcher.add("d");
  b.clock.advance(8ms);
  ASSERT_EQ(b.writes.size(), 1);
  EXPECT_EQ(b.writes[0], QString::fromUtf8("a\xEF\xBF\xBD"
                                           "b\xEF\xBF\xBD(cd"));
}

TEST(TerminalOutputBatcher, WritesAtMostOncePerIntervalUnlessTheLimitIsReached) {
  struct Case {
    const char* name;
    QByteArray chunk;
    bool writtenAtOnce;
  };
  const Case cases[] = {
      {"100 bytes wait for the timer", QByteArray(100, 'x'), false},
      {"one code unit below the limit waits", QByteArray(TerminalOutputBatcher::limit - 1, 'x'), false},
      {"exactly the limit is written at once", QByteArray(TerminalOutputBatcher::limit, 'x'), true},
      {"300,000 bytes are written at once", QByteArray(300000, 'x'), true},
      // The limit counts decoded code units, not bytes: 262,144 bytes of "é" are half as many.
      {"two-byte characters count once each", QByteArray("\xC3\xA9").repeated(TerminalOutputBatcher::limit / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch b;
    b.batcher.add(c.chunk);
    EXPECT_EQ(b.writes.size(), c.writtenAtOnce ? 1 : 0);
    b.clock.advance(7ms);
    EXPECT_EQ(b.writes.size(), c.writtenAtOnce ? 1 : 0);
    b.clock.advance(1ms);
    ASSERT_EQ(b.writes.size(), 1);
    EXPECT_EQ(b.writes[0], QString::fromUtf8(c.chunk));
    EXPECT_EQ(b.clock.pendingCalls(), 0);
  }
}

TEST(TerminalOutputBatcher, SteadyStreamIsWrittenInBatchesEveryInterval) {
  Batch b;
  QString sent;
  for (int ms = 0; ms < 40; ++ms) {
    const QByteArray chunk = QByteArray::number(ms) + ' ';
    sent += QString::fromLatin1(chunk);
    b.batcher.add(chunk);
    b.clock.advance(1ms);
  }
  b.clock.advance(8ms);
  EXPECT_EQ(b.writes.size(), 5);
  EXPECT_EQ(b.writes.join(QString()), sent);
}

TEST(TerminalOutputBatcher, EngineTextKeepsItsPlaceAmongOutputAndNeverForcesAWrite) {
  Batch b;
  b.batcher.add("out\xC3");
  b.batcher.addText("[note]");  // the half character stays in the decoder until completed
  b.batcher.add("\xA9");
  EXPECT_TRUE(b.writes.isEmpty());
  b.clock.advance(8ms);
  EXPECT_EQ(b.writes, QStringList{"out[note]" + QString::fromUtf8("é")});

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
  EXPECT_EQ(b.writes, QStringList{"abc"});
  b.clock.advance(50ms);
  EXPECT_EQ(b.writes, QStringList{"abc"});

  // A new input after a flush arms a fresh interval.
  b.clock.advance(3ms);
  b.batcher.add("d");
  b.clock.advance(7ms);
  EXPECT_EQ(b.writes.size(), 1);
  b.clock.advance(1ms);
  EXPECT_EQ(b.writes, (QStringList{"abc", "d"}));
}

TEST(TerminalOutputBatcher, DisposeWritesWhatIsPendingThenIgnoresEverything) {
  Batch b;
  b.batcher.add("last words");
  b.batcher.add("\xE2\x9C");  // incomplete character: dropped
  b.batcher.dispose();
  EXPECT_EQ(b.writes, QStringList{"last words"});
  EXPECT_TRUE(b.batcher.isDisposed());

  b.batcher.add("\x93 more");
  b.batcher.addText("note");
  b.batcher.flush();
  b.clock.advance(100ms);
  EXPECT_EQ(b.writes, QStringList{"last words"});
  EXPECT_EQ(b.clock.pendingCalls(), 0);
}

TEST(TerminalOutputBatcher, DestroyedBatcherLeavesNoTimerBehind) {
  ManualClock clock;
  int writes = 0;
  auto batcher = std::make_unique<TerminalOutputBatcher>([&](const QString&) { ++writes; }, clock);
  batcher->add("pending");
  EXPECT_EQ(clock.pendingCalls(), 1);
  batcher.reset();
  EXPECT_EQ(clock.pendingCalls(), 0);
  clock.advance(8ms);
  EXPECT_EQ(writes, 0);
}

TEST(TerminalOutputBatcher, WriteThatFeedsTheBatcherAgainStartsANewBatch) {
  ManualClock clock;
  QStringList writes;
  TerminalOutputBatcher* self = nullptr;
  TerminalOutputBatcher batcher(
      [&](const QString& text) {
        writes.append(text);
        if (writes.size() == 1) self->addText("echo");
      },
      clock);
  self = &batcher;
  batcher.add("first");
  clock.advance(8ms);
  EXPECT_EQ(writes, QStringList{"first"});
  clock.advance(8ms);
  EXPECT_EQ(writes, (QStringList{"first", "echo"}));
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
