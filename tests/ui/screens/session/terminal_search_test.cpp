#include "ui/screens/session/terminal_search.h"

#include "ssh/terminal/terminal_model.h"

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
  const int newest = terminal.lineCount() - 1;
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
  TerminalModel terminal(terminalWordSeparators(), 80, 5);
  for (int i = 0; i < 30; ++i) print(terminal, QStringLiteral("line %1 error").arg(i));
  TerminalTextCache cache;
  cache.warm(terminal);
  for (const char* query : {"error", "LINE 2", "line 29", "nothing", "  "}) {
    EXPECT_EQ(cache.search(terminal, query), searchTerminalText(terminal, query)) << query;
  }
  print(terminal, "fresh output");
  ASSERT_EQ(cache.search(terminal, "fresh").size(), 1) << "a change makes the cache read the terminal again";
  EXPECT_EQ(cache.search(terminal, "fresh"), searchTerminalText(terminal, "fresh"));
}

}  // namespace
}  // namespace quorindal
