// The emulator's thread: output parsed away from the caller, in order; input, replies and
// size changes on the caller's thread, never held up by parsing.
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include "support/run_task.h"
#include "support/sanitizer_slowdown.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// An emulator that records what it sends to the host and the sizes it reports, with the
// thread each came on.
struct Emulator {
  explicit Emulator(int columns = 40, int rows = 5) : emulator(columns, rows) {
    emulator.setOutputHandler([this](const QString& text) {
      sent += text;
      sentOff |= QThread::currentThread() != qApp->thread();
    });
    emulator.setResizeHandler([this](int c, int r) { sizes.append({c, r}); });
  }
  TerminalEmulator emulator;
  QString sent;
  bool sentOff = false;
  QList<QPair<int, int>> sizes;
};

// Holds the model's lock from another thread, as a long parse would, until released.
class HeldModel {
 public:
  explicit HeldModel(TerminalEmulator& emulator) {
    std::promise<void> held;
    auto isHeld = held.get_future();
    holder_ = std::thread([&emulator, &held, release = release_.get_future()]() mutable {
      emulator.read([&](const TerminalModel&) {
        held.set_value();
        release.wait();
        return 0;
      });
    });
    isHeld.wait();
  }
  ~HeldModel() { release(); }
  void release() {
    if (!holder_.joinable()) return;
    release_.set_value();
    holder_.join();
  }

 private:
  std::promise<void> release_;
  std::thread holder_;
};

TEST(TerminalEmulator, WritesOutputAndEngineTextInOrderAndFlushShowsAllOfIt) {
  Emulator t;
  // "é" and "€" cut inside their bytes, the engine's note between two chunks.
  const QByteArray bytes = "caf\xC3\xA9 costs 3\xE2\x82\xAC\r\n";
  for (qsizetype at = 0; at < bytes.size(); ++at) {
    t.emulator.add(bytes.mid(at, 1));
    if (at == 7) t.emulator.addText(QStringLiteral("[note]"));
  }
  t.emulator.add("\x1b[1mbold\x1b[0m");
  t.emulator.flush();
  EXPECT_EQ(t.emulator.lineText(0), "caf\u00e9 co[note]sts 3\u20ac");
  EXPECT_EQ(t.emulator.lineText(1), "bold");
  EXPECT_TRUE(t.emulator.read([](const TerminalModel& model) { return model.line(1).cells[0].style.bold; }));
}

TEST(TerminalEmulator, OutputShowsWithinTheBatchIntervalWithoutAFlush) {
  Emulator t;
  QSignalSpy changes(&t.emulator, &TerminalEmulator::changed);
  t.emulator.add("ready");
  ASSERT_TRUE(waitUntil([&] { return t.emulator.screenText().startsWith("ready"); }, 5s));
  EXPECT_TRUE(waitUntil([&] { return changes.count() > 0; }, 5s));
}

// A flood changes the model batch after batch: whoever listens is woken once until the model
// is read again, not for every batch, and the first change after a read is signalled again.
TEST(TerminalEmulator, ChangesUntilTheNextReadAreSignalledOnce) {
  Emulator t;
  QSignalSpy changes(&t.emulator, &TerminalEmulator::changed);
  const auto parsed = [&](const QByteArray& bytes) {
    t.emulator.add(bytes);
    t.emulator.flush();
    ASSERT_TRUE(waitUntil([&] { return t.emulator.hasParsedAll(); }, 5s));
    QCoreApplication::processEvents();
  };
  for (int i = 0; i < 3; ++i) parsed("batch\r\n");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(t.emulator.screenText().startsWith("batch\nbatch\nbatch"));
  parsed("after the read");
  EXPECT_EQ(changes.count(), 2);
  parsed("again");
  EXPECT_EQ(changes.count(), 2);
  EXPECT_TRUE(t.emulator.lineText(3).startsWith("after the readagain"));
}

// A reader on its own thread hands over small blocks, most of them while a write is already
// due: each still reaches the model, the last one too, with no flush and nothing after it.
TEST(TerminalEmulator, BlocksGivenWhileAWriteIsDueAllShowWithoutAFlush) {
  Emulator t(20, 3);
  std::thread reader([&] {
    for (int i = 0; i < 3000; ++i) {
      t.emulator.add(QByteArray::number(i) + "\r\n");
      if (i % 100 == 0) std::this_thread::sleep_for(1ms);
    }
    t.emulator.add("last");
  });
  reader.join();
  ASSERT_TRUE(waitUntil([&] { return t.emulator.screenText().contains("last"); }, 5s));
  EXPECT_TRUE(t.emulator.hasParsedAll());
  EXPECT_EQ(t.emulator.lineText(t.emulator.firstLine() + t.emulator.lineCount() - 2), "2999");
}

TEST(TerminalEmulator, KeystrokesPastesAndResizesGoOutWhileTheParserHoldsTheModel) {
  Emulator t;
  t.emulator.add("\x1b[?1h\x1b[?2004h");  // cursor keys in application mode, bracketed paste
  t.emulator.flush();
  {
    HeldModel held(t.emulator);
    t.emulator.add(QByteArray(4096, 'x'));  // waits for the model
    EXPECT_TRUE(t.emulator.keyPress(Qt::Key_Up, Qt::NoModifier, {}));
    t.emulator.paste(QStringLiteral("ls\n"));
    t.emulator.sendCharacter(U'c', Qt::ControlModifier);
    t.emulator.resize(100, 30);
    EXPECT_EQ(t.sent, "\x1bOA\x1b[200~ls\r\x1b[201~\x03");
    EXPECT_EQ(t.sizes, (QList<QPair<int, int>>{{100, 30}}));
    EXPECT_EQ(t.emulator.columns(), 100);
  }
  t.emulator.flush();
  // The model took the new size after the output given before it.
  EXPECT_EQ(t.emulator.read([](const TerminalModel& model) { return model.columns() * 1000 + model.rows(); }), 100030);
  EXPECT_EQ(t.emulator.lineText(0), QString(40, 'x'));
  EXPECT_FALSE(t.sentOff);
}

TEST(TerminalEmulator, RepliesTitleAndBellArriveOnTheCallersThread) {
  Emulator t;
  QSignalSpy titles(&t.emulator, &TerminalEmulator::titleChanged);
  QSignalSpy bells(&t.emulator, &TerminalEmulator::bell);
  QSignalSpy folders(&t.emulator, &TerminalEmulator::workingDirectoryChanged);
  t.emulator.add("ab\x1b[6n\x1b]2;build\x07\x07\x1b]7;file:///srv/app\x07");
  ASSERT_TRUE(waitUntil([&] { return !t.sent.isEmpty() && titles.count() == 1 && bells.count() == 1; }, 5s));
  EXPECT_EQ(t.sent, "\x1b[1;3R");
  EXPECT_FALSE(t.sentOff);
  EXPECT_EQ(titles.at(0).at(0).toString(), "build");
  EXPECT_EQ(t.emulator.title(), "build");
  ASSERT_TRUE(waitUntil([&] { return folders.count() == 1; }, 5s));
  EXPECT_EQ(t.emulator.workingDirectory(), "/srv/app");
}

// A reader on its own thread is let go from the parser's thread once half the backlog is
// parsed, while the rest still is: it never waits for the UI loop, nor for the parser to run dry.
TEST(TerminalEmulator, ABacklogAsksTheReaderToWaitUntilItIsParsed) {
  Emulator t(80, 24);
  QSignalSpy ready(&t.emulator, &TerminalEmulator::readyForMore);
  std::atomic<int> calls = 0;
  std::atomic<bool> calledOnUiThread = false;
  std::atomic<bool> allParsedAtCall = false;
  t.emulator.setReadyForMoreCall([&] {
    calledOnUiThread = calledOnUiThread || QThread::currentThread() == qApp->thread();
    allParsedAtCall = t.emulator.hasParsedAll();
    ++calls;
  });
  const QByteArray line = QByteArray(70, 'y') + "\r\n";
  int accepted = 0;
  bool refused = false;
  {
    HeldModel held(t.emulator);
    while (!refused) {
      refused = !t.emulator.add(line);
      ++accepted;
    }
    EXPECT_GE(qsizetype(accepted) * line.size(), TerminalEmulator::kBacklogLimit);
    EXPECT_FALSE(t.emulator.add("end\r\n")) << "still behind";
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(calls, 0);
  }
  // Not a single turn of this loop.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (calls == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(calledOnUiThread);
  EXPECT_FALSE(allParsedAtCall);
  ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }, 10s));
  ASSERT_TRUE(waitUntil([&] { return t.emulator.flush(); }, 10s));
  // Nothing given while behind was lost.
  EXPECT_EQ(t.emulator.read([](const TerminalModel& model) { return model.lineText(model.cursorLine() - 1); }), "end");
  EXPECT_EQ(t.emulator.read([](const TerminalModel& model) { return model.scrollbackLineCount(); }),
            std::min(accepted - 22, TerminalModel::kDefaultScrollbackLimit));
}

TEST(TerminalEmulator, DisposeWritesWhatIsPendingThenIgnoresOutput) {
  Emulator t;
  t.emulator.add("last words");
  t.emulator.dispose();
  // Written on the emulator's thread: the UI loop waits a frame at most for it, and a busy
  // machine may take longer.
  ASSERT_TRUE(waitUntil([&] { return t.emulator.screenText().startsWith("last words"); }, 10s));
  t.emulator.add(" and more");
  t.emulator.addText(QStringLiteral(" and notes"));
  t.emulator.flush();
  QCoreApplication::processEvents();
  EXPECT_EQ(t.emulator.lineText(0), "last words");
}

// The UI loop never waits for a large backlog: flush and dispose leave it to the parser.
TEST(TerminalEmulator, FlushAndDisposeLeaveALargeBacklogToTheParser) {
  Emulator t(80, 24);
  {
    HeldModel held(t.emulator);  // nothing reaches the model until released
    t.emulator.add(QByteArray(TerminalEmulator::kFlushWaitLimit, 'x') + "\r\nlast line\r\n");
    EXPECT_FALSE(t.emulator.flush());  // waiting here would wait for the holder
    EXPECT_FALSE(t.emulator.dispose());
  }
  ASSERT_TRUE(waitUntil([&] { return t.emulator.screenText().contains("last line"); }, 10s));
  t.emulator.add("after the end");
  EXPECT_TRUE(waitUntil([&] { return t.emulator.flush(); }, 10s)) << "everything given before the end is in";
  EXPECT_FALSE(t.emulator.screenText().contains("after the end"));
}

// A few bytes can fill a screen: 64 KiB of screen alignments (ESC # 8) are 200 million cells at
// 200×50. Neither a flush on the UI thread (at the end of a link) nor a frame's snapshot waits
// more than about a frame for them: the parser lets go of the model by the cells it wrote.
TEST(TerminalEmulator, ScreensFilledOverAndOverHoldNeitherTheUiThreadNorAFrame) {
  using Clock = std::chrono::steady_clock;
  const auto limit = 120ms * kSanitizerSlowdown;
  Emulator t(200, 50);
  t.emulator.add(QByteArray("\x1b#8").repeated(int(TerminalEmulator::kFlushWaitLimit / 3)));
  const auto flushing = Clock::now();
  const bool flushed = t.emulator.flush();
  EXPECT_LT(Clock::now() - flushing, limit);
  Clock::duration longest{};
  int snapshots = 0;
  quint64 epoch = 0;
  const auto deadline = Clock::now() + 60s;
  while (!t.emulator.hasParsedAll() && Clock::now() < deadline) {
    const auto asked = Clock::now();
    epoch = t.emulator.snapshot(epoch).epoch;
    longest = std::max(longest, Clock::now() - asked);
    ++snapshots;
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(t.emulator.hasParsedAll());
  EXPECT_LT(longest, limit) << snapshots << " snapshots";
  if (!flushed) {
    EXPECT_TRUE(waitUntil([&] { return t.emulator.flush(); }, 10s));
  }
  EXPECT_EQ(t.emulator.lineText(49), QString(200, 'E'));
}

TEST(TerminalEmulator, GoesAtOnceWhileAFloodIsBeingParsed) {
  auto emulator = std::make_unique<TerminalEmulator>(200, 50);
  const QByteArray flood = QByteArray("seq 123456789 and some more text\r\n").repeated(60000);
  for (int i = 0; i < 4; ++i) emulator->add(flood);
  ASSERT_TRUE(waitUntil([&] { return emulator->lineCount() > 50; }, 10s));
  const auto started = std::chrono::steady_clock::now();
  emulator.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

}  // namespace
}  // namespace quorindal::test
