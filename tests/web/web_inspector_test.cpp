/*
 * Drives the inspector through a real page attached to a fake engine and a hand-moved clock. A
 * request first makes sure the inspector script is in the document, then travels as a small JSON
 * message; the fake engine logs it in sent and answers through reply. The tests compare that log
 * and the observable state, such as the selection and the tree revision, after edits, navigations
 * and picks. What the inspector knows about the script has to be dropped when the document
 * changes, and several tests turn on that.
 */
#include "web/inspector/web_inspector.h"

#include "support/fake_inspector_engine.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "web/inspector/inspector_script.h"
#include "web/web_page.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

class WebInspectorTest : public ::testing::Test {
 protected:
  WebInspectorTest() {
    page.useClock(clock);
    page.attach(&engine);
  }
  WebInspector& inspector() { return page.inspector(); }
  // Returns the log and empties it in one step, so an expectation sees only what was sent since
  // the previous call.
  QStringList takeSent() { return std::exchange(engine.sent, {}); }

  // The page is declared last and so destroyed first, while the clock and engine it was given
  // still exist.
  test::ManualClock clock;
  test::InspectorEngine engine;
  WebPage page{QStringLiteral("t1"), QString()};
};

// With no view the select returns no details, yet the id is stored, so the choice is not lost; the
// details stay null.
TEST_F(WebInspectorTest, WithoutALiveViewNothingIsSentAndASelectKeepsTheId) {
  page.detach();
  EXPECT_TRUE(test::runTask(inspector().children(std::nullopt)).isEmpty());
  EXPECT_EQ(test::runTask(inspector().select(QStringLiteral("q3"))), nullptr);
  EXPECT_EQ(inspector().selectedId.value(), QStringLiteral("q3"));
  EXPECT_EQ(inspector().selected.value(), nullptr);
  EXPECT_TRUE(engine.sent.isEmpty());
}

TEST_F(WebInspectorTest, TheScriptIsInstalledOncePerDocument) {
  test::runTask(inspector().children(std::nullopt));
  test::runTask(inspector().children(std::nullopt));
  // The first request finds no script and installs it before its own message. The second goes
  // straight out, because the answer is remembered for this document.
  EXPECT_EQ(takeSent(),
            (QStringList{"presence", "script", R"({"m":"children","id":null})", R"({"m":"children","id":null})"}));
  // A new document has no script; the next request tests and installs again.
  engine.installed = false;
  page.startedLoading(QStringLiteral("http://h.test/"));
  test::runTask(inspector().search(QStringLiteral("nav")));
  EXPECT_EQ(takeSent(), (QStringList{"presence", "script", R"({"m":"search","q":"nav"})"}));
}

// The tree reloads as a navigation starts, while the old document, script and all, still
// answers; the new one arrives without the script.
TEST_F(WebInspectorTest, ARequestBeforeTheNewDocumentArrivesDoesNotLeaveItWithoutTheScript) {
  // The old document still holds the script, so the request below finds it present. If that
  // finding outlived the load, the new document would be sent messages it has no script to answer.
  engine.installed = true;
  page.startedLoading(QStringLiteral("http://h.test/"));
  test::runTask(inspector().children(std::nullopt));
  engine.installed = false;
  const int revision = inspector().treeRevision.value();
  page.finishedLoading(QStringLiteral("http://h.test/"));
  EXPECT_EQ(inspector().treeRevision.value(), revision + 1);  // the tree reads the loaded document
  // Clears the log so that the expectation below covers only the first request after the load.
  takeSent();
  test::runTask(inspector().children(std::nullopt));
  EXPECT_EQ(takeSent(), (QStringList{"presence", "script", R"({"m":"children","id":null})"}));
}

// A "null" or empty reply is an ordinary "no result" and leaves the script counted as installed.
// Text that does not parse casts doubt on that, so the next request tests for presence again.
TEST_F(WebInspectorTest, EmptyRepliesGiveNothingAndAnUnreadableOneMakesTheNextRequestTestAgain) {
  for (const char* answer : {"null", ""}) {
    engine.reply = [&](const Json&) { return QString::fromUtf8(answer); };
    EXPECT_EQ(test::runTask(inspector().call(QStringLiteral("nothing"))), std::nullopt) << answer;
  }
  takeSent();
  // This also replaces the previous lambda, which refers to the loop's variable and must not run
  // once the loop is over.
  engine.reply = [](const Json&) { return QStringLiteral("{oops"); };
  EXPECT_EQ(test::runTask(inspector().call(QStringLiteral("fonts"))), std::nullopt);
  test::runTask(inspector().call(QStringLiteral("fonts")));
  // The first message goes out without a test, since the loop's requests had settled it. The
  // second tests, finds the script still there and does not install it again.
  EXPECT_EQ(takeSent(), (QStringList{R"({"m":"fonts"})", "presence", R"({"m":"fonts"})"}));
}

TEST_F(WebInspectorTest, TreeEditsRaiseTheRevisionAndRemovingTheSelectionClearsIt) {
  engine.reply = [](const Json& request) -> std::optional<QString> {
    if (request["m"] == "select") return QStringLiteral(R"({"id": "q5", "selector": "#s"})");
    if (request["m"] == "move") return QStringLiteral(R"({"ok": false})");
    return QStringLiteral(R"({"ok": true})");
  };
  test::runTask(inspector().select(QStringLiteral("q5")));
  ASSERT_NE(inspector().selected.value(), nullptr);
  const int before = inspector().treeRevision.value();

  EXPECT_FALSE(test::runTask(inspector().move(QStringLiteral("q5"), QStringLiteral("q9"), DropPlace::inside)));
  // The revision rises even though the page refused the move, so the tree is read again whatever
  // the reply says.
  EXPECT_EQ(inspector().treeRevision.value(), before + 1);
  takeSent();

  test::runTask(inspector().remove(QStringLiteral("q5")));
  EXPECT_EQ(inspector().treeRevision.value(), before + 2);
  EXPECT_EQ(inspector().selectedId.value(), std::nullopt);
  EXPECT_EQ(inspector().selected.value(), nullptr);
  // Clearing the selection also sends a highlight with a null id, which follows the removal.
  EXPECT_EQ(takeSent(), (QStringList{R"({"m":"remove","id":"q5"})", R"({"m":"highlight","id":null})"}));

  // Style edits reload the details but leave the tree alone.
  test::runTask(inspector().setInlineStyle(QStringLiteral("q5"), QStringLiteral("color"), QStringLiteral("red")));
  EXPECT_EQ(inspector().treeRevision.value(), before + 2);
}

TEST_F(WebInspectorTest, MarkupWithoutAnElementClearsTheSelection) {
  engine.reply = [](const Json& request) -> std::optional<QString> {
    if (request["m"] == "select") return QStringLiteral(R"({"id": "q2"})");
    // A null id in the reply means the new markup left no element to select, so the old selection
    // cannot stand.
    if (request["m"] == "setOuterHtml") return QStringLiteral(R"({"id": null})");
    return std::nullopt;
  };
  test::runTask(inspector().select(QStringLiteral("q2")));
  test::runTask(inspector().setOuterHtml(QStringLiteral("q2"), QStringLiteral("just text")));
  EXPECT_EQ(inspector().selectedId.value(), std::nullopt);
}

// An inline rule has no sheet or path, so its edit is addressed to the selected element's id. A
// sheet rule is addressed by sheet index and path and carries no element id. In both cases a
// select of q4 follows, which reloads the details after the edit.
TEST_F(WebInspectorTest, RulePropertiesGoToTheInlineStyleOrToTheirSheet) {
  const CssRule inlineRule{.selector = "element.style", .inline_ = true};
  const CssRule sheetRule{.selector = ".a", .sheet = 1, .path = {2, 0}};

  test::runTask(inspector().setRuleProperty(inlineRule, QStringLiteral("color"), QStringLiteral("red"), true));
  EXPECT_TRUE(takeSent().isEmpty());  // no element selected: nothing to write into

  engine.reply = [](const Json& request) -> std::optional<QString> {
    if (request["m"] == "select") return QStringLiteral(R"({"id": "q4"})");
    return QStringLiteral(R"({"ok": true})");
  };
  test::runTask(inspector().select(QStringLiteral("q4")));
  takeSent();
  test::runTask(inspector().setRuleProperty(inlineRule, QStringLiteral("color"), QStringLiteral("red"), true));
  test::runTask(inspector().setRuleProperty(sheetRule, QStringLiteral("color"), QStringLiteral("blue"), true));
  test::runTask(inspector().toggleRuleProperty(sheetRule, {.name = "color"}, false));
  EXPECT_EQ(takeSent(),
            (QStringList{R"({"m":"setInline","id":"q4","name":"color","value":"red"})", R"({"m":"select","id":"q4"})",
                         R"({"m":"setRuleProp","sheet":1,"path":[2,0],"name":"color","value":"blue","important":true})",
                         R"({"m":"select","id":"q4"})",
                         R"({"m":"toggleRuleProp","sheet":1,"path":[2,0],"name":"color","on":false})",
                         R"({"m":"select","id":"q4"})"}));
}

TEST_F(WebInspectorTest, ANewDocumentGetsTheOverlaysAgainAfterAPauseButNotMeasuring) {
  engine.reply = [](const Json&) { return QStringLiteral(R"({"ok": true})"); };
  test::runTask(inspector().setMeasuring(true));
  page.startedLoading(QStringLiteral("http://h.test/2"));
  // With measuring alone switched on, a navigation schedules nothing, though the measuring flag
  // stays set.
  EXPECT_EQ(clock.pendingCalls(), 0);
  EXPECT_TRUE(inspector().measuring.value());

  test::runTask(inspector().setOutlines(true));
  test::runTask(inspector().setLayoutOverlay(true));
  // The new document starts without the script, so restoring the overlays has to install it first.
  engine.installed = false;
  page.startedLoading(QStringLiteral("http://h.test/3"));
  takeSent();
  // The pause is 300 ms from the start of the load: nothing is sent at 299, and at 300 both
  // overlays go out in one run. Measuring is still on but is missing from the messages.
  clock.advance(299ms);
  EXPECT_TRUE(engine.sent.isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(takeSent(), (QStringList{"presence", "script", R"({"m":"outlines","on":true})",
                                     R"({"m":"layout","id":null,"on":true})"}));
}

TEST_F(WebInspectorTest, IndexedDatabasesAreReadFromTheSecondListing) {
  int asked = 0;
  engine.reply = [&](const Json&) {
    // The first listing is empty and the second has the data, so a result taken from the first
    // would fail the final comparison.
    return ++asked == 1 ? QStringLiteral("{}") : QStringLiteral(R"({"shop": 3, "bad": "x", "huge": 1e40})");
  };
  QMap<QString, qint64> found;
  bool done = false;
  // The lambda is a named local because its captures live in the closure object, which must
  // outlast the suspended coroutine. The task is held here, not run to its end in one call, so
  // that the clock can be moved while it waits.
  auto reading = [&]() -> QCoro::Task<void> {
    QCoro::Task<QMap<QString, qint64>> listing = inspector().indexedDatabases();
    found = co_await std::move(listing);
    done = true;
  };
  QCoro::Task<void> task = reading();
  // A QCoro task starts running at once, so the first listing has been asked for before the clock
  // moves. The second follows 120 ms later.
  EXPECT_EQ(asked, 1);
  clock.advance(119ms);
  EXPECT_EQ(asked, 1);
  clock.advance(1ms);
  ASSERT_TRUE(done);
  // The text value is dropped, and 1e40, beyond the range of qint64, is clamped to its maximum.
  EXPECT_EQ(found, (QMap<QString, qint64>{{"shop", 3}, {"huge", std::numeric_limits<qint64>::max()}}));
}

TEST_F(WebInspectorTest, APickSelectsOnlyWhatReadsAsAnElementsDetails) {
  page.picking.set(true);
  // An array is no element details, so nothing is selected, but the pick still ends picking mode.
  page.elementPicked(QStringLiteral("[\"q1\"]"));
  EXPECT_FALSE(page.picking.value());
  EXPECT_EQ(inspector().selectedId.value(), std::nullopt);
  page.elementPicked(QStringLiteral(R"({"id": "q8", "selector": "a.more"})"));
  EXPECT_EQ(inspector().selectedId.value(), QStringLiteral("q8"));
  ASSERT_NE(inspector().selected.value(), nullptr);
  EXPECT_EQ(inspector().selected.value()->selector, QStringLiteral("a.more"));
}

}  // namespace
}  // namespace quorindal
