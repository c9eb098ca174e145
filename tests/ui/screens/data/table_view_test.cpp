// The Data tab over real servers: pages of 100 rows, sorting and filtering with the server's own
// error, edits that reach exactly one row (checked with psql and mariadb), a row deleted
// elsewhere, a key over two columns, a table without a key, the new-row dialog and the copy
// that the clipboard forgets 30 s later.
#include "ui/screens/data/table_view.h"

#include "db/db_client_factory.h"
#include "db/db_exception.h"
#include "db/db_manager.h"
#include "support/run_task.h"
#include "support/test_db_server.h"
#include "ui/screens/data/db_grid.h"
#include "ui/screens/data/new_row_dialog.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Shows tables of real servers in the Data tab and checks what reaches them through the server's
// own client. Most tests open a session through the DbManager, put a TableView on one table, wait
// for its first page, then act on the widgets or straight on the controller; a reload must be
// waited out with settle before the page is read. Each test that changes rows has its own table,
// so the rows another test counts stay put. The tunnel opener given to the manager fails when
// awaited, so these connections must be direct.
QCoro::Task<std::shared_ptr<LocalTunnel>> noTunnel(QString, QString, int) {
  throw DbException(QStringLiteral("network"));
  co_return std::shared_ptr<LocalTunnel>();
}

class TableViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pg = new TestDbServer(TestDbServer::Kind::postgres, {});
    // nums fills exactly two pages, with a NULL note on the odd ids since the CASE has no ELSE.
    // Both rows of pairs share a = 1, so only the two key columns together name one row. loose has
    // no primary key.
    pg->sql(
        "CREATE TABLE nums (id int PRIMARY KEY, label text, note text); "
        "INSERT INTO nums SELECT g, 'n' || g, CASE WHEN g % 2 = 0 THEN 'even' END FROM generate_series(1, 200) g; "
        "CREATE TABLE words (id int PRIMARY KEY, label text); "
        "INSERT INTO words SELECT g, 'n' || g FROM generate_series(1, 5) g; "
        "CREATE TABLE pairs (a int, b int, v text, PRIMARY KEY (a, b)); "
        "INSERT INTO pairs VALUES (1, 1, 'x'), (1, 2, 'y'); "
        "CREATE TABLE loose (n int, v text); INSERT INTO loose VALUES (1, 'a')");
  }
  static void TearDownTestSuite() {
    delete pg;
    pg = nullptr;
  }

  // The connection id is made from the engine's number. Checks here use EXPECT because ASSERT
  // cannot be used in a function that returns a value, so after a failed open the test goes on
  // with the session as it is.
  DbSession* open(const TestDbServer& server, DbEngine engine) {
    DbConnectionItem::Fields f;
    f.label = "test";
    f.engine = engine;
    f.host = server.host();
    f.port = server.port();
    f.username = server.adminUser();
    f.password = server.adminPassword();
    auto record = std::make_shared<const DbConnectionItem>("conn-" + QString::number(int(engine)), Timestamp::now(), f);
    DbSession* session = manager.sessionFor(record);
    runTask(session->open(), 60s);
    EXPECT_EQ(session->state(), DbSessionState::ready) << session->error().value_or("").toStdString();
    return session;
  }

  TableView* show(DbSession& session, const QString& database, const QString& table) {
    auto* view = window.put(new TableView(session, {database, table}));
    EXPECT_TRUE(waitUntil([&] { return !view->controller().state().loading; }, 30s));
    return view;
  }

  static QString range(TableView* view) { return view->findChild<VoText*>("data-range")->text(); }
  static bool enabled(TableView* view, const char* name) { return view->findChild<VoIconButton*>(name)->isEnabled(); }
  // Only waits for loading to end. Call it after something that starts a load; a page that is
  // already loaded passes at once.
  static bool settle(TableView* view) {
    return waitUntil([&] { return !view->controller().state().loading; }, 30s);
  }

  ShellState state;
  // Built from state's container, so state has to be declared first. Members are destroyed in
  // reverse, so the manager goes before the window.
  ShellWindow window{*state.container, {1200, 800}};
  DbManager manager{
      DbSessionDeps{.clients = dbClientFactory(Clock::system()), .tunnels = noTunnel, .caBundlePath = {}}};
  static TestDbServer* pg;
};
TestDbServer* TableViewTest::pg = nullptr;

TEST_F(TableViewTest, PagesAHundredRowsAtATimeSortsAndShowsTheServersErrorForABadFilter) {
  TableView* view = show(*open(*pg, DbEngine::postgres), "postgres", "nums");
  TableViewController& c = view->controller();
  EXPECT_EQ(range(view), "1 to 100");
  EXPECT_FALSE(enabled(view, "data-prev"));
  EXPECT_TRUE(enabled(view, "data-next"));

  c.next();
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(range(view), "101 to 200");
  EXPECT_TRUE(enabled(view, "data-next"));  // a full page: the next one may hold rows
  // The 200 rows end with a full second page, so a third is asked for and comes back empty, which
  // the range shows as 0.
  c.next();
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(range(view), "0");
  EXPECT_FALSE(enabled(view, "data-next"));
  // Two steps without a wait between them: from offset 200 both must count to reach 0.
  c.previous();
  c.previous();
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(c.state().offset, 0);
  EXPECT_FALSE(enabled(view, "data-prev"));

  // A header click sorts; the same header again flips the direction, back on the first page.
  c.next();
  ASSERT_TRUE(settle(view));
  DbGrid* grid = view->grid();
  // The signal is emitted by hand in place of a real click. The first one sorts id upwards and the
  // second downwards, so 200 comes first. Starting from the second page is what makes the return
  // to offset 0 visible.
  Q_EMIT grid->horizontalHeader()->sectionClicked(0);
  ASSERT_TRUE(settle(view));
  Q_EMIT grid->horizontalHeader()->sectionClicked(0);
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(c.state().offset, 0);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "200");
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "id ↓");

  auto* where = view->findChild<VoTextField*>("data-where");
  where->setText("   ");
  QTest::keyClick(where->editor(), Qt::Key_Return);
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(c.state().where, "");
  where->setText("id > 195 ");
  QTest::keyClick(where->editor(), Qt::Key_Return);
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(range(view), "1 to 5");
  where->setText("nosuch > 1");
  QTest::keyClick(where->editor(), Qt::Key_Return);
  ASSERT_TRUE(settle(view));
  auto* error = view->findChild<VoText*>("data-error");
  EXPECT_TRUE(error->isVisible());
  // 42703 is PostgreSQL's code for an unknown column. The error takes the grid's place, so no rows
  // of the earlier filter stand beside it.
  EXPECT_TRUE(error->text().startsWith("42703: ")) << error->text().toStdString();
  EXPECT_TRUE(error->text().contains("nosuch"));
  EXPECT_FALSE(grid->isVisible());
}

TEST_F(TableViewTest, EditsChangeExactlyOneRowAndARowDeletedElsewhereIsReportedAndReloaded) {
  TableView* view = show(*open(*pg, DbEngine::postgres), "postgres", "words");
  view->controller().sort("id");  // an update moves a row in the server's own order
  ASSERT_TRUE(settle(view));
  DbGrid* grid = view->grid();
  // Row 0 is id 1: a typed value, committed with Enter.
  grid->startEdit(0, 1);
  ASSERT_NE(grid->cellEditor(), nullptr);
  EXPECT_EQ(grid->cellEditor()->text(), "n1");
  grid->cellEditor()->setText("changed");
  QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return window.toast() == "Cell saved"; }, 30s));
  EXPECT_EQ(pg->sql("SELECT label FROM words WHERE id = 1"), "changed");
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "changed");  // patched, not reloaded
  // Shift+Delete stores NULL.
  grid->startEdit(1, 1);
  ASSERT_NE(grid->cellEditor(), nullptr);
  QTest::keyClick(grid->cellEditor(), Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return pg->sql("SELECT label IS NULL FROM words WHERE id = 2") == "t"; }, 30s));
  ASSERT_TRUE(waitUntil([&] { return grid->model()->index(1, 1).data().toString() == "NULL"; }));

  // Row 2 (id 3) goes elsewhere: the edit changes nothing, says so, and the page reloads.
  pg->sql("DELETE FROM words WHERE id = 3");
  // The page still shows id 3 in row 2, since the delete went past the view. The update then has
  // no row left to match.
  const TableOutcome outcome = runTask(view->controller().edit(2, "label", QString("late")), 30s);
  EXPECT_EQ(outcome.kind, TableOutcome::Kind::noRowChanged);
  EXPECT_EQ(outcomeText(ShellWindow::english(), outcome),
            "No row changed: it was changed or deleted elsewhere. The page is reloaded.");
  ASSERT_TRUE(waitUntil([&] { return grid->model()->index(2, 0).data().toString() == "4"; }, 30s));
  // No other row may have taken the value, as would happen if the edit went by position.
  EXPECT_EQ(pg->sql("SELECT count(*) FROM words WHERE label = 'late'"), "0");
}

TEST_F(TableViewTest, ARowOfAKeyOverTwoColumnsIsAddressedByBoth) {
  TableView* view = show(*open(*pg, DbEngine::postgres), "postgres", "pairs");
  EXPECT_EQ(view->controller().keyColumns(), QStringList({"a", "b"}));
  // Row 1 is (1, 2). A condition on a alone would match both rows and change x too, which the
  // query below would show.
  const TableOutcome edited = runTask(view->controller().edit(1, "v", QString("z")), 30s);
  EXPECT_EQ(edited.kind, TableOutcome::Kind::cellSaved);
  EXPECT_EQ(pg->sql("SELECT a, b, v FROM pairs ORDER BY a, b"), "1\t1\tx\n1\t2\tz");
  ASSERT_TRUE(settle(view));
  const TableOutcome deleted = runTask(view->controller().deleteRow(0), 30s);
  EXPECT_EQ(deleted.kind, TableOutcome::Kind::rowDeleted);
  EXPECT_EQ(pg->sql("SELECT a, b, v FROM pairs ORDER BY a, b"), "1\t2\tz");
}

TEST_F(TableViewTest, ATableWithoutAKeyIsReadOnly) {
  TableView* view = show(*open(*pg, DbEngine::postgres), "postgres", "loose");
  EXPECT_TRUE(view->controller().readOnly());
  EXPECT_TRUE(view->findChild<VoBanner*>("data-read-only")->isVisible());
  EXPECT_FALSE(enabled(view, "data-add-row"));
  EXPECT_FALSE(enabled(view, "data-delete-row"));
  EXPECT_EQ(view->findChild<VoIconButton*>("data-add-row")->toolTip(), "No primary key: read only");
  DbGrid* grid = view->grid();
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
  EXPECT_EQ(grid->cellEditor(), nullptr);
  // The controller refuses as well, so the rule does not rest on the grid alone.
  EXPECT_EQ(runTask(view->controller().edit(0, "v", QString("b"))).kind, TableOutcome::Kind::readOnly);
  EXPECT_EQ(pg->sql("SELECT v FROM loose"), "a");
}

TEST_F(TableViewTest, ACopiedRowLeavesTheClipboardThirtySecondsLater) {
  TableView* view = show(*open(*pg, DbEngine::postgres), "postgres", "nums");
  view->copyRow(0);  // id 1: an odd id, its note is NULL
  // Cells are joined with tabs and a NULL becomes an empty cell, hence the tab at the end.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\tn1\t");
  EXPECT_EQ(window.toast(), "Copied, cleared in 30 s");
  // The test moves its own clock forward, so the 30 s pass without waiting: the text is still
  // there at 29 and gone at 30.
  state.vaults.clock.advance(29s);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\tn1\t");
  state.vaults.clock.advance(1s);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST(NewRowValues, SendNullOnlyForAnEmptyNullableColumnWithoutDefaultOrAutoIncrement) {
  const std::vector<DbColumnInfo> columns = {
      {.name = "id", .type = "int", .nullable = false, .key = "PRI", .extra = "auto_increment"},
      {.name = "name", .type = "varchar(20)", .nullable = false},
      {.name = "note", .type = "varchar(20)", .nullable = true},
      {.name = "qty", .type = "int", .nullable = true, .defaultValue = QString("5")},
      {.name = "spaced", .type = "text", .nullable = true},
  };
  struct Case {
    std::map<QString, QString> typed;
    std::vector<DbColumnValue> sent;
  };
  // With nothing typed, id and qty are left to the server's auto increment and default, and name
  // is left out because it cannot take NULL. In the second case a single blank in spaced counts as
  // a value and is sent as it is, and the typed 7 goes out in place of the default.
  const Case cases[] = {
      {{}, {{"note", std::nullopt}, {"spaced", std::nullopt}}},
      {{{"name", "bolt"}, {"spaced", " "}, {"qty", "7"}},
       {{"name", "bolt"}, {"note", std::nullopt}, {"qty", "7"}, {"spaced", " "}}},
  };
  for (const Case& c : cases) EXPECT_EQ(newRowValues(columns, c.typed), c.sent);
}

// Reuses the helpers above with a server of its own. Its static set-up and tear-down hide the
// base's, so no PostgreSQL server is started for this suite and pg must not be used here.
class MariaDbTableViewTest : public TableViewTest {
 protected:
  static void SetUpTestSuite() {
    maria = new TestDbServer(TestDbServer::Kind::mariadb, {});
    maria->sql(
        "CREATE DATABASE shop; CREATE TABLE shop.things (id int AUTO_INCREMENT PRIMARY KEY, name varchar(20) NOT "
        "NULL, note varchar(20) NULL, qty int NULL DEFAULT 5)");
  }
  static void TearDownTestSuite() {
    delete maria;
    maria = nullptr;
  }
  static TestDbServer* maria;
};
TestDbServer* MariaDbTableViewTest::maria = nullptr;

// MySQL's dialect is tested on MariaDB: Debian 12 has no MySQL server.
TEST_F(MariaDbTableViewTest, TheNewRowDialogLeavesAutoIncrementOutAndSendsNullForAnEmptyNullableColumn) {
  TableView* view = show(*open(*maria, DbEngine::mariadb), "shop", "things");
  EXPECT_EQ(range(view), "0");
  // A QCoro task starts running at once and is suspended while the dialog is open. Keep the task:
  // runTask below finishes it after Save, and only then is the row looked for.
  QCoro::Task<void> adding = view->addRow();
  NewRowDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<NewRowDialog*>()) != nullptr; }));
  ASSERT_NE(qobject_cast<QLineEdit*>(dialog->field("id")->editor()), nullptr);
  EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog->field("id")->editor())->isReadOnly());
  dialog->field("name")->setText("bolt");
  dialog->findChild<VoButton*>("data-new-row-save")->activate();
  runTask(std::move(adding), 30s);
  EXPECT_EQ(window.toast(), "Row added");
  // The 1 for id and the 5 for qty come from the server's auto increment and default; the third
  // value is 1 because note is NULL.
  EXPECT_EQ(maria->sql("SELECT id, name, note IS NULL, qty FROM shop.things"), "1\tbolt\t1\t5");
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(range(view), "1 to 1");
  // Values from MariaDB come as text: they align left, numbers included.
  EXPECT_EQ(view->grid()->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, Qt::AlignLeft);
}

}  // namespace
}  // namespace quorindal::test
