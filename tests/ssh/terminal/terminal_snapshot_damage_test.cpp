// A view keeps what it painted by absolute line number and repaints only the rows a snapshot
// lists as damaged. After any move of the screen's rows, such a cache must hold each line's
// text as the model has it.
#include "ssh/terminal/terminal_model.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

constexpr int kColumns = 20;
constexpr int kRows = 6;

QString textOf(const TerminalRowRuns& row) {
  QString text(kColumns, QLatin1Char(' '));
  for (const TerminalRun& run : row.runs) text.replace(run.column, run.text.size(), run.text);
  qsizetype keep = text.size();
  while (keep > 0 && text.at(keep - 1) == QLatin1Char(' ')) --keep;
  return text.left(keep);
}

// What a view that paints from snapshots shows: the text of every line it was given.
struct LineCache {
  QHash<qint64, QString> lines;
  quint64 epoch = 0;
  qsizetype lastDamaged = 0;

  void take(TerminalModel& model) {
    const TerminalSnapshot shot = model.snapshot(epoch);
    epoch = shot.epoch;
    if (shot.full) lines.clear();
    for (const TerminalRowRuns& row : shot.damaged) lines.insert(row.line, textOf(row));
    lastDamaged = shot.damaged.size();
  }
};

struct Move {
  const char* name;
  bool alternate;
  const char* bytes;  // applied twice, the cache checked after each
  int damaged;        // rows a snapshot lists after one move; -1: not checked
};

class TerminalSnapshotDamageTest : public ::testing::TestWithParam<Move> {};

TEST_P(TerminalSnapshotDamageTest, ALineNumberCacheFedBySnapshotsHoldsTheModelsTextAfterEachMove) {
  const Move& move = GetParam();
  TerminalModel model(terminalWordSeparators(), kColumns, kRows);
  // A scrollback on the primary screen, then every row of the screen in use different.
  for (int i = 1; i <= 10; ++i) model.write(QStringLiteral("older %1\r\n").arg(i));
  if (move.alternate) model.write(QByteArrayView("\x1b[?1049h"));
  for (int r = 0; r < kRows; ++r) model.write(QStringLiteral("\x1b[%1;1Hrow %2 text").arg(r + 1).arg(r + 1));
  LineCache cache;
  cache.take(model);
  for (int step = 1; step <= 2; ++step) {
    model.write(QByteArrayView(move.bytes));
    cache.take(model);
    if (step == 1 && move.damaged >= 0) {
      EXPECT_EQ(cache.lastDamaged, move.damaged) << "rows listed";
    }
    const qint64 top = model.screenTop();
    for (int r = 0; r < kRows; ++r) {
      const auto held = cache.lines.constFind(top + r);
      // A line the view never got is read from the model when it comes into sight.
      if (held == cache.lines.cend()) continue;
      EXPECT_EQ(held->toStdString(), model.lineText(top + r).toStdString()) << "step " << step << ", row " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TerminalSnapshotDamageTest,
    ::testing::Values(
        // The primary screen's scroll up into the scrollback: numbers follow the text, so
        // only the new rows are listed.
        Move{"line feed on the bottom row", false, "\x1b[6;1H\n", 1}, Move{"scroll up by two", false, "\x1b[2S", 2},
        Move{"line feed with a coloured blank", false, "\x1b[44m\x1b[6;1H\n\x1b[m", -1},
        // Everything else puts other text under the same numbers.
        Move{"reverse index at the top", false, "\x1b[H\x1bM", -1}, Move{"scroll down", false, "\x1b[2T", -1},
        Move{"insert a line at row 0", false, "\x1b[H\x1b[L", -1},
        Move{"delete a line at row 0", false, "\x1b[H\x1b[M", -1},
        Move{"region from the top, the bottom row outside", false, "\x1b[1;5r\x1b[5;1H\n\x1b[r", -1},
        Move{"alternate: line feed on the bottom row", true, "\x1b[6;1H\n", -1},
        Move{"alternate: line feed with a coloured blank", true, "\x1b[44m\x1b[6;1H\n\x1b[m", -1},
        Move{"alternate: scroll up by two", true, "\x1b[2S", -1},
        Move{"alternate: reverse index at the top", true, "\x1b[H\x1bM", -1},
        Move{"alternate: scroll down", true, "\x1b[T", -1},
        Move{"alternate: a line back in copy mode", true, "\x1b[H\x1b[1Lrow back", -1},
        Move{"alternate: delete a line at row 0", true, "\x1b[H\x1b[1M\x1b[6;1Hrow next", -1},
        Move{"alternate: region in the middle", true, "\x1b[2;5r\x1b[5;1H\n\x1b[r", -1}),
    [](const ::testing::TestParamInfo<Move>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace quorindal
