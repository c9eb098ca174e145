// The data grid on results built in memory: measured widths, the last column filling the view,
// the shown text of NULLs, line breaks and numbers, and when an edit reaches its owner.
#include "ui/screens/data/db_grid.h"

#include "support/run_task.h"
#include "ui/shell/shell_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using Cell = std::optional<QByteArray>;

// Checks the grid, its model and its column widths on results built by hand, so no database is
// involved. resultOf() wraps the rows as a DbResult and treats the columns as text unless kinds
// are given; an empty optional is a NULL, which is not the same as an empty text. The first tests
// call the width function and the model directly. The DbGridTest fixture puts a real grid into a
// window and records its callbacks in edits, selections and menus, so a test can compare the
// user's input with what reached the owner.
DbResult resultOf(QStringList columns, std::vector<DbOwnedCells::Row> rows, QList<DbValueKind> kinds = {}) {
  DbResult result;
  result.columns = columns;
  result.kinds = kinds.isEmpty() ? QList<DbValueKind>(columns.size(), DbValueKind::text) : kinds;
  result.cells = std::make_shared<DbOwnedCells>(std::move(rows));
  return result;
}

TEST(DbGridWidths, CountCharactersOfTheNameAndTheFirstSixtyValues) {
  std::vector<DbOwnedCells::Row> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({QByteArray("abcdef"), std::nullopt, QByteArray("x")});
  rows.push_back({QByteArray(200, 'z'), QByteArray(200, 'z'), QByteArray(200, 'z')});  // the 61st: never measured
  // Row 3 is among the first sixty, so its 100 characters count. The 200 characters of the 61st
  // row must not, or columns 0 and 1 would reach the cap too.
  rows[3][2] = QByteArray(100, 'y');
  const DbResult result = resultOf({"ab", "a_long_column", "c"}, rows);
  struct Case {
    int column;
    double width;
  };
  for (const Case c : {Case{0, 72},             // 6 × 7.4 + 20 = 64.4, raised to 72
                       Case{1, 15 * 7.4 + 20},  // the name + 2 beats NULL's 4
                       Case{2, 340}}) {         // 100 characters: capped
    EXPECT_DOUBLE_EQ(dbGridColumnWidth(result, c.column), c.width) << c.column;
  }
  // Fewer than sixty rows are measured as they are: the nine digits beat NULL's 4 and the name's 1
  // + 2, which gives 86.6.
  EXPECT_DOUBLE_EQ(dbGridColumnWidth(resultOf({"n"}, {{std::nullopt}, {QByteArray("123456789")}}), 0), 9 * 7.4 + 20);
}

TEST(DbGridCells, ShowNullLineBreaksDatesAndAlignNumbersRight) {
  const DbResult result = resultOf({"t", "n", "d"},
                                   {{QByteArray("a\nb\r\nc"), QByteArray("42"), QByteArray("2024-03-01 10:20:30.5+00")},
                                    {std::nullopt, std::nullopt, std::nullopt}},
                                   {DbValueKind::text, DbValueKind::integer, DbValueKind::dateTimeWithZone});
  DbGridModel model;
  model.setResult(result);
  // A carriage return with its line feed becomes one mark, not two.
  EXPECT_EQ(model.index(0, 0).data().toString(), "a⏎b⏎c");
  EXPECT_EQ(model.index(1, 0).data().toString(), "NULL");
  // The italic font tells a NULL from a cell that really contains the text "NULL".
  EXPECT_TRUE(model.index(1, 0).data(Qt::FontRole).value<QFont>().italic());
  EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, Qt::AlignLeft);
  // The grid shows the ISO form with three decimals and Z for the zero offset, so .5 becomes .500.
  // The plain form below has a blank in place of the T and names no zone.
  EXPECT_EQ(model.index(0, 2).data().toString(), "2024-03-01T10:20:30.500Z");
  EXPECT_EQ(dbCellPlain(result, 0, 2), "2024-03-01 10:20:30.500");
  EXPECT_EQ(dbCellPlain(result, 1, 2), std::nullopt);
}

class DbGridTest : public ::testing::Test {
 protected:
  // Only the editable flag differs between tests; selecting and the row menu are wired up either
  // way. Row 0 has a NULL name and row 1 has "bo", which gives the edit cases both kinds of
  // starting value.
  DbGrid* grid(bool editable) {
    auto* g = window.put(new DbGrid);
    g->setResult(resultOf({"id", "name"}, {{QByteArray("1"), std::nullopt}, {QByteArray("2"), QByteArray("bo")}}));
    g->setOptions({.editable = editable,
                   .onEdit = [this](int row, QString column, std::optional<QString> value) -> QCoro::Task<void> {
                     // Records the edit without suspending, so it is in the list by the time the
                     // key press returns and a test can check it without waiting.
                     edits.push_back({row, column, value});
                     co_return;
                   },
                   .onSelect = [this](std::optional<int> row) { selections.push_back(row); },
                   .onRowMenu = [this](int row, QPoint) { menus.push_back(row); }});
    return g;
  }
  // visualRect() is in the viewport's coordinates, which is why the mouse events are sent to the
  // viewport and not to the grid.
  QPoint cellCentre(DbGrid* g, int row, int column) { return g->visualRect(g->model()->index(row, column)).center(); }

  struct Edit {
    int row;
    QString column;
    std::optional<QString> value;
    bool operator==(const Edit&) const = default;
  };
  // Declared before the window, which is built from its container and is destroyed before it.
  ShellState state;
  ShellWindow window{*state.container, {900, 500}};
  std::vector<Edit> edits;
  std::vector<std::optional<int>> selections;
  std::vector<int> menus;
};

TEST_F(DbGridTest, TheLastColumnFillsAWiderView) {
  DbGrid* g = grid(false);
  // Both columns measure the minimum of 72, so in a window 900 wide the second takes nearly all
  // the rest.
  const double measured = g->measuredWidths()[1];
  EXPECT_GT(g->horizontalHeader()->sectionSize(1), measured + 300);
  EXPECT_EQ(g->horizontalHeader()->sectionSize(0) + g->horizontalHeader()->sectionSize(1), g->viewport()->width());
}

TEST_F(DbGridTest, OnlyACommittedValueThatDiffersReachesTheOwner) {
  DbGrid* g = grid(true);
  struct Case {
    int row, column;
    std::function<void(QLineEdit*)> act;
    std::vector<Edit> expected;
  };
  // Return commits the text, Shift+Delete commits NULL and Escape drops the edit. A commit is
  // reported only if it differs from the stored value, and an empty text on a NULL cell does
  // differ.
  const Case cases[] = {
      {1, 1, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, {}},                          // unchanged
      {0, 1, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Delete, Qt::ShiftModifier); }, {}},       // NULL on NULL
      {0, 1, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, {{0, "name", QString("")}}},  // "" on NULL
      {1,
       1,
       [](QLineEdit* e) {
         e->setText("typed");
         QTest::keyClick(e, Qt::Key_Escape);
       },
       {}},
      {1, 1, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Delete, Qt::ShiftModifier); }, {{1, "name", std::nullopt}}},
      {1,
       0,
       [](QLineEdit* e) {
         e->setText("3");
         QTest::keyClick(e, Qt::Key_Return);
       },
       {{1, "id", QString("3")}}},
  };
  for (const Case& c : cases) {
    edits.clear();
    g->startEdit(c.row, c.column);
    ASSERT_NE(g->cellEditor(), nullptr);
    c.act(g->cellEditor());
    // Each way of ending an edit must close the editor, including those that report nothing.
    EXPECT_EQ(g->cellEditor(), nullptr);
    EXPECT_EQ(edits, c.expected) << c.row << "," << c.column;
  }
}

TEST_F(DbGridTest, AReadOnlyGridStillSelectsAndOpensTheRowMenu) {
  DbGrid* g = grid(false);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 1));
  EXPECT_EQ(g->cellEditor(), nullptr);
  // The double click may have reported a selection as well, so the list starts afresh for the two
  // single clicks.
  selections.clear();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 1));
  auto options = g->options();
  // A click only reports a row; which row counts as selected comes from the owner through the
  // options. The test plays the owner here, so the next click on row 1 reports an empty selection.
  options.selectedRow = 1;
  g->setOptions(options);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 0));  // the selected row: cleared
  EXPECT_EQ(selections, (std::vector<std::optional<int>>{1, std::nullopt}));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, cellCentre(g, 0, 0),
                         g->viewport()->mapToGlobal(cellCentre(g, 0, 0)));
  QCoreApplication::sendEvent(g->viewport(), &menu);
  EXPECT_EQ(menus, std::vector<int>{0});
}

TEST_F(DbGridTest, EmptyResultsSayWhyAndADroppedRowEndsItsEdit) {
  DbGrid* g = grid(true);
  // The edit is in row 1, and the next result has row 0 only, so the editor has to close with the
  // row it belonged to.
  g->startEdit(1, 1);
  g->setResult(resultOf({"id", "name"}, {{QByteArray("1"), std::nullopt}}));
  EXPECT_EQ(g->cellEditor(), nullptr);
  EXPECT_EQ(g->emptyTextShown(), "");
  // Columns without rows mean an empty table, while the default DbResult further down has no
  // columns either and counts as no result.
  g->setResult(resultOf({"id"}, {}));
  EXPECT_EQ(g->emptyTextShown(), "Empty table");
  g->setResult(DbResult{});
  EXPECT_EQ(g->emptyTextShown(), "No result");
}

}  // namespace
}  // namespace quorindal::test
