/*
 * Checks a list that leaves selection, sort and collapsed groups to its owner: it reports wishes
 * through callbacks and the owner sets the new state back. Owner plays that part, building the
 * list in a window with generated rows, so a test clicks or types and then reads the list or the
 * recorded calls. Time comes from a manual clock, so double clicks need no waiting. Sorting is
 * observed by counting sort key calls, as it is put off until the entries are read or painted.
 */
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_interactive.h"

#include "support/manual_clock.h"
#include "widget_test_support.h"

#include <QAccessible>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

struct Row {
  QString id;
  QString name;
  qint64 size;
};

// An owner that applies every wish, as screens do.
struct Owner {
  explicit Owner(int rows, bool multi = false, QSize size = {600, 400}) : window(size) {
    list = new VoDenseList<Row>(&window);
    list->setGeometry(0, 0, size.width(), size.height());
    list->setClock(&clock);
    VoColumn<Row> name{"name", "Name", [](const Row& r) { return VoCellText{r.name}; }};
    name.sortKey = [](const Row& r) -> std::optional<VoSortKey> { return r.name; };
    VoColumn<Row> size_{"size", "Size", [](const Row& r) { return VoCellText{QString::number(r.size), true}; }};
    size_.width = 80;
    size_.alignEnd = true;
    // In a list narrower than 420 this column is dropped; the width test uses 600 and 419.
    size_.minWidth = 420;
    size_.sortKey = [](const Row& r) -> std::optional<VoSortKey> { return r.size; };
    // It has no sort key, so its header does not respond, and its text is empty, so a row's spoken
    // name leaves it out.
    VoColumn<Row> note{"note", "Note", [](const Row&) { return VoCellText{"", false, true}; }};
    list->setColumns({name, size_, note});
    std::vector<Row> data;
    // Sizes rise with the id while names count down: of 3 rows, r0 is host-3 with size 0 and r2 is
    // host-1 with size 2. Sorting these by name and by size gives opposite orders.
    for (int i = 0; i < rows; ++i) data.push_back({QString("r%1").arg(i), QString("host-%1").arg(rows - i), i});
    // The empty title makes a flat list without a header entry, so entry index and row index agree
    // for these rows.
    list->setGroups({{"all", "", data}});
    list->setIdOf([](const Row& r) { return r.id; });
    list->setMultiSelect(multi);
    list->setOnSelectionChanged([this](const QSet<QString>& s) {
      list->setSelected(s);
      ++selectionReports;
    });
    list->setOnOpen([this](const Row& r) { opened << r.id; });
    list->setOnSort([this](const QString& id, bool ascending) {
      sorts << QString("%1 %2").arg(id, ascending ? "asc" : "desc");
      list->setSort(id, ascending);
    });
    list->setOnContextMenu([this](const Row& r, QPoint) { menus << r.id; });
    list->show();
  }
  // The index counts entries, group headers included, and the point is in viewport coordinates,
  // which is where click sends it.
  QPoint rowCenter(int index) const { return list->entryRect(index).center(); }
  void click(int index, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(list->viewport(), button, modifiers, rowCenter(index));
  }
  QSet<QString> selected() const { return list->selected(); }

  TestWindow window;
  ManualClock clock;
  VoDenseList<Row>* list;
  QStringList opened, sorts, menus;
  int selectionReports = 0;
};

TEST(VoDenseList, DoubleClickWithin300msOpensOnce) {
  Owner o(5);
  o.click(1);
  // The clicks on r1 fall at 0, 299 and 349 ms: the second opens, and the third, though only 50 ms
  // later, does not pair with it. The limit is exclusive, as the clicks on r2 exactly 300 ms apart
  // show.
  o.clock.advance(299ms);
  o.click(1);
  EXPECT_EQ(o.opened, QStringList{"r1"});
  o.clock.advance(50ms);
  o.click(1);
  EXPECT_EQ(o.opened, QStringList{"r1"}) << "a third quick click does not open again";
  o.clock.advance(300ms);
  o.click(2);
  o.clock.advance(300ms);
  o.click(2);
  EXPECT_EQ(o.opened, QStringList{"r1"}) << "300 ms apart only selects";
  EXPECT_EQ(o.selected(), QSet<QString>{"r2"});
  o.click(3);
  o.click(4);
  EXPECT_EQ(o.opened, QStringList{"r1"}) << "quick clicks on two rows are not a double click";
}

TEST(VoDenseList, ModifierClicksInMultiAndSingleMode) {
  Owner multi(6, true);
  multi.click(1);
  multi.click(3, Qt::ControlModifier);
  EXPECT_EQ(multi.selected(), (QSet<QString>{"r1", "r3"}));
  // Ctrl+click on r3 added it and made it the anchor, so Shift+click on r5 takes r3 to r5 and
  // drops r1, which lies outside that range.
  multi.click(5, Qt::ShiftModifier);
  EXPECT_EQ(multi.selected(), (QSet<QString>{"r3", "r4", "r5"}));

  Owner single(6, false);
  single.click(1);
  single.click(3, Qt::ControlModifier);
  EXPECT_EQ(single.selected(), QSet<QString>{"r3"});
  single.click(5, Qt::ShiftModifier);
  EXPECT_EQ(single.selected(), QSet<QString>{"r5"});
}

TEST(VoDenseList, RightClickKeepsAMultipleSelectionOrSelectsTheRowAlone) {
  Owner o(6, true);
  o.list->setSelected({"r1", "r2"});
  o.click(2, {}, Qt::RightButton);
  EXPECT_EQ(o.selected(), (QSet<QString>{"r1", "r2"}));
  o.click(4, {}, Qt::RightButton);
  EXPECT_EQ(o.selected(), QSet<QString>{"r4"});
  EXPECT_EQ(o.menus, (QStringList{"r2", "r4"}));
}

TEST(VoDenseList, HeaderClicksAskForSorts) {
  Owner o(3);
  auto cell = [&](const QString& id) { return o.list->header()->findChild<VoInteractive*>("list-header-" + id); };
  QTest::mouseClick(cell("note"), Qt::LeftButton);
  EXPECT_TRUE(o.sorts.isEmpty()) << "a column without a sort key does nothing";
  EXPECT_FALSE(cell("note")->isInteractive());
  QTest::mouseClick(cell("name"), Qt::LeftButton);
  QTest::mouseClick(cell("name"), Qt::LeftButton);
  // With three rows r0 is host-3. A second click on the sorted column turns the order round, while
  // a click on another column starts ascending.
  EXPECT_EQ(o.list->entries().front().id, "r0") << "descending by name: host-3 first";
  QTest::mouseClick(cell("size"), Qt::LeftButton);
  EXPECT_EQ(o.sorts, (QStringList{"name asc", "name desc", "size asc"}));
}

// A filter that changes on every keystroke only hides rows: the rows are sorted again only when
// the rows or the sort change, and a hidden row keeps its selection.
TEST(VoDenseList, ARowFilterHidesRowsWithoutSortingThemAgain) {
  Owner o(6, true);
  int keyed = 0;
  VoColumn<Row> size{"size", "Size", [](const Row& r) { return VoCellText{QString::number(r.size)}; }};
  size.sortKey = [&keyed](const Row& r) -> std::optional<VoSortKey> {
    ++keyed;
    return r.size;
  };
  o.list->setColumns({size});
  o.list->setSort(QString("size"), false);
  o.list->setSelected({"r1", "r4"});
  const auto ids = [&] {
    QStringList out;
    for (const VoListEntry& e : o.list->entries()) out << e.id;
    return out;
  };
  EXPECT_EQ(ids(), QStringList({"r5", "r4", "r3", "r2", "r1", "r0"}));
  // Taken after ids() has read the entries, since reading them carries out a pending sort; taken
  // earlier, the count could still be 0.
  const int sorted = keyed;

  // An empty function removes the filter. It comes after one that hides every row, so the full
  // order must come back without a new sort.
  const struct {
    const char* what;
    std::function<bool(const Row&)> keep;
    QStringList shown;
  } filters[] = {
      {"odd sizes", [](const Row& r) { return r.size % 2 == 1; }, {"r5", "r3", "r1"}},
      {"nothing", [](const Row&) { return false; }, {}},
      {"no filter", {}, {"r5", "r4", "r3", "r2", "r1", "r0"}},
  };
  for (const auto& f : filters) {
    o.list->setRowFilter(f.keep);
    EXPECT_EQ(ids(), f.shown) << f.what;
  }
  EXPECT_EQ(keyed, sorted) << "filtering never sorts again";
  EXPECT_EQ(o.list->selected(), QSet<QString>({"r1", "r4"}));

  o.list->setRowFilter([](const Row& r) { return r.size >= 3; });
  o.list->setSort(QString("size"), true);
  EXPECT_EQ(ids(), QStringList({"r3", "r4", "r5"})) << "a new sort applies under the filter";
  EXPECT_GT(keyed, sorted);
  // The filter and the ascending sort outlive the old rows: size 9 passes the test of at least 3,
  // size 0 does not.
  o.list->setGroups({{"all", "", {{"n1", "new", 9}, {"n0", "low", 0}}}});
  EXPECT_EQ(ids(), QStringList({"n1"})) << "new rows are sorted and filtered";
}

// A screen sets its columns and rows several times while it is built (its language, its width
// class, the vault's records): the rows are sorted once, for the frame that first shows them,
// and that frame shows them in order; the length and each group's trailing control are known
// before the sort.
TEST(VoDenseList, ChangesBeforeAFrameSortOnceAndTheFrameShowsTheRowsInOrder) {
  Owner o(0, false, {600, 400});
  int keyed = 0;
  VoColumn<Row> name{"name", "Name", [](const Row& r) { return VoCellText{r.name}; }};
  name.sortKey = [&keyed](const Row& r) -> std::optional<VoSortKey> {
    ++keyed;
    return r.name;
  };
  // b0 is host-19 and b19 is host-00, so by name the group runs backwards. Padding to two digits
  // keeps text order equal to number order.
  std::vector<Row> many;
  for (int i = 0; i < 20; ++i)
    many.push_back({QString("b%1").arg(i), QString("host-%1").arg(19 - i, 2, 10, QChar('0')), i});
  auto* menu = new QWidget;
  menu->setFixedSize(20, 20);
  const auto groups = [&](QWidget* trailing) {
    return std::vector<VoListGroup<Row>>{{"a", "Alpha", {{"a0", "zulu", 0}, {"a1", "alpha", 1}}},
                                         {"b", "Beta", many, std::nullopt, trailing}};
  };
  o.list->setColumns({name});
  o.list->setSort(QString("name"), true);
  o.list->setGroups(groups(nullptr));
  o.list->setColumns({name});
  o.list->setGroups(groups(menu));
  EXPECT_EQ(keyed, 0) << "nothing sorted before a frame";
  // There are 24 entries: two headers and 2 + 20 rows. A sort moves rows but adds none, so the
  // range can be known first and must be the same after the frame.
  const int range = o.list->verticalScrollBar()->maximum();
  EXPECT_GT(range, 0) << "the length is known unsorted";
  ASSERT_TRUE(menu->isVisible());
  EXPECT_TRUE(o.list->entryRect(3).contains(menu->geometry().center())) << "beside Beta's header, after Alpha's rows";

  // repaint() paints at once, without waiting for the event loop, so the count below belongs to
  // this one frame.
  o.list->viewport()->repaint();
  EXPECT_EQ(keyed, 22) << "one sort: one key per row";
  QStringList shown;
  for (const VoListEntry& e : o.list->entries()) shown << e.id;
  EXPECT_EQ(shown.mid(0, 6), QStringList({"a", "a1", "a0", "b", "b19", "b18"}));
  EXPECT_EQ(shown.last(), "b0");
  EXPECT_EQ(o.list->verticalScrollBar()->maximum(), range);
  o.list->viewport()->repaint();
  EXPECT_EQ(keyed, 22) << "a later frame does not sort again";
}

TEST(VoDenseList, ColumnsUnderTheirMinimumWidthDisappear) {
  Owner wide(3, false, {600, 300});
  EXPECT_EQ(wide.list->visibleColumns(), (std::vector<int>{0, 1, 2}));
  const auto widths = wide.list->columnWidths();
  EXPECT_EQ(widths[1], 80);
  // The fixed column takes its 80 and another 32 pixels go to no column; the two columns without a
  // width share what is left.
  EXPECT_EQ(widths[0] + widths[2], wide.list->viewport()->width() - 32 - 80) << "flex shares fill the rest";
  Owner narrow(3, false, {419, 300});
  EXPECT_EQ(narrow.list->visibleColumns(), (std::vector<int>{0, 2}));
  EXPECT_EQ(narrow.list->header()->findChild<VoInteractive*>("list-header-size"), nullptr);
}

TEST(VoDenseList, KeyboardMovesTheCursorAndScrollsItIntoView) {
  Owner o(200, true, {600, 400});
  o.list->setFocus();
  const int h = o.list->itemHeight();
  const int viewportHeight = o.list->viewport()->height();
  QTest::keyClick(o.list, Qt::Key_PageDown);
  EXPECT_EQ(o.selected(), QSet<QString>{"r9"});
  QTest::keyClick(o.list, Qt::Key_End, Qt::ShiftModifier);
  // Shift+End extends the selection from the cursor row r9 to the last: 199 - 9 + 1 = 191 rows.
  EXPECT_EQ(o.selected().size(), 191) << "r9 … r199";
  EXPECT_EQ(o.list->scrollOffset(), 200 * h - viewportHeight) << "the last row sits at the bottom";
  QTest::keyClick(o.list, Qt::Key_Home);
  EXPECT_EQ(o.list->scrollOffset(), 0);
  QTest::keyClick(o.list, Qt::Key_Return);
  EXPECT_EQ(o.opened, QStringList{"r0"});
  QTest::keyClick(o.list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(o.selected().size(), 200);

  // Sent by hand because keyClick does not tell whether the event was accepted. The first Escape
  // is used up by clearing the selection; the second has nothing to clear and is ignored, so it
  // can travel on to a parent.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
  QApplication::sendEvent(o.list, &escape);
  EXPECT_TRUE(escape.isAccepted());
  EXPECT_TRUE(o.selected().isEmpty());
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, {});
  QApplication::sendEvent(o.list, &again);
  EXPECT_FALSE(again.isAccepted()) << "an empty selection lets Escape reach the enclosing sheet";
}

// A keyboard user reaches a row's menu (download, rename…) with the menu key, through the
// window as the key arrives from the system, or with Shift+F10.
TEST(VoDenseList, TheMenuKeyAndShiftF10OpenTheCursorRowsMenu) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{"menu key", Qt::Key_Menu, {}}, Case{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}}) {
    SCOPED_TRACE(c.name);
    Owner o(30);
    o.list->setFocus();
    // Keys sent to the window go to its focus widget, so without the focus on the list the checks
    // below would prove nothing.
    ASSERT_TRUE(o.list->hasFocus());
    QTest::keyClick(o.window.windowHandle(), c.key, c.modifiers);
    EXPECT_TRUE(o.menus.isEmpty()) << "no cursor row yet: nothing to open";
    // End moves the cursor to r29, and Escape clears the selection but leaves the cursor, so the
    // key below finds a cursor row with nothing selected.
    QTest::keyClick(o.list, Qt::Key_End);
    QTest::keyClick(o.list, Qt::Key_Escape);
    ASSERT_TRUE(o.selected().isEmpty());
    QTest::keyClick(o.window.windowHandle(), c.key, c.modifiers);
    EXPECT_EQ(o.menus, QStringList{"r29"});
    EXPECT_EQ(o.selected(), QSet<QString>{"r29"}) << "the row the menu acts on is selected";
  }
}

TEST(VoDenseList, GroupsToggleAndShowTheirTotal) {
  Owner o(0);
  QStringList toggled;
  o.list->setOnToggleGroup([&](const QString& id) {
    toggled << id;
    o.list->setCollapsed({id});
  });
  o.list->setGroups({{"a", "Alpha", {{"x", "x", 1}, {"y", "y", 2}}, QColor(Qt::red)}, {"b", "Beta", {{"z", "z", 3}}}});
  // Two headers and three rows. With Alpha collapsed its two rows go, which leaves 5 - 2 = 3
  // entries.
  EXPECT_EQ(o.list->entries().size(), 5u);
  o.click(0);
  EXPECT_EQ(toggled, QStringList{"a"});
  EXPECT_EQ(o.list->entries().size(), 3u) << "collapsed group keeps only its header";
  EXPECT_TRUE(o.selected().isEmpty()) << "a header click selects nothing";
}

}  // namespace

TEST(VoDenseList, APressableCellActsAloneAndAPaintedCellIsDrawnByItsColumn) {
  Owner o(3);
  QStringList pressed;
  int painted = 0;
  VoColumn<Row> name{"name", "Name", [](const Row& r) { return VoCellText{r.name}; }};
  VoColumn<Row> run{"run", "", [](const Row&) { return VoCellText{}; }};
  run.width = 40;
  run.paint = [&painted](QPainter&, const QRectF&, const Row&, const Vo&) { ++painted; };
  run.onPress = [&pressed](const Row& r) { pressed << r.id; };
  run.tip = "Run";
  o.list->setColumns({name, run});
  // grab() renders the list to a pixmap on the spot, so the paint calls can be counted without
  // waiting for a frame.
  o.list->grab();
  EXPECT_EQ(painted, 3) << "one call per row";

  QTest::mouseClick(o.list->viewport(), Qt::LeftButton, {}, o.list->cellRect(1, 1).center());
  EXPECT_EQ(pressed, QStringList{"r1"});
  EXPECT_TRUE(o.selected().isEmpty()) << "the button does not select its row";
  // 100 ms is well inside the 300 ms double click time, so on an ordinary cell the second click
  // would open the row.
  o.clock.advance(100ms);
  QTest::mouseClick(o.list->viewport(), Qt::LeftButton, {}, o.list->cellRect(1, 1).center());
  EXPECT_TRUE(o.opened.isEmpty()) << "two quick presses are no double click";

  // Pressed on the button, released on the name: nothing happens.
  QTest::mousePress(o.list->viewport(), Qt::LeftButton, {}, o.list->cellRect(2, 1).center());
  QTest::mouseRelease(o.list->viewport(), Qt::LeftButton, {}, o.list->cellRect(2, 0).center());
  EXPECT_EQ(pressed, (QStringList{"r1", "r1"}));
  EXPECT_TRUE(o.selected().isEmpty());

  QTest::mouseClick(o.list->viewport(), Qt::LeftButton, {}, o.list->cellRect(2, 0).center());
  EXPECT_EQ(o.selected(), QSet<QString>{"r2"}) << "the rest of the row still selects";
}

namespace {

// Without a label of its own, a row reads its cells' texts (empty ones left out) joined by ", ".
TEST(VoDenseList, RowsReadTheirCellsToAScreenReaderUnlessTheyHaveALabel) {
  Owner o(2);
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(o.list);
  ASSERT_NE(reader, nullptr);
  const auto names = [&] {
    QStringList found;
    for (int i = 0; i < reader->childCount(); ++i) {
      if (QAccessibleInterface* child = reader->child(i); child && child->role() == QAccessible::ListItem) {
        found << child->text(QAccessible::Name);
      }
    }
    return found;
  };
  // With two rows r0 is host-2 with size 0. The empty note cell adds no trailing comma.
  EXPECT_EQ(names(), QStringList({"host-2, 0", "host-1, 1"})) << "a flat list has no header entry";
  o.list->setAccessibleLabel([](const Row& r) { return "row " + r.id; });
  EXPECT_EQ(names(), QStringList({"row r0", "row r1"}));
}

}  // namespace
