// Real programs' output, recorded read by read on a pseudo-terminal (recorded/record.py), through
// the live path: the emulator's batcher and thread, its snapshots into the view's cache, the
// view's frames. After every frame the rows the view painted must be the model's rows.
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"
#include "support/run_task.h"
#include "ui/screens/session/terminal/terminal_pane_controller.h"
#include "ui/screens/session/terminal/terminal_view.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace quorindal::test {
namespace {

QList<QByteArray> recordedReads(const char* name) {
  QFile file(QStringLiteral(QUORINDAL_SOURCE_DIR "/tests/ui/screens/session/recorded/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no recording " << name;
  QList<QByteArray> reads;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) reads.append(QByteArray::fromBase64(line));
  }
  return reads;
}

QStringList modelRows(const TerminalEmulator& terminal) {
  return terminal.read([](const TerminalModel& model) {
    QStringList rows;
    for (int r = 0; r < model.rows(); ++r) rows.append(model.lineText(model.screenTop() + r));
    return rows;
  });
}

struct Recording {
  const char* file;
  int columns;
  int rows;
};

class TerminalViewRecordedTest : public ::testing::TestWithParam<Recording> {};

TEST_P(TerminalViewRecordedTest, EveryFramePaintsTheModelsRows) {
  const Recording& recording = GetParam();
  const QList<QByteArray> reads = recordedReads(recording.file);
  ASSERT_FALSE(reads.isEmpty());
  // As delivered, then each read cut once more inside (a sequence split between two reads).
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "reads cut again" : "reads as recorded");
    TerminalEmulator terminal(recording.columns, recording.rows);
    TerminalPaneController controller(terminal);
    // Never shown: frames come only when taken here, at the size of the recording.
    TerminalView view(controller);
    QRandomGenerator random(7);
    QList<QByteArray> pieces;
    for (const QByteArray& read : reads) {
      const qsizetype at = cut && read.size() > 1 ? random.bounded(1, int(read.size())) : read.size();
      pieces << read.left(at);
      if (at < read.size()) pieces << read.mid(at);
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      terminal.add(pieces[i]);
      // A frame taken while the emulator's thread may be halfway through: what it damaged
      // must still reach the view by the next frame.
      if (random.bounded(3) == 0) view.takeFrameNow();
      ASSERT_TRUE(waitUntil([&] { return terminal.flush(); }));
      view.takeFrameNow();
      const QStringList painted = view.paintedRows();
      const QStringList model = modelRows(terminal);
      ASSERT_EQ(painted.size(), model.size()) << "piece " << i;
      for (qsizetype r = 0; r < model.size(); ++r) {
        ASSERT_EQ(painted[r].toStdString(), model[r].toStdString())
            << "piece " << i << " of " << pieces.size() << ", row " << r;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalViewRecordedTest,
                         ::testing::Values(Recording{"vim-80x24.chunks", 80, 24},
                                           Recording{"less-80x24.chunks", 80, 24},
                                           Recording{"htop-80x24.chunks", 80, 24},
                                           Recording{"tmux-copy-mode-80x24.chunks", 80, 24}));

}  // namespace
}  // namespace quorindal::test
