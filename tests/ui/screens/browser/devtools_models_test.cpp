/*
 * Checks the data side of the developer tools without their widgets: formatting, filters,
 * histories, searches, the DOM tree, network and timing rows, colours and CSS variables. Pure
 * functions and small value types are fed from tables. The models that talk to a page get a
 * WebPage attached to a fake engine, whose reply function answers JSON requests by their "m"
 * field; tests wrap that function to change one answer and keep the others. Work a test starts
 * itself is finished with runTask, while work a model starts on seeing a value change is awaited
 * with qWaitFor.
 */
#include "support/fake_inspector_engine.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "ui/screens/browser/browser_console_model.h"
#include "ui/screens/browser/browser_detail_models.h"
#include "ui/screens/browser/browser_devtools_model.h"
#include "ui/screens/browser/browser_dom_tree_model.h"
#include "ui/screens/browser/browser_inspector_model.h"
#include "ui/screens/browser/browser_source_model.h"
#include "web/web_page.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(DevToolsFrameModel, BytesReadInOctetsKilosAndMegasAtTheEdgesOfEachRange) {
  // Steps are of 1024. Kilos keep one decimal below 10240 bytes and none from there on. The raw
  // count decides, not the rounded text: 10239 still reads "10.0 Ko", and 1048575 reads "1024 Ko"
  // instead of moving up a unit. Megas are the largest unit, so 5 << 30 gives 5120.0 Mo.
  const std::pair<qint64, const char*> cases[] = {
      {0, "0 o"},         {512, "512 o"},   {1023, "1023 o"},     {1024, "1.0 Ko"},    {1536, "1.5 Ko"},
      {10239, "10.0 Ko"}, {10240, "10 Ko"}, {1048575, "1024 Ko"}, {1048576, "1.0 Mo"}, {5LL << 30, "5120.0 Mo"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatBytes(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(DevToolsFrameModel, AnAskedToolWinsOnlyWhenTheAskChanges) {
  EXPECT_EQ(DevToolChoice().shown(), DevTool::inspector);
  // The tool given here counts as the first ask, which is why asking for network again below
  // changes nothing.
  DevToolChoice choice(DevTool::network);
  EXPECT_EQ(choice.shown(), DevTool::network);
  EXPECT_TRUE(choice.choose(DevTool::console));
  EXPECT_FALSE(choice.request(DevTool::network));  // the same ask again: the user's tab stays
  EXPECT_EQ(choice.shown(), DevTool::console);
  EXPECT_TRUE(choice.request(DevTool::inspector));
  EXPECT_EQ(choice.shown(), DevTool::inspector);
  // No ask at all leaves the shown tool alone.
  EXPECT_FALSE(choice.request(std::nullopt));
  EXPECT_EQ(choice.shown(), DevTool::inspector);
}

TEST(ConsoleModelTest, LevelFiltersAndTextKeepTheirEntriesInOrder) {
  const QList<ConsoleEntry> entries{
      {ConsoleLevel::input, "1+1"},    {ConsoleLevel::result, "2"},      {ConsoleLevel::error, "Boom"},
      {ConsoleLevel::warn, "Careful"}, {ConsoleLevel::log, "plain LOG"}, {ConsoleLevel::debug, "deep"},
      {ConsoleLevel::error, "again"},
  };
  const auto messages = [&](ConsoleFilter filter, const QString& text) {
    QStringList out;
    for (const ConsoleEntry& e : consoleShown(entries, filter, text)) out << e.message;
    return out;
  };
  // An empty text filters nothing, so command lines and results show here too.
  EXPECT_EQ(messages(ConsoleFilter::all, {}).size(), entries.size());
  EXPECT_EQ(messages(ConsoleFilter::errors, {}), (QStringList{"Boom", "again"}));  // no command lines
  EXPECT_EQ(messages(ConsoleFilter::warnings, {}), (QStringList{"Careful"}));
  // Info takes both log and debug entries, but neither commands nor their results.
  EXPECT_EQ(messages(ConsoleFilter::info, {}), (QStringList{"plain LOG", "deep"}));
  // The text is trimmed before it is compared, and case does not count: "BOOM" below finds "Boom".
  EXPECT_EQ(messages(ConsoleFilter::all, QStringLiteral("  LOG ")), (QStringList{"plain LOG"}));
  EXPECT_EQ(messages(ConsoleFilter::all, QStringLiteral("BOOM")), (QStringList{"Boom"}));
  EXPECT_EQ(consoleCount(entries, ConsoleLevel::error), 2);
  EXPECT_EQ(consolePrefix(ConsoleLevel::input), QStringLiteral("> "));
  EXPECT_EQ(consolePrefix(ConsoleLevel::result), QStringLiteral("< "));
  EXPECT_EQ(consolePrefix(ConsoleLevel::error), QStringLiteral("\u2715 "));
  // A plain entry gets two spaces, as wide as the other prefixes checked here, so that messages
  // line up in a fixed-width font.
  EXPECT_EQ(consolePrefix(ConsoleLevel::log), QStringLiteral("  "));
}

TEST(ConsoleModelTest, TheHistoryKeepsEachCommandOnceAndTheNewestHundred) {
  ConsoleHistory history;
  // A blank command is neither returned nor remembered; others come back trimmed, ready to run.
  EXPECT_EQ(history.submit(QStringLiteral("   ")), std::nullopt);
  EXPECT_TRUE(history.texts().isEmpty());
  EXPECT_EQ(history.submit(QStringLiteral(" a ")), QStringLiteral("a"));
  history.submit(QStringLiteral("b"));
  // A repeated command moves to the newest place instead of appearing twice: a, b becomes b, a.
  history.submit(QStringLiteral("a"));
  EXPECT_EQ(history.texts(), (QStringList{"b", "a"}));
  // With b and a already there, 101 more make 103 entries. The oldest three, b, a and c0, drop out
  // and leave c1 to c100.
  for (int i = 0; i < 101; ++i) history.submit(QStringLiteral("c%1").arg(i));
  EXPECT_EQ(history.texts().size(), kConsoleHistoryLimit);
  EXPECT_EQ(history.texts().first(), QStringLiteral("c1"));
  EXPECT_EQ(history.texts().last(), QStringLiteral("c100"));
}

TEST(ConsoleModelTest, UpAndDownBrowseTheHistoryFromTheNewest) {
  ConsoleHistory history;
  EXPECT_EQ(history.up(), std::nullopt);  // empty: the field moves its caret as usual
  history.submit(QStringLiteral("one"));
  history.submit(QStringLiteral("two"));
  EXPECT_EQ(history.down(), std::nullopt);  // not browsing
  EXPECT_EQ(history.up(), QStringLiteral("two"));
  EXPECT_EQ(history.up(), QStringLiteral("one"));
  EXPECT_EQ(history.up(), QStringLiteral("one"));  // the oldest stays
  // The extra up() at the oldest entry did not move the position, so a single down() is enough to
  // leave it.
  EXPECT_EQ(history.down(), QStringLiteral("two"));
  // An empty text and no value differ: the first clears the field, the second leaves the key to
  // it.
  EXPECT_EQ(history.down(), QString());  // past the newest: empty, browsing ends
  EXPECT_EQ(history.position(), -1);
  EXPECT_EQ(history.down(), std::nullopt);
}

TEST(InspectorPanelModelTest, SearchStepsWrapAtBothEnds) {
  // Three hits with the first one current. The index counts from 0 and the counter from 1, so a
  // step back from 0 lands on index 2, shown as 3/3.
  InspectorSearch search{{{"a"}, {"b"}, {"c"}}, 0};
  EXPECT_EQ(searchCounter(search), QStringLiteral("1/3"));
  search = steppedSearch(search, -1);
  EXPECT_EQ(searchCounter(search), QStringLiteral("3/3"));
  search = steppedSearch(search, 1);
  EXPECT_EQ(searchCounter(search), QStringLiteral("1/3"));
  // Without hits the counter is blank, not 0/0, and a step changes nothing.
  EXPECT_EQ(searchCounter({}), QString());
  EXPECT_EQ(steppedSearch({}, 1), InspectorSearch{});
}

TEST(SourceModelTest, ALongDocumentIsCutForTheListButKeptWholeAndSearchesWrap) {
  SourceModel model;
  // A model without a document still has one empty line.
  EXPECT_TRUE(model.lines() == QStringList{QString()});
  // One character over the limit: the x's, 7 short of it, then 2 for the line break and 6 letters.
  // The cut comes after the first 5 letters, so the list ends in "abcde" and a line with an
  // ellipsis, while html() keeps the f.
  QString html = QString(kSourceShownChars - 7, QLatin1Char('x')) + QStringLiteral("\r\nabcdef");
  ASSERT_EQ(html.size(), kSourceShownChars + 1);
  model.setHtml(html);
  EXPECT_EQ(model.html()->size(), kSourceShownChars + 1);
  ASSERT_EQ(model.lines().size(), 3);
  EXPECT_TRUE(model.lines()[0].endsWith(QLatin1Char('\r')));  // a line keeps its carriage return
  EXPECT_EQ(model.lines()[1], QStringLiteral("abcde"));
  EXPECT_EQ(model.lines()[2], QStringLiteral("\u2026"));

  model.setHtml(QStringLiteral("<p>One</p>\n<b>two</b>\n<p>ONE more</p>\n<i>one</i>"));
  model.find(QStringLiteral(" ONE "));
  EXPECT_EQ(model.hits(), (QList<int>{0, 2, 3}));
  EXPECT_EQ(model.counter(), QStringLiteral("1/3"));
  model.step(-1);
  EXPECT_EQ(model.counter(), QStringLiteral("3/3"));
  model.step(1);
  EXPECT_EQ(model.currentLine(), 0);
  model.find(QStringLiteral("   "));
  EXPECT_TRUE(model.hits().isEmpty());
  EXPECT_FALSE(model.matches(0));
}

// The child count is only what the node announces; the children themselves are listed apart, under
// its id.
DomNode element(const QString& id, const QString& tag, int children = 0) {
  DomNode node;
  node.id = id;
  node.tag = tag;
  node.children = children;
  return node;
}

TEST(DomTreeRows, OpenRowsListTheirChildrenRightAfterThemOneLevelDeeper) {
  // Children by the id of their parent, with the top of the document under a null id.
  QHash<QString, QList<DomNode>> children{
      {QString(), {element("1", "html", 2)}},
      {"1", {element("2", "head", 1), element("3", "body", 2)}},
      {"2", {element("4", "title")}},
      {"3", {element("5", "header"), element("6", "main", 1)}},
      {"6", {element("7", "p")}},
  };
  // Writes one dot per level before the tag, so order and depth are checked in one list.
  const auto shape = [&](const QStringList& open) {
    QStringList out;
    for (const DomRow& row : visibleDomRows(children, open)) out << QString(row.depth, '.') + row.node.tag;
    return out;
  };
  EXPECT_EQ(shape({"1", "3"}), (QStringList{"html", ".head", ".body", "..header", "..main"}));
  EXPECT_EQ(shape({"1", "3", "6"}), (QStringList{"html", ".head", ".body", "..header", "..main", "...p"}));
  // A row whose parent is closed stays hidden, whatever its own state.
  EXPECT_EQ(shape({"6", "1"}), (QStringList{"html", ".head", ".body"}));
  // A page that names a node its own child does not loop the walk.
  children.insert("7", {element("6", "main", 1)});
  // The six rows from before, plus main once more below p. It is not entered a second time, though
  // it is open and has children; otherwise the walk would never end.
  EXPECT_EQ(shape({"1", "3", "6", "7"}).size(), 7);
}

// A page of html > (head > title, body > (section#s > div#d > a#a), footer): the engine answers
// children and paths as the script would.
class DomTreeModelTest : public ::testing::Test {
 protected:
  // The reply function uses members declared after the page. It is set in the constructor's body,
  // when they have all been built.
  DomTreeModelTest() {
    page.useClock(clock);
    page.attach(&engine);
    engine.reply = [this](const Json& request) -> std::optional<QString> {
      const std::string m = request.value("m", "");
      if (m == "children") {
        // A request without a text id asks for the top of the document, which the tree keeps under
        // a null key.
        const QString id = request.contains("id") && request["id"].is_string()
                               ? QString::fromStdString(request["id"].get<std::string>())
                               : QString();
        // Counted per parent, so a test can tell a level read again from one already held.
        ++asked[id];
        return tree.value(id, QStringLiteral("[]"));
      }
      // The ancestors of node 7, from the top down and without 7 itself, whatever node is asked
      // about. Only a pick of 7 fits it.
      if (m == "path") return QStringLiteral("[\"1\",\"3\",\"5\",\"6\"]");
      if (m == "select")
        return QStringLiteral("{\"id\":\"%1\",\"selector\":\"x\"}")
            .arg(QString::fromStdString(request["id"].get<std::string>()));
      return std::nullopt;
    };
  }
  static QString node(const char* id, const char* tag, int children) {
    return QStringLiteral("{\"id\":\"%1\",\"tag\":\"%2\",\"type\":\"element\",\"children\":%3}")
        .arg(id, tag)
        .arg(children);
  }
  QStringList shape(const DomTreeModel& model) {
    QStringList out;
    for (const DomRow& row : model.rows()) out << QString(row.depth, '.') + row.node.tag;
    return out;
  }

  // The clock and the engine come before the page, which is attached to them, so they are
  // destroyed after it.
  ManualClock clock;
  InspectorEngine engine;
  WebPage page{QStringLiteral("t1"), QString()};
  QHash<QString, int> asked;
  QHash<QString, QString> tree{
      {QString(), "[" + node("1", "html", 2) + "]"},
      {"1", "[" + node("2", "head", 1) + "," + node("3", "body", 2) + "]"},
      {"2", "[" + node("4", "title", 0) + "]"},
      {"3", "[" + node("5", "section", 1) + "," + node("8", "footer", 0) + "]"},
      {"5", "[" + node("6", "div", 1) + "]"},
      {"6", "[" + node("7", "a", 0) + "]"},
  };
};

TEST_F(DomTreeModelTest, TheFirstLoadOpensHtmlAndBodyAndAPickOpensEveryAncestor) {
  DomTreeModel model(page.inspector());
  runTask(model.reload());
  EXPECT_EQ(shape(model), (QStringList{"html", ".head", ".body", "..section", "..footer"}));

  // A pick deep in the page: its ancestors open, the levels never loaded are fetched once.
  runTask(page.inspector().select(QStringLiteral("7")));
  // The test never tells the model about the pick; it follows the inspector's selection by itself,
  // hence the wait. Seven rows means that section and div have opened, while head, not an
  // ancestor, stays closed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shape(model).size() == 7; }, 2000));
  EXPECT_EQ(shape(model), (QStringList{"html", ".head", ".body", "..section", "...div", "....a", "..footer"}));
  EXPECT_EQ(model.pathOf(QStringLiteral("7")), (QStringList{"1", "3", "5", "6", "7"}));
  EXPECT_EQ(model.labelOf(QStringLiteral("5")), QStringLiteral("section"));
  EXPECT_EQ(asked.value("5"), 1);
}

TEST_F(DomTreeModelTest, AReloadKeepsOpenRowsAndClosingOneDoesNotAskThePageAgain) {
  DomTreeModel model(page.inspector());
  runTask(model.reload());
  runTask(model.toggle(QStringLiteral("2")));
  EXPECT_EQ(shape(model), (QStringList{"html", ".head", "..title", ".body", "..section", "..footer"}));
  runTask(model.toggle(QStringLiteral("2")));
  // Closed and opened again, head shows the children it already holds, so the page was asked for
  // them just once.
  runTask(model.toggle(QStringLiteral("2")));
  EXPECT_EQ(asked.value("2"), 1);

  // An edit raises the revision: every open level is asked again and stays open.
  page.inspector().treeRevision.set(page.inspector().treeRevision.value() + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked.value("2") == 2; }, 2000));
  // Six rows include title, so head was still open after its level was read again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shape(model).size() == 6; }, 2000));
}

// A body of 25,000 rows, more than one reply may carry: it is asked in parts, the first small
// enough to show at once, and every row arrives once, in order.
TEST_F(DomTreeModelTest, ALongLevelArrivesInPartsAndKeepsEveryRowOnce) {
  const int rows = 25000;
  QList<QString> asks;
  // The page inserts a row at the front after the first part, so the next part repeats one.
  int shift = 0;
  // The earlier reply is copied into inner before the new one replaces it, so all other requests
  // still get the fixture's answers.
  engine.reply = [&, inner = engine.reply](const Json& request) -> std::optional<QString> {
    // Only the asks in parts for the children of body, id 3, are answered here.
    if (request.value("m", "") != "children" || request.value("id", Json()) != "3" || !request.contains("limit"))
      return inner(request);
    const int offset = request["offset"].get<int>();
    const int limit = request["limit"].get<int>();
    asks << QStringLiteral("%1+%2").arg(offset).arg(limit);
    const int total = rows + shift;
    QStringList nodes;
    for (int i = offset; i < std::min(total, offset + limit); ++i) {
      // After the insertion, index i holds the row that was at i - 1. The second part therefore
      // begins with the last row of the first, and the model has to drop that repeat.
      const int id = i - shift;
      nodes << node(QByteArray::number(100 + id).constData(), "div", 0);
    }
    // Set once the first part is answered, so each later part sees the shifted list, with a total
    // of 25001.
    shift = 1;
    return QStringLiteral("{\"total\":%1,\"offset\":%2,\"nodes\":[%3]}").arg(total).arg(offset).arg(nodes.join(','));
  };
  DomTreeModel model(page.inspector());
  runTask(model.reload());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isFilling(); }, 20000));
  const QList<DomRow> shown = model.rows();
  // The first three rows are html, head and body. The rows of the long level follow, with neither
  // a repeat nor a gap.
  ASSERT_EQ(shown.size(), 3 + rows);
  for (int i = 0; i < rows; ++i) ASSERT_EQ(shown[3 + i].node.id, QString::number(100 + i)) << i;
  EXPECT_EQ(asks.first(), QStringLiteral("0+%1").arg(kDomFirstRows));
  // The second ask starts where the first one ended and uses the limit for later parts.
  EXPECT_EQ(asks.value(1), QStringLiteral("%1+%2").arg(kDomFirstRows).arg(kDomMoreRows));
  EXPECT_EQ(model.pathOf(QString::number(100 + rows - 1)), (QStringList{"1", "3", QString::number(100 + rows - 1)}));
}

TEST_F(DomTreeModelTest, ASearchSelectsItsFirstHitAndArrowsWalkTheHits) {
  // Adds an answer for searches, three hits, and passes all other requests on to the fixture's
  // reply.
  engine.reply = [inner = engine.reply](const Json& request) -> std::optional<QString> {
    if (request.value("m", "") == "search") return QStringLiteral("[{\"id\":\"5\"},{\"id\":\"6\"},{\"id\":\"7\"}]");
    return inner(request);
  };
  // The second argument makes this a narrow panel.
  InspectorPanelModel model(page.inspector(), true);
  runTask(model.find(QStringLiteral("  div ")));
  EXPECT_EQ(searchCounter(model.search.value()), QStringLiteral("1/3"));
  EXPECT_EQ(page.inspector().selectedId.value(), QStringLiteral("5"));
  EXPECT_TRUE(model.showDetails.value());  // a narrow panel brings the details forward
  // From the first hit a step back wraps to the third, node 7. step() gives the test nothing to
  // run to its end, so the selection is awaited.
  model.step(-1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return page.inspector().selectedId.value() == QStringLiteral("7"); }, 2000));
  EXPECT_EQ(searchCounter(model.search.value()), QStringLiteral("3/3"));
  runTask(model.find(QStringLiteral("   ")));
  EXPECT_TRUE(model.search.value().hits.isEmpty());
  EXPECT_EQ(page.inspector().selectedId.value(), QStringLiteral("7"));  // a blank search keeps the selection
}

}  // namespace
}  // namespace quorindal::test

namespace quorindal::test {
namespace {

TEST(DomTreeEditing, DropPlacesFollowThePointerWithinTheRow) {
  struct Case {
    bool element;
    double y;
    DropPlace place;
  };
  // Rows are 24 high. An element has a middle zone that drops inside it, starting at 7.2, or 30 %
  // of the height, with that edge included. Other nodes cannot hold children, so they split at
  // half: 11 is before, 12 is after.
  const Case cases[] = {{true, 5, DropPlace::before},   {true, 12, DropPlace::inside},  {true, 20, DropPlace::after},
                        {true, 7.2, DropPlace::inside}, {false, 11, DropPlace::before}, {false, 12, DropPlace::after}};
  for (const Case& c : cases) EXPECT_EQ(dropPlaceAt(c.element, c.y, 24), c.place) << c.element << " " << c.y;
  DomNode node;
  // The page's fixed skeleton cannot be dragged, unlike an ordinary element such as section.
  for (const char* tag : {"html", "head", "body"}) {
    node.tag = QString::fromLatin1(tag);
    EXPECT_FALSE(domRowDraggable(node)) << tag;
  }
  node.tag = QStringLiteral("section");
  EXPECT_TRUE(domRowDraggable(node));
  // Emptying an attribute removes it, except for class and id, which stay with an empty value. A
  // single space does not count as empty.
  EXPECT_TRUE(emptiedAttributeRemoves(QStringLiteral("title"), QString()));
  EXPECT_FALSE(emptiedAttributeRemoves(QStringLiteral("class"), QString()));
  EXPECT_FALSE(emptiedAttributeRemoves(QStringLiteral("id"), QString()));
  EXPECT_FALSE(emptiedAttributeRemoves(QStringLiteral("title"), QStringLiteral(" ")));
}

}  // namespace
}  // namespace quorindal::test

#include "ui/screens/browser/browser_network_model.h"

namespace quorindal::test {
namespace {

// The other fields keep their defaults, so a test sets only those it is about.
ResourceEntry resource(const QString& url, const QString& type = QStringLiteral("other")) {
  ResourceEntry e;
  e.url = url;
  e.type = type;
  return e;
}

TEST(NetworkModelTest, TheReportedTypeWinsThenTheAddressEndingBeforeItsQuery) {
  // A type such as image or fetch decides by itself. "other" and "link" say too little, so the
  // ending of the address decides, whatever its case and without the query: APP.JS?x=1 is a
  // script. A fragment is not cut off, so f.woff2#a has no known ending and stays other.
  const std::tuple<const char*, const char*, NetType> cases[] = {
      {"http://h/a.html", "document", NetType::doc},   {"http://h/APP.JS?x=1", "other", NetType::script},
      {"http://h/m.mjs", "other", NetType::script},    {"http://h/s.css", "link", NetType::css},
      {"http://h/s", "link", NetType::other},          {"http://h/p.JPEG", "other", NetType::img},
      {"http://h/x", "image", NetType::img},           {"http://h/api", "fetch", NetType::xhr},
      {"http://h/f.woff2", "other", NetType::font},    {"http://h/f.woff2#a", "other", NetType::other},
      {"http://h/pix.svg#a\\'b", "img", NetType::img},
  };
  for (const auto& [url, type, expected] : cases)
    EXPECT_EQ(netTypeOf(resource(QString::fromUtf8(url), QString::fromUtf8(type))), expected) << url << " " << type;
}

TEST(NetworkModelTest, RowsMarkFailuresAndRoundTimesAndTheFilterComparesAsSpecified) {
  ResourceEntry ok = resource("http://h/a", "fetch");
  // 399 is the last status that passes and 400 the first that counts as failed.
  ok.status = 399;
  ok.duration = 12.5;
  ResourceEntry bad = resource("http://h/B", "Script");
  bad.status = 400;
  ResourceEntry broken = resource("http://h/c");
  broken.status = 200;
  // An error wins over the status: the row shows the cross even with a 200.
  broken.error = QStringLiteral("net::ERR");
  EXPECT_FALSE(netFailed(ok));
  EXPECT_TRUE(netFailed(bad));
  EXPECT_EQ(netStatusText(broken), QStringLiteral("\u2715"));
  EXPECT_EQ(netStatusText(ok), QStringLiteral("399"));
  // 12.5 rounds up to 13. An entry without a duration gets an empty text, not 0 ms.
  EXPECT_EQ(netDurationText(ok), QStringLiteral("13 ms"));
  EXPECT_EQ(netDurationText(bad), QString());
  const QList<ResourceEntry> all{ok, bad, broken};
  EXPECT_EQ(netShown(all, NetType::all, QStringLiteral(" b ")).size(), 1);     // the address, lower-cased
  // The entry reports "Script" with a capital, and types are compared without lowering them, so
  // nothing is found.
  EXPECT_EQ(netShown(all, NetType::all, QStringLiteral("script")).size(), 0);  // the type, as reported
  EXPECT_EQ(netShown(all, NetType::all, QStringLiteral("fetch")).size(), 1);
  EXPECT_EQ(netShown(all, NetType::xhr, QString()), (QList<ResourceEntry>{ok}));
  // Only addresses in the list are added up: a counts 10, c counts 0, and the 99 of z is left out.
  EXPECT_EQ(netKnownBytes(all, {{"http://h/a", 10}, {"http://h/c", 0}, {"http://h/z", 99}}), 10);
}

}  // namespace
}  // namespace quorindal::test

#include "ui/screens/browser/browser_performance_model.h"

namespace quorindal::test {
namespace {

TEST(PerformanceModelTest, OnlyMeasuresAbove0ShowAndTheLatestMilestoneSetsTheScale) {
  PerfReport report;
  EXPECT_TRUE(perfEmpty(report));
  // An empty report has a scale of 1 rather than 0, so the scale can still serve as a divisor.
  EXPECT_DOUBLE_EQ(perfScale(report), 1);
  report.timing = {{"redirect", 0}, {"dns", 1.2}, {"tls", 0}, {"ttfb", 8}, {"load", 0}, {"domInteractive", 40}};
  report.paints = {{"first-paint", 55}, {"largest-contentful-paint", 70}};
  const auto keys = [](const QList<PerfMeasure>& list) {
    QStringList out;
    for (const PerfMeasure& m : list) out << m.key;
    return out;
  };
  // Plain HTTP: no TLS row; no redirect row either.
  EXPECT_EQ(keys(perfPhases(report)), (QStringList{"dns", "ttfb"}));
  // A page still loading has no "load": the scale is the largest milestone left.
  EXPECT_EQ(keys(perfMilestones(report)), (QStringList{"first-paint", "largest-contentful-paint", "domInteractive"}));
  // The largest of 55, 70 and 40; the load time of 0 takes no part.
  EXPECT_DOUBLE_EQ(perfScale(report), 70);
  report.timing.clear();
  report.count = 2;
  EXPECT_FALSE(perfEmpty(report));  // resources alone still make a report
  // Script and css are equal in their first number, so the second one, 10 against 50, puts script
  // last.
  report.byType = {{"script", {1, 10}}, {"img", {3, 900}}, {"css", {1, 50}}};
  EXPECT_EQ(perfTypes(report).first().first, QStringLiteral("img"));
  EXPECT_EQ(perfTypes(report).last().first, QStringLiteral("script"));
}

}  // namespace
}  // namespace quorindal::test

#include "ui/screens/browser/browser_css_color.h"

namespace quorindal::test {
namespace {

TEST(CssColorTest, NamesHexAndFunctionsReadAsTheirColoursAndOthersAsNothing) {
  // Short hex doubles each digit, and a fourth or eighth digit position carries the alpha.
  // Functions take commas or spaces. Channels are rounded and held within 0 to 255, so 300, -5,
  // 12.6 becomes 255, 0, 13, and 50 % alpha becomes 128. A hue wraps around the circle: -120 is
  // 240, blue. Names are trimmed and matched in any case, but only some are known.
  const std::pair<const char*, std::optional<QColor>> cases[] = {
      {"#abc", QColor(0xaa, 0xbb, 0xcc)},
      {"#abcd", QColor(0xaa, 0xbb, 0xcc, 0xdd)},
      {"#3a6b9c", QColor(0x3a, 0x6b, 0x9c)},
      {"#3a6b9c80", QColor(0x3a, 0x6b, 0x9c, 0x80)},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"#+1234", std::nullopt},
      {"RED", QColor(255, 0, 0)},
      {"  red ", QColor(255, 0, 0)},
      {"grey", QColor(128, 128, 128)},
      {"gray", QColor(128, 128, 128)},
      {"transparent", QColor(0, 0, 0, 0)},
      {"chartreuse", std::nullopt},
      {"rgb(255 0 0 / 50%)", QColor(255, 0, 0, 128)},
      {"rgb(300, -5, 12.6)", QColor(255, 0, 13)},
      {"rgb(10, 20)", std::nullopt},
      {"hsl(-120, 100%, 50%)", QColor(0, 0, 255)},
      {"hsla(120deg 100% 25% / 0.5)", QColor(0, 128, 0, 128)},
      {"", std::nullopt},
  };
  // Unreadable text gives no value at all, which keeps it apart from black and from transparent.
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseCssColor(QString::fromUtf8(text)), expected) << text;
}

TEST(CssColorTest, OpaqueColoursWriteAsHexAndOthersAsRgba) {
  EXPECT_EQ(cssOf(QColor(255, 0, 0)), QStringLiteral("#ff0000"));
  EXPECT_EQ(cssOf(QColor::fromRgbF(1, 0, 0, 0.5)), QStringLiteral("rgba(255, 0, 0, 0.5)"));
  // Not fully opaque, so it is still written as rgba, even though its alpha rounds to 1.0.
  EXPECT_TRUE(cssOf(QColor::fromRgbF(0, 0, 1, 0.995)).endsWith(QStringLiteral(", 1.0)")));
  EXPECT_EQ(cssOf(QColor::fromRgbF(0, 0, 1, 0)), QStringLiteral("rgba(0, 0, 255, 0.0)"));
}

TEST(ComputedRowsTest, TheFilterMatchesNamesOrValuesWhateverTheCaseAndEmptyValuesNeverShow) {
  const TextPairs computed{{"width", "120px"}, {"color", "rgb(10, 20, 30)"},         {"-webkit-locale", "auto"},
                           {"content", ""},    {"background-color", "RGB(1, 2, 3)"}, {"font-family", "Foo, serif"}};
  // Compares the names alone, in the order of the rows, so sorting is checked along with
  // filtering.
  const auto names = [&](const QString& filter) {
    QStringList out;
    for (const auto& [name, value] : computedRows(computed, filter)) out << name;
    return out;
  };
  const std::pair<const char*, QStringList> cases[] = {
      // Character-code order: the prefixed names first; the empty value is never a row.
      {"", {"-webkit-locale", "background-color", "color", "font-family", "width"}},
      {"  COLOR ", {"background-color", "color"}},
      {"20, 30", {"color"}},             // only the value holds it
      {"rgb(1,", {"background-color"}},  // a value in capitals still matches
      {"content", {}},
      {"serif", {"font-family"}},
  };
  // "rgb(1," also shows that the comma counts: it finds RGB(1, 2, 3) but not rgb(10, 20, 30). The
  // filter "content" matches a name, yet gives no row because its value is empty.
  for (const auto& [filter, expected] : cases) EXPECT_EQ(names(filter), expected) << filter;
  EXPECT_EQ(computedCopyText({"color", "red"}), QStringLiteral("color: red;"));
}

TEST(A11yFactsTest, TheWarningStandsApartAndKnownKeysComeFirstThenTheOthersByName) {
  // Role, name, focusable, tabindex, contrast and lang come in this fixed order, whatever order
  // the page sent. The rest follow by name, so aria-expanded moves ahead of aria-label. The
  // warning leaves the list for its own field, and a fact with an empty value, like the name of
  // the image, is dropped.
  const std::pair<TextPairs, A11yFacts> cases[] = {
      {{{"warning", "img without alt"}, {"role", "img"}, {"name", ""}}, {"img without alt", {{"role", "img"}}}},
      {{{"lang", "fr"},
        {"aria-label", "Close"},
        {"contrast", "4.5:1"},
        {"aria-expanded", "false"},
        {"role", "button"},
        {"focusable", "yes"},
        {"name", "Close"},
        {"tabindex", "0"}},
       {QString(),
        {{"role", "button"},
         {"name", "Close"},
         {"focusable", "yes"},
         {"tabindex", "0"},
         {"contrast", "4.5:1"},
         {"lang", "fr"},
         {"aria-expanded", "false"},
         {"aria-label", "Close"}}}},
      {{}, {}},
  };
  for (const auto& [a11y, expected] : cases) EXPECT_EQ(a11yFacts(a11y), expected);
}

// The variables of a page answering "allVars" and "setVar" as the script would; what was set is
// recorded with the element it went to.
class VariablesModelTest : public ::testing::Test {
 protected:
  VariablesModelTest() {
    page.useClock(clock);
    page.attach(&engine);
    engine.reply = [this](const Json& request) -> std::optional<QString> {
      const std::string m = request.value("m", "");
      if (m == "allVars") {
        // Shows which calls read the page's list again and which do not.
        ++loads;
        return QStringLiteral(R"([{"name":"--accent","value":"#FF0000","scope":":root"},)"
                              R"({"name":"--gap","value":"4px","scope":".grid"}])");
      }
      if (m == "setVar") {
        // Recorded as name=value@id, with "root" standing for a request whose id is not a text.
        sets << QString::fromStdString(request["name"].get<std::string>()) + "=" +
                    QString::fromStdString(request["value"].get<std::string>()) + "@" +
                    (request["id"].is_string() ? QString::fromStdString(request["id"].get<std::string>()) : "root");
        return QStringLiteral("{\"ok\":true}");
      }
      return std::nullopt;
    };
  }
  static ElementDetailsPtr element(const char* id) {
    auto details = std::make_shared<ElementDetails>();
    details->id = id;
    // --accent also exists in the page's list, while --Pad is the element's alone, so the names
    // tell which list is showing. The capitals are there for the filter tests.
    details->vars = {{"--accent", "#FF0000", ".card"}, {"--Pad", "2PX", ".card"}};
    return details;
  }
  static QStringList names(const QList<CssVariable>& vars) {
    QStringList out;
    for (const CssVariable& v : vars) out << v.name;
    return out;
  }

  // As in the tree fixture, the clock and the engine are declared first so that they outlive the
  // page attached to them.
  ManualClock clock;
  InspectorEngine engine;
  WebPage page{QStringLiteral("t1"), QString()};
  int loads = 0;
  QStringList sets;
};

TEST_F(VariablesModelTest, WithoutAnElementThePageListShowsAndChangesGoToTheRootElement) {
  VariablesModel model(page.inspector(), nullptr);
  EXPECT_TRUE(model.pageScope.value());
  EXPECT_TRUE(model.shown().isEmpty());  // nothing until the page answers
  runTask(model.load());
  EXPECT_EQ(names(model.shown()), (QStringList{"--accent", "--gap"}));
  // No target id means the root element.
  EXPECT_EQ(model.target(), std::nullopt);
  // The name is trimmed and gets its leading dashes if they are not there; --ready, which has
  // them, is left as it is.
  runTask(model.add("  spacing ", "8px"));
  runTask(model.add("--ready", "1"));
  EXPECT_EQ(sets, (QStringList{"--spacing=8px@root", "--ready=1@root"}));
  // One read for load() and one for each of the two additions.
  EXPECT_EQ(loads, 3);  // each change reads the page's list again
}

TEST_F(VariablesModelTest, AnElementShowsItsOwnUntilThePageIsChosenAndTheFilterReadsNamesAndValues) {
  VariablesModel model(page.inspector(), element("7"));
  EXPECT_FALSE(model.pageScope.value());
  runTask(model.load());
  EXPECT_EQ(names(model.shown()), (QStringList{"--accent", "--Pad"}));
  EXPECT_EQ(model.target(), std::optional<QString>("7"));
  // The filter is trimmed and case is ignored on both sides, so it finds the value 2PX.
  model.filter.set(" 2px ");  // a value in capitals
  EXPECT_EQ(names(model.shown()), (QStringList{"--Pad"}));
  model.filter.set("ACC");
  EXPECT_EQ(names(model.shown()), (QStringList{"--accent"}));
  // A live try sends without reading the list; the page scope aims at the root element.
  runTask(model.set("--accent", "blue", false));
  model.pageScope.set(true);
  // The filter "ACC" still applies after the switch to the page's list, so --gap stays out.
  EXPECT_EQ(names(model.shown()), (QStringList{"--accent"}));
  runTask(model.set("--accent", "green"));
  EXPECT_EQ(sets, (QStringList{"--accent=blue@7", "--accent=green@root"}));
  // One read for load() and one for green; trying blue with false as the last argument added none.
  EXPECT_EQ(loads, 2);
  // The selection going away leaves nothing of the element to show.
  model.pageScope.set(false);
  // With the element's scope chosen and no element, the list is empty; it does not fall back to
  // the page's variables.
  model.setDetails(nullptr);
  EXPECT_TRUE(model.shown().isEmpty());
  EXPECT_EQ(model.target(), std::nullopt);
}

}  // namespace
}  // namespace quorindal::test
