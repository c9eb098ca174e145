#include "ui/screens/session/terminal/terminal_search.h"

#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

void print(TerminalModel& terminal, const QString& line) { terminal.write(line + QStringLiteral("\r\n")); }

TEST(TerminalSearchTest, FindsTheNewestThreeLinesWithTheTrimmedQueryInAnyCase) {
  TerminalModel terminal(terminalWordSeparators(), 80, 5);
  for (const char* line : {"error one", "fine", "  ERROR two  ", "Error three", "x", "an error error error", "done"}) {
    print(terminal, line);
  }
  const QList<TerminalMatch> hits = searchTerminalText(terminal, "  ErRoR ");
  ASSERT_EQ(hits.size(), 3);
  const qint64 newest = terminal.firstLine() + terminal.lineCount() - 1;
  EXPECT_EQ(hits.at(0), (TerminalMatch{hits.at(0).line, 3, 8, "an error error error", 0}));
  EXPECT_LT(hits.at(0).line, newest);
  EXPECT_EQ(hits.at(1).text, "Error three");
  EXPECT_EQ(hits.at(2).text, "ERROR two");
  EXPECT_EQ(hits.at(2).startColumn, 2);
  EXPECT_EQ(hits.at(2).order, 2);
  EXPECT_TRUE(searchTerminalText(terminal, "   ").isEmpty());
}

TEST(TerminalSearchTest, LooksOnlyAtTheLast2000Lines) {
  TerminalModel terminal(terminalWordSeparators(), 80, 10);
  print(terminal, "needle");
  for (int i = 0; i < kTerminalSearchLines; ++i) print(terminal, QStringLiteral("hay %1").arg(i));
  EXPECT_TRUE(searchTerminalText(terminal, "needle").isEmpty());
  print(terminal, "needle again");
  EXPECT_EQ(searchTerminalText(terminal, "needle").size(), 1);
}

TEST(TerminalSearchTest, TheCacheAnswersAsTheTerminalDoesAndSeesNewOutput) {
  TerminalEmulator terminal(80, 5);
  // Past the scrollback's limit, so the cached lines start after the ones it let go.
  for (int i = 0; i < TerminalModel::kDefaultScrollbackLimit + 30; ++i)
    terminal.addText(QStringLiteral("line %1 error\r\n").arg(i));
  ASSERT_TRUE(test::waitUntil([&terminal] { return terminal.flush(); }));
  QCoreApplication::processEvents();
  TerminalTextCache cache;
  cache.warm(terminal);
  for (const char* query : {"error", "LINE 2", "line 10029", "nothing", "  "}) {
    EXPECT_EQ(cache.search(terminal, query), searchTerminalText(terminal, query)) << query;
  }
  EXPECT_EQ(cache.search(terminal, "line 10029").value(0).line, TerminalModel::kDefaultScrollbackLimit + 29);
  terminal.addText(QStringLiteral("fresh output\r\n"));
  ASSERT_TRUE(test::waitUntil([&terminal] { return terminal.flush(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(cache.search(terminal, "fresh").size(), 1) << "a change makes the cache read the terminal again";
  EXPECT_EQ(cache.search(terminal, "fresh"), searchTerminalText(terminal, "fresh"));
}

// Hits name absolute lines, so a jump still finds its text after the scrollback let lines go.
TEST(TerminalSearchTest, FindsLinesByTheirAbsoluteNumberOnceTheScrollbackIsFull) {
  TerminalModel terminal(terminalWordSeparators(), 80, 10);
  for (int i = 0; i < TerminalModel::kDefaultScrollbackLimit + 500; ++i)
    print(terminal, QStringLiteral("hay %1").arg(i));
  print(terminal, "needle");
  ASSERT_GT(terminal.droppedLineCount(), 0);
  const QList<TerminalMatch> hits = searchTerminalText(terminal, "needle");
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits.at(0).line, TerminalModel::kDefaultScrollbackLimit + 500);
  EXPECT_EQ(terminal.lineText(hits.at(0).line), "needle");
}

}  // namespace
}  // namespace quorindal
