// The SQL console over real PostgreSQL and MariaDB: the first text and header, Run and the
// dataRunQuery keys sending only the selection, the wording of rows and affected rows, an
// error that keeps the last result, the history menu's twenty newest entries, Stop ending a
// running statement on the server, and the split between the panes.
#include "ui/screens/data/sql_console.h"
#include "db/db_client_factory.h"
#include "db/db_session.h"
#include "l10n/app_localizations.h"
#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "support/test_db_server.h"
#include "ui/screens/data/admin_db_session.h"
#include "ui/screens/data/db_result_model.h"
#include "ui/screens/data/db_result_view.h"
#include "ui/screens/data/sql_console_controller.h"
#include "ui/screens/editor/qsci.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives the SQL console as a user would and compares what it shows with what the server did and
// the session recorded. Most tests open an admin session on one PostgreSQL server started for the
// whole suite, put a console on it, fill the editor, run, and read back the status line, the
// result grid and the history. The items table is shared as well, so a test must leave its two
// rows as they are. The split test needs neither server nor window and works on the controller
// alone.
class SqlConsoleTest : public EngineWindowTest<ShellWindow> {
 protected:
  static void SetUpTestSuite() {
    pg = new TestDbServer(TestDbServer::Kind::postgres, {});
    pg->sql("CREATE TABLE items (id int PRIMARY KEY, name text); INSERT INTO items VALUES (1, 'a'), (2, NULL)");
  }
  static void TearDownTestSuite() {
    delete pg;
    pg = nullptr;
  }

  SqlConsole* show(DbSession& session, std::optional<QString> database = std::nullopt) {
    return window->put(new SqlConsole(session, std::move(database)));
  }
  // Works for an empty editor as well: no run starts, so the wait ends at once. The last
  // processEvents lets the widgets catch up with the controller before a test reads them. A failed
  // ASSERT in here leaves only this helper; the calling test goes on.
  void runAndWait(SqlConsole* console) {
    console->run();
    ASSERT_TRUE(waitUntil([&] { return !console->controller().current().running; }, 30s));
    QCoreApplication::processEvents();
  }
  void write(SqlConsole* console, const QString& text) { console->editor().setText(text); }
  // Looks for the error first, then the status, then the hint, and takes the first that exists, so
  // an error wins over a status. Gives an empty text when none of them is there.
  QString status(SqlConsole* console) {
    for (const char* name : {"data-sql-error", "data-sql-status", "data-sql-hint"}) {
      if (auto* t = console->findChild<VoText*>(name)) return t->text();
    }
    return {};
  }

  static TestDbServer* pg;
};
TestDbServer* SqlConsoleTest::pg = nullptr;

TEST_F(SqlConsoleTest, OpensOnTheDatabaseQuotedForItsEngineOrEmptyWithTheEnginesName) {
  auto session = openAdminSession(*pg, DbEngine::postgres);
  SqlConsole* withDb = show(*session, QString("post\"gres"));
  EXPECT_EQ(withDb->editor().text(), "SELECT * FROM \"post\"\"gres\".");
  EXPECT_EQ(withDb->findChild<VoText*>("data-sql-label")->text(), "post\"gres");
  SqlConsole* without = show(*session);
  EXPECT_EQ(without->editor().text(), "");
  EXPECT_EQ(without->findChild<VoText*>("data-sql-label")->text(), "PostgreSQL");
  EXPECT_EQ(status(without), "Write a query, then Run. A selection runs only the selection.");

  runAndWait(without);  // an empty editor runs nothing
  EXPECT_TRUE(session->history().empty());
}

TEST_F(SqlConsoleTest, OnceShownTheKeyboardIsInTheEditorAfterItsFirstText) {
  auto session = openAdminSession(*pg, DbEngine::postgres);
  // A widget gets the keyboard focus only in the active window, so without this the wait below
  // could run out.
  window->activateWindow();
  SqlConsole* console = show(*session, QString("postgres"));
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &console->editor(); }, 2s))
      << "the keyboard is not in the console";
  QTest::keyClicks(&console->editor(), "items");
  EXPECT_EQ(console->editor().text(), "SELECT * FROM \"postgres\".items");
}

TEST_F(SqlConsoleTest, TheRunKeysSendOnlyTheSelectionAndBlanksRunTheWholeText) {
  auto session = openAdminSession(*pg, DbEngine::postgres);
  SqlConsole* console = show(*session);
  write(console, "SELECT 1 AS first;\nSELECT name FROM items ORDER BY id");
  console->editor().setSelection(1, 0, 1, 34);
  console->editor().setFocus();
  QTest::keyClick(&console->editor(), Qt::Key_Return, Qt::ControlModifier);
  // Not running is also true before the run has begun, so the history must have its entry as well.
  ASSERT_TRUE(waitUntil([&] { return !session->history().empty() && !console->controller().current().running; }, 30s));
  QCoreApplication::processEvents();
  EXPECT_EQ(session->history().front().sql, "SELECT name FROM items ORDER BY id");
  EXPECT_EQ(console->editor().text(), "SELECT 1 AS first;\nSELECT name FROM items ORDER BY id") << "no newline typed";
  EXPECT_TRUE(status(console).startsWith("2 rows · ")) << status(console).toStdString();
  auto* grid = console->findChild<DbResultView*>();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "NULL");
  // A text cell holding the word NULL would show the same, so the role is what tells a real NULL
  // apart.
  EXPECT_TRUE(grid->model()->index(1, 0).data(DbResultModel::kNullRole).toBool());

  write(console, "   SELECT 7   ");
  // A selection of blanks counts as none. The whole text is sent, trimmed to SELECT 7 as the
  // history shows.
  console->editor().setSelection(0, 0, 0, 2);  // blanks only
  runAndWait(console);
  EXPECT_EQ(session->history().front().sql, "SELECT 7");
}

TEST_F(SqlConsoleTest, ItsCellsShowAsTheGridsNumbersOnTheRightOneLineDatesInIsoForm) {
  auto session = openAdminSession(*pg, DbEngine::postgres);
  SqlConsole* console = show(*session);
  // The doubled backslash reaches PostgreSQL as \n inside an E string, which turns it into a real
  // line break. The NULL is cast to int so that its column has a number type and the cell can be
  // expected on the right.
  write(console,
        "SELECT 42 AS n, 1.5::float8 AS d, E'two\\nlines' AS t, "
        "timestamptz '2026-01-02 03:04:05.5+00' AS at, NULL::int AS none");
  runAndWait(console);
  QAbstractItemModel* model = console->findChild<DbResultView*>()->model();
  ASSERT_EQ(model->columnCount(), 5);
  struct Cell {
    int column;
    QString shown;
    Qt::Alignment side;
  };
  for (const Cell& c :
       {Cell{0, "42", Qt::AlignRight}, Cell{1, "1.5", Qt::AlignRight}, Cell{2, "two⏎lines", Qt::AlignLeft},
        Cell{3, "2026-01-02T03:04:05.500Z", Qt::AlignLeft}, Cell{4, "NULL", Qt::AlignRight}}) {
    SCOPED_TRACE(c.column);
    const QModelIndex cell = model->index(0, c.column);
    EXPECT_EQ(cell.data().toString(), c.shown);
    EXPECT_EQ(Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, c.side);
  }
}

TEST_F(SqlConsoleTest, DdlSaysNoRowAffectedAndAnErrorKeepsTheLastResult) {
  auto session = openAdminSession(*pg, DbEngine::postgres);
  SqlConsole* console = show(*session);
  auto* grid = console->findChild<DbResultView*>();

  write(console, "CREATE TABLE made_here (x int)");
  runAndWait(console);
  EXPECT_EQ(status(console), "no row affected");
  EXPECT_EQ(grid->emptyText(), "no row affected");

  write(console, "SELECT * FROM items WHERE id < 0");
  runAndWait(console);
  EXPECT_TRUE(status(console).startsWith("no row · ")) << status(console).toStdString();
  EXPECT_TRUE(status(console).endsWith(" ms"));
  EXPECT_EQ(grid->emptyText(), "No result");

  write(console, "SELECT id FROM items ORDER BY id");
  runAndWait(console);
  // 42601 is PostgreSQL's code for a syntax error. The two ids of the query before must still be
  // in the grid afterwards.
  write(console, "SELEC nonsense");
  runAndWait(console);
  EXPECT_TRUE(status(console).startsWith("42601")) << status(console).toStdString();
  ASSERT_NE(console->findChild<VoText*>("data-sql-error"), nullptr);
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->model()->rowCount(), 2) << "the last result stays under the error";

  // Setting name to itself counts both rows as affected yet leaves the data as the other tests
  // expect it.
  write(console, "UPDATE items SET name = name");
  runAndWait(console);
  EXPECT_EQ(status(console), "2 rows affected");
  EXPECT_EQ(console->findChild<VoText*>("data-sql-error"), nullptr);
}

TEST_F(SqlConsoleTest, TheHistoryMenuListsTheTwentyNewestWithFailuresMarked) {
  auto session = openAdminSession(*pg, DbEngine::postgres);
  SqlConsole* console = show(*session);
  EXPECT_FALSE(console->findChild<QWidget*>("data-sql-history")->isEnabled());
  for (int i = 0; i < 25; ++i) {
    // The line breaks, tabs and extra blanks are there to be folded: the menu's label has single
    // blanks, while the stored statement keeps them.
    write(console, i == 24 ? QString("SELECT\n   broken(") : QString("SELECT %1\n\tAS  n").arg(i));
    runAndWait(console);
  }
  EXPECT_TRUE(console->findChild<QWidget*>("data-sql-history")->isEnabled());
  // Newest first, so entry k is run 24 - k: entry 0 is the broken one, entry 1 is SELECT 23, entry
  // 19 is SELECT 5. Runs 0 to 4 fall off the end.
  const auto entries = console->controller().history(AppLocalizations::of(console), 20);
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_TRUE(entries[0].failed);
  EXPECT_EQ(entries[0].label, "SELECT broken(");
  EXPECT_TRUE(entries[0].detail.startsWith("42601")) << entries[0].detail.toStdString();
  EXPECT_EQ(entries[1].label, "SELECT 23 AS n");
  EXPECT_TRUE(entries[1].detail.startsWith("1 row · ")) << entries[1].detail.toStdString();
  EXPECT_EQ(entries[19].label, "SELECT 5 AS n");

  // Picking an entry puts its statement in the editor, as one undoable edit.
  write(console, "SELECT 'typed'");
  console->openHistory(console->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::processEvents();
  ASSERT_NE(window->route(), nullptr);
  window->route()->pop(std::any(1));  // the second row
  ASSERT_TRUE(waitUntil([&] { return console->editor().text() != "SELECT 'typed'"; }));
  EXPECT_EQ(console->editor().text(), "SELECT 23\n\tAS  n");
  console->editor().undo();
  EXPECT_EQ(console->editor().text(), "SELECT 'typed'");
}

TEST_F(SqlConsoleTest, StopEndsARunningStatementOnTheServer) {
  // Declared before the cases, so the sessions in them are destroyed before this server.
  TestDbServer maria(TestDbServer::Kind::mariadb, {});
  struct Case {
    const char* name;
    std::unique_ptr<DbSession> session;
    QString statement;
    QString failure;  // MariaDB's SLEEP ends early with its row instead of failing
  };
  std::vector<Case> cases;
  // 57014 is PostgreSQL's code for a cancelled query.
  cases.push_back({"postgres", openAdminSession(*pg, DbEngine::postgres), "SELECT pg_sleep(60)", "57014"});
  cases.push_back({"mariadb", openAdminSession(maria, DbEngine::mariadb), "SELECT SLEEP(60)", ""});
  for (Case& c : cases) {
    SqlConsole* console = show(*c.session);
    write(console, c.statement);
    console->run();
    QCoreApplication::processEvents();
    auto* stop = console->findChild<VoButton*>("data-sql-stop");
    ASSERT_TRUE(stop->isVisible()) << c.name;
    // A condition that is never true makes this a plain pause. Without it, Stop could be clicked
    // before the statement has got there.
    waitUntil([] { return false; }, 300ms);  // the statement is on the server
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !console->controller().current().running; }, 20s)) << c.name;
    // Both statements sleep for 60 s, so an end within 10 s cannot be the sleep running out.
    EXPECT_LT(timer.elapsed(), 10000) << c.name;
    EXPECT_TRUE(status(console).startsWith(c.failure)) << c.name << ": " << status(console).toStdString();
    write(console, "SELECT 1");
    runAndWait(console);
    EXPECT_TRUE(status(console).startsWith("1 row")) << c.name << ": the connection still serves";
    delete console;
  }
}

TEST(SqlConsoleSplit, TheEditorPaneKeepsItsLimitsWhateverTheDrag) {
  // Never opened: the controller only needs a session to refer to, and no statement is run.
  DbSession session(
      std::make_shared<const DbConnectionItem>("c", Timestamp::fromDateTime(QDateTime::currentDateTimeUtc())),
      DbSessionDeps{});
  SqlConsoleController console(session, std::nullopt);
  EXPECT_EQ(console.editorHeight(1000), 380);
  console.drag(-5000, 1000);
  // The share starts at 0.38. A drag of -5000 over a height of 1000 would take it far below zero,
  // so it stops at 0.15.
  EXPECT_DOUBLE_EQ(console.current().editorFraction, 0.15);
  EXPECT_EQ(console.editorHeight(1000), 150);
  // 0.15 of 400 is 60, raised to the minimum.
  EXPECT_EQ(console.editorHeight(400), 90) << "never below 90";
  console.drag(5000, 1000);
  EXPECT_DOUBLE_EQ(console.current().editorFraction, 0.85);
  EXPECT_EQ(console.editorHeight(1000), 850);
  // 0.85 of 500 is 425, but 500 - 120 leaves only 380.
  EXPECT_EQ(console.editorHeight(500), 380) << "120 stay below the editor";
  // Keeping 120 below would leave the editor 30, so its own minimum wins.
  EXPECT_EQ(console.editorHeight(150), 90) << "too low for both: the editor keeps its 90";
}

}  // namespace
}  // namespace quorindal::test
