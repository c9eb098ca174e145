/*
 * Checks the functions behind a grouped, sortable list without creating a widget. voListEntries
 * flattens groups into one sequence of headers and rows, leaving out the rows of collapsed groups;
 * voListSelect and voListKey then turn clicks and keys on that sequence into new selections,
 * cursor moves and entries to open. The selected set is passed in and a new one comes back as a
 * result, while the cursor is changed in place and carries the anchor from one call to the next.
 * Tables of cases drive the flattening and key tests; the click test is one sequence whose order
 * matters.
 */
#include "ui/widgets/vo_dense_list_types.h"

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

struct Host {
  QString id;
  QString name;
  std::optional<qint64> port;
};

// The three columns cover three sort situations: name has a key for every row, port has one for
// some rows, and note has no sortKey function at all, which is not the same as a function
// returning nullopt.
std::vector<VoColumn<Host>> columns() {
  VoColumn<Host> name{"name", "Name", [](const Host& h) { return VoCellText{h.name}; }};
  name.sortKey = [](const Host& h) -> std::optional<VoSortKey> { return h.name; };
  VoColumn<Host> port{"port", "Port", [](const Host& h) { return VoCellText{QString::number(h.port.value_or(0))}; }};
  // A missing port gives no key even though its cell shows 0. Sorting by the shown value would put
  // db before api (22), whereas the ascending case expects db last.
  port.sortKey = [](const Host& h) -> std::optional<VoSortKey> {
    if (!h.port) return std::nullopt;
    return *h.port;
  };
  VoColumn<Host> note{"note", "Note", [](const Host&) { return VoCellText{}; }};
  return {name, port, note};
}

QString idOf(const Host& h) { return h.id; }

// Turns entries into strings so that one comparison covers order, headers and hidden rows. The #
// prefix keeps a header such as #prod from passing for a row id.
QStringList ids(const std::vector<VoListEntry>& entries) {
  QStringList out;
  for (const VoListEntry& e : entries) out << (e.isGroup ? "#" + e.id : e.id);
  return out;
}

// Neither group starts in ascending order by name or by port (443, none, 22 and 8080, 1), so a
// sort that did nothing would fail the ascending cases.
const std::vector<VoListGroup<Host>> kTwoGroups = {
    {"prod", "Production", {{"a", "web", 443}, {"b", "db", std::nullopt}, {"c", "api", 22}}},
    {"lab", "Lab", {{"d", "box", 8080}, {"e", "alpha", 1}}},
};

TEST(VoListEntries, GroupsCollapseAndSortWithinEachGroup) {
  struct Case {
    const char* what;
    std::vector<VoListGroup<Host>> groups;
    // Holds group ids, not row ids. The flat case lists its own group here and still expects a, b,
    // c, since it has no header from which to expand it again.
    QSet<QString> collapsed;
    // A column that is unknown or has no sort key gives the same result as nullopt: owner order.
    // The "nope" case also asks for descending and expects no reversal.
    std::optional<QString> sortColumn;
    // Reverses rows without a key along with the others: by port, prod gives c, a, b ascending
    // (22, 443, none) and b, a, c descending.
    bool ascending;
    QStringList expected;
  };
  const Case cases[] = {
      {"owner order", kTwoGroups, {}, std::nullopt, true, {"#prod", "a", "b", "c", "#lab", "d", "e"}},
      {"collapsed group keeps its header only", kTwoGroups, {"prod"}, std::nullopt, true, {"#prod", "#lab", "d", "e"}},
      {"flat list ignores collapse", {{"all", "", kTwoGroups[0].rows}}, {"all"}, std::nullopt, true, {"a", "b", "c"}},
      {"sort by name inside groups", kTwoGroups, {}, QString("name"), true, {"#prod", "c", "b", "a", "#lab", "e", "d"}},
      {"rows without key last when ascending",
       kTwoGroups,
       {},
       QString("port"),
       true,
       {"#prod", "c", "a", "b", "#lab", "e", "d"}},
      {"rows without key first when descending",
       kTwoGroups,
       {},
       QString("port"),
       false,
       {"#prod", "b", "a", "c", "#lab", "d", "e"}},
      {"column without sort key keeps owner order",
       kTwoGroups,
       {},
       QString("note"),
       true,
       {"#prod", "a", "b", "c", "#lab", "d", "e"}},
      {"unknown column keeps owner order",
       kTwoGroups,
       {},
       QString("nope"),
       false,
       {"#prod", "a", "b", "c", "#lab", "d", "e"}},
  };
  for (const Case& c : cases) {
    const auto entries = voListEntries<Host>(c.groups, columns(), idOf, c.collapsed, c.sortColumn, c.ascending);
    EXPECT_EQ(ids(entries), c.expected) << c.what;
  }
  // With prod collapsed the entries are #prod, #lab, d, e, so index 2 is d. It is the fourth row
  // of kTwoGroups overall but row 0 within lab, and the latter is what row holds.
  const auto collapsed = voListEntries<Host>(kTwoGroups, columns(), idOf, {"prod"}, std::nullopt, true);
  EXPECT_TRUE(collapsed[0].collapsed);
  EXPECT_EQ(collapsed[2].row, 0);  // rows keep their index in the owner's list
}

// Builds entries without headers. Ids count from r0, so r9 is the tenth row, and a count of 0
// gives the empty list one key case needs.
std::vector<VoListEntry> flatRows(int count) {
  std::vector<VoListEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({false, 0, i, QString("r%1").arg(i), false});
  return entries;
}

// The first four calls share one cursor, so each starts from the anchor left by the one before.
// The three flags are multi, range (Shift) and toggle (Command), in that order.
TEST(VoListSelect, ClickToggleAndRange) {
  const auto entries = flatRows(6);
  VoListCursor cursor;
  // Plain click selects one row and anchors it.
  EXPECT_EQ(voListSelect(cursor, entries, "r1", {}, true, false, false), QSet<QString>{"r1"});
  // Command-click adds a row and moves the anchor to it.
  EXPECT_EQ(voListSelect(cursor, entries, "r3", {"r1"}, true, false, true), (QSet<QString>{"r1", "r3"}));
  EXPECT_EQ(cursor.anchorId, "r3");
  // Shift-click selects from that anchor and keeps it.
  EXPECT_EQ(voListSelect(cursor, entries, "r5", {"r1", "r3"}, true, true, false), (QSet<QString>{"r3", "r4", "r5"}));
  // The range replaced the old set, so r1 is gone. With the anchor still on r3, another
  // Shift-click would again be measured from there.
  EXPECT_EQ(cursor.anchorId, "r3");
  EXPECT_EQ(cursor.cursorId, "r5");
  // Command-click on a selected row removes it.
  EXPECT_EQ(voListSelect(cursor, entries, "r4", {"r3", "r4", "r5"}, true, false, true), (QSet<QString>{"r3", "r5"}));
  // Single selection: toggle and range behave like a plain click.
  VoListCursor single;
  // The result is ignored; the call just prepares the cursor as a first click would. With multi
  // off, the next call sets both range and toggle and still gets r2 alone.
  voListSelect(single, entries, "r0", {}, false, false, false);
  EXPECT_EQ(voListSelect(single, entries, "r2", {"r0"}, false, true, true), QSet<QString>{"r2"});
  // A range whose anchor is no longer displayed falls back to a plain selection.
  VoListCursor stale{QString("r9"), QString("gone")};
  // flatRows(6) ends at r5, so neither id in this cursor is displayed.
  EXPECT_EQ(voListSelect(stale, entries, "r2", {}, true, true, false), QSet<QString>{"r2"});
}

struct KeyCase {
  const char* what;
  int rows;
  VoListCursor cursor;
  QSet<QString> selected;
  bool multi;
  int key;
  Qt::KeyboardModifiers modifiers;
  bool handled;
  // nullopt means there is no selection to report; an empty set means it was cleared. Escape gives
  // the empty set when r1 was selected and nullopt when nothing was.
  std::optional<QSet<QString>> report;
  // Independent of the selection: Space takes r1 out of the set but leaves the cursor on it.
  std::optional<QString> cursorAfter;
};

TEST(VoListKey, MovesSelectsAndReports) {
  const QSet<QString> none;
  // Movement clamps and does not wrap. Page Down without a cursor lands on r9 of thirty rows, or
  // on r3 of four. A key at an edge still counts as handled and reports its row, even one that was
  // not selected before, as in "up at the top stays".
  const KeyCase cases[] = {
      {"down without cursor takes the first row",
       5,
       {},
       none,
       false,
       Qt::Key_Down,
       {},
       true,
       QSet<QString>{"r0"},
       "r0"},
      {"down moves one", 5, {"r1", "r1"}, {"r1"}, false, Qt::Key_Down, {}, true, QSet<QString>{"r2"}, "r2"},
      {"down at the end stays", 3, {"r2", "r2"}, {"r2"}, false, Qt::Key_Down, {}, true, QSet<QString>{"r2"}, "r2"},
      {"up at the top stays", 3, {"r0", "r0"}, {}, false, Qt::Key_Up, {}, true, QSet<QString>{"r0"}, "r0"},
      {"page down without cursor takes the tenth",
       30,
       {},
       none,
       false,
       Qt::Key_PageDown,
       {},
       true,
       QSet<QString>{"r9"},
       "r9"},
      {"page down on a short list takes the last",
       4,
       {},
       none,
       false,
       Qt::Key_PageDown,
       {},
       true,
       QSet<QString>{"r3"},
       "r3"},
      {"page up clamps to the first",
       30,
       {"r4", "r4"},
       none,
       false,
       Qt::Key_PageUp,
       {},
       true,
       QSet<QString>{"r0"},
       "r0"},
      {"shift end extends from the anchor",
       5,
       {"r2", "r2"},
       {"r2"},
       true,
       Qt::Key_End,
       Qt::ShiftModifier,
       true,
       QSet<QString>{"r2", "r3", "r4"},
       "r4"},
      {"space toggles in multi mode",
       5,
       {"r1", "r1"},
       {"r1", "r3"},
       true,
       Qt::Key_Space,
       {},
       true,
       QSet<QString>{"r3"},
       "r1"},
      {"space is not handled in single mode",
       5,
       {"r1", "r1"},
       {"r1"},
       false,
       Qt::Key_Space,
       {},
       false,
       std::nullopt,
       "r1"},
      {"ctrl+a selects every displayed row",
       3,
       {},
       none,
       true,
       Qt::Key_A,
       Qt::ControlModifier,
       true,
       QSet<QString>{"r0", "r1", "r2"},
       std::nullopt},
      {"ctrl+a without multi is not handled",
       3,
       {},
       none,
       false,
       Qt::Key_A,
       Qt::ControlModifier,
       false,
       std::nullopt,
       std::nullopt},
      {"escape clears a selection", 3, {}, {"r1"}, false, Qt::Key_Escape, {}, true, QSet<QString>{}, std::nullopt},
      {"escape with nothing selected travels on",
       3,
       {},
       none,
       false,
       Qt::Key_Escape,
       {},
       false,
       std::nullopt,
       std::nullopt},
      {"other keys are ignored", 3, {}, none, false, Qt::Key_X, {}, false, std::nullopt, std::nullopt},
      {"no rows: nothing handled", 0, {}, none, true, Qt::Key_Down, {}, false, std::nullopt, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    const auto entries = flatRows(c.rows);
    // Copied because voListKey changes the cursor and the table is const.
    VoListCursor cursor = c.cursor;
    const auto outcome = voListKey(cursor, {entries, c.selected, c.multi, false}, c.key, c.modifiers);
    EXPECT_EQ(outcome.handled, c.handled) << c.what;
    EXPECT_EQ(outcome.report, c.report) << c.what;
    EXPECT_EQ(cursor.cursorId, c.cursorAfter) << c.what;
  }
}

TEST(VoListKey, EnterOpensTheCursorRowAndMovesSkipCollapsedGroups) {
  const auto entries = voListEntries<Host>(kTwoGroups, columns(), idOf, {"prod"}, std::nullopt, true);
  VoListCursor cursor;
  // Down passes over both headers, #prod at 0 and #lab at 1. revealEntry and openEntry are
  // positions in entries, so d is 2 here although its row is 0.
  auto outcome = voListKey(cursor, {entries, {}, false, true}, Qt::Key_Down, {});
  EXPECT_EQ(cursor.cursorId, "d");  // the collapsed group's rows are skipped
  EXPECT_EQ(outcome.revealEntry, 2);
  outcome = voListKey(cursor, {entries, {"d"}, false, true}, Qt::Key_Return, {});
  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.openEntry, 2);
  // The last flag is now false, so Enter is not taken even though the cursor is still on d.
  outcome = voListKey(cursor, {entries, {"d"}, false, false}, Qt::Key_Enter, {});
  EXPECT_FALSE(outcome.handled);                   // nothing to open with
  VoListCursor stale{QString("a"), QString("a")};  // its row is now hidden: counts as no cursor
  outcome = voListKey(stale, {entries, {}, false, true}, Qt::Key_Return, {});
  EXPECT_FALSE(outcome.handled);
}

}  // namespace
