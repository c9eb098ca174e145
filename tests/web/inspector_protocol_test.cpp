// The inspector script in a real page: headless Chromium, pages from our web server.
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/test_web_server.h"
#include "web/inapp_web_host.h"
#include "web/inspector/web_inspector.h"
#include "web/web_page.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// The tests lean on the layout of this page. The list's div must stay the first of two divs
// directly under body, or the expected selector div:nth-of-type(1) changes. The p.lead rule is the
// more specific one and .lead carries !important, which sets up the cascade test. The comment must
// stay body's first child.
const QByteArray kPage = R"(<!doctype html><html><head><title>Inspect</title><style id="site">
#grid { display: grid; grid-template-columns: 100px 100px; column-gap: 10px; }
.card:hover { color: rgb(255, 0, 0); }
p.lead { margin-left: 3px; }
.lead { margin-left: 9px !important; }
:root { --accent: #123456; }
</style></head><body><!-- note -->
<section id="s"><div id="inner"><p class="lead card">Card <a id="go" href="/elsewhere.html">go</a></p></div></section>
<div><ul><li>one</li><li>two</li><li>three</li></ul></div>
<main id="navigation-area">x</main>
<div id="grid"><span>a</span><span>b</span></div>
</body></html>)";

// Gives each test its own server, host, page and shown view, so edits made by one test don't reach
// another. Requests go in either through call, which passes by the inspector as the application
// does, or through js, which evaluates in the page and so checks the inspector's answers
// independently.
class InspectorPageTest : public ::testing::Test {
 protected:
  // The page has to be served before WebPage is given its address. The view is sized and shown
  // because later tests need a real layout: they read box positions and click at them. A failed
  // wait here makes GoogleTest skip the test body, while TearDown still runs.
  void SetUp() override {
    server.serve(QStringLiteral("/p.html"), kPage);
    page = std::make_unique<WebPage>(QStringLiteral("i1"), server.url(QStringLiteral("/p.html")));
    view.reset(host->buildView(*page, nullptr));
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->loading.value() && page->progress.value() == 100; }, 20000));
  }
  // The view was built for the page, so it goes first; the host and the server are members and
  // outlive both.
  void TearDown() override {
    view.reset();
    page.reset();
  }

  // Opens another page of the server in the same tab.
  void openPage(const QString& path, const QByteArray& html) {
    server.serve(path, html);
    // A load counts as done only after it has been seen to start, since the previous page already
    // left loading at false. Both flags latch, so a load that begins and ends between two polls of
    // the wait is still noticed.
    bool started = false;
    bool done = false;
    // Connected before open is called, so the change to loading cannot slip by unseen.
    const QMetaObject::Connection link = QObject::connect(&page->loading, &NotifierSignals::changed, [&] {
      if (page->loading.value()) started = true;
      if (started && !page->loading.value()) done = true;
    });
    page->open(server.url(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    QObject::disconnect(link);
  }
  WebInspector& inspector() { return page->inspector(); }
  // Sends one request by its protocol name and hands back the parsed reply. The tests below read
  // an empty optional as the script giving nothing for the request, as for selecting a comment
  // node.
  std::optional<Json> call(const char* method, Json args = Json::object()) {
    return test::runTask(inspector().call(QString::fromLatin1(method), std::move(args)));
  }
  // The reply text exactly as the script gives it.
  QString raw(const QString& argument) {
    call("clear");  // installs the script
    // The argument is pasted in as JavaScript source, not as data. A caller can therefore pass an
    // object literal or, with quotes of its own, a string holding JSON.
    return js(QStringLiteral("window.__qInspector.call(") + argument + QLatin1Char(')'));
  }
  QString js(const QString& expression) {
    return test::runTask(page->engine()->evaluate(expression)).value_or(QStringLiteral("<none>"));
  }
  // The inspector id of the first element a selector matches.
  std::string idOf(const char* selector) {
    const std::optional<Json> hits = call("search", Json{{"q", selector}});
    // The emptiness check must come before the index: reading past the end of a const Json array
    // is undefined. A miss yields the text "none", which then travels on as an ordinary id.
    if (!hits || !hits->is_array() || hits->empty()) return "none";
    return (*hits)[0]["id"].get<std::string>();
  }

  // Members are destroyed in reverse order, so the server declared first is the last to go.
  test::TestWebServer server;
  std::shared_ptr<InAppWebHost> host = std::make_shared<InAppWebHost>();
  std::unique_ptr<WebPage> page;
  std::unique_ptr<QWidget> view;
};

TEST_F(InspectorPageTest, RequestsAnswerAsTheProtocolSays) {
  // The same request as an object and as a JSON string gets the same answer, and an unknown method
  // gives null instead of an error.
  EXPECT_EQ(raw(QStringLiteral(R"({"m": "nothing"})")), QStringLiteral("null"));
  EXPECT_EQ(raw(QStringLiteral(R"('{"m": "nothing"}')")), QStringLiteral("null"));
  // Just the first nine characters are compared, the length of {"error": itself, because the
  // message after it is not fixed by the test.
  EXPECT_EQ(raw(QStringLiteral(R"('{not json')")).left(9), QStringLiteral("{\"error\":"));

  // Without an id the level is the document element alone, still wrapped in a list.
  const std::optional<Json> roots = call("children");
  ASSERT_TRUE(roots && roots->size() == 1);
  EXPECT_EQ((*roots)[0]["tag"], "html");

  // The body's first listed child is the comment; selecting it gives nothing.
  const std::optional<Json> body = call("children", Json{{"id", idOf("body")}});
  ASSERT_TRUE(body && !body->empty());
  EXPECT_EQ((*body)[0]["type"], "comment");
  EXPECT_EQ((*body)[0]["text"], "note");
  EXPECT_EQ(call("select", Json{{"id", (*body)[0]["id"]}}), std::nullopt);

  // Ids that resolve to nothing.
  EXPECT_EQ(call("children", Json{{"id", "q9999"}}), Json::array());
  // The shape of the answer for an id that resolves to nothing depends on the method: children
  // gives an empty list, scrollTo an object with ok false, and setAttr nothing at all.
  EXPECT_EQ(call("scrollTo", Json{{"id", "q9999"}}), (Json{{"ok", false}}));
  EXPECT_EQ(call("setAttr", Json{{"id", "q9999"}, {"name", "a"}, {"value", "b"}}), std::nullopt);
}

// A level asked in parts: the parts join into the whole list, and rows tell hidden elements
// whether or not they have a box.
TEST_F(InspectorPageTest, ALevelAskedInPartsJoinsIntoTheWholeList) {
  // Body gets 26 listed children: div, p, span, two more divs and the comment make 6, and the loop
  // adds 20 b elements. The line breaks between them are text nodes that are not listed, and
  // #inside sits one level deeper.
  QByteArray html = R"(<!doctype html><html><body>
<div id="none" style="display:none">a</div><p hidden>b</p><span>c</span>
<div style="position:fixed">d</div><div style="display:none"><i id="inside">e</i></div><!-- note -->)";
  for (int i = 0; i < 20; ++i) html += "<b>" + QByteArray::number(i) + "</b>";
  openPage(QStringLiteral("/long.html"), html + "</body></html>");
  const Json body = idOf("body");
  const std::optional<Json> whole = call("children", Json{{"id", body}});
  ASSERT_TRUE(whole && whole->size() == 26);

  // Two rows guard against easy wrong tests for hidden. A fixed element has no offsetParent
  // although it is visible, and #inside has no box because its parent is display:none, yet its own
  // flag stays false.
  const struct {
    const char* element;
    bool hidden;
  } rows[] = {{"#none", true}, {"p", true}, {"span", false}, {"div[style*=fixed]", false}, {"#inside", false}};
  for (const auto& row : rows) {
    // The path lists the ancestors from html down and leaves out the element itself, so its last
    // item is the parent. The children of that parent are the level on which the element's row
    // appears.
    const std::optional<Json> level =
        call("children", Json{{"id", call("path", Json{{"id", idOf(row.element)}})->back()}});
    ASSERT_TRUE(level) << row.element;
    // Stays null if the row is missing; reading "hidden" from it then gives null, and the
    // comparison fails with the element's name.
    Json found;
    for (const Json& node : *level) {
      if (node["id"] == idOf(row.element)) found = node;
    }
    EXPECT_EQ(found["hidden"], row.hidden) << row.element;
  }

  // Offsets 0, 10 and 20 bring 10, 10 and 6 rows. Comparing the joined list with the whole one
  // covers ids, order and flags together, so a row lost or doubled at a boundary shows up.
  Json joined = Json::array();
  for (int offset = 0; offset < 30; offset += 10) {
    const std::optional<Json> part = call("children", Json{{"id", body}, {"offset", offset}, {"limit", 10}});
    ASSERT_TRUE(part) << offset;
    EXPECT_EQ((*part)["total"], 26);
    EXPECT_EQ((*part)["offset"], offset);
    for (const Json& node : (*part)["nodes"]) joined.push_back(node);
  }
  EXPECT_EQ(joined, *whole);
  // An offset past the end is brought back to the total, here from 40 to 26, and the part is
  // empty.
  EXPECT_EQ(call("children", Json{{"id", body}, {"offset", 40}, {"limit", 10}}),
            (Json{{"total", 26}, {"offset", 26}, {"nodes", Json::array()}}));
  // Without an id the part holds the document element; a missing node has an empty level.
  EXPECT_EQ((*call("children", Json{{"offset", 0}, {"limit", 5}}))["nodes"][0]["tag"], "html");
  // A limit alone is enough to switch the reply from a plain list to an object with total, offset
  // and nodes, even for a missing node.
  EXPECT_EQ(call("children", Json{{"id", "q9999"}, {"limit", 5}}),
            (Json{{"total", 0}, {"offset", 0}, {"nodes", Json::array()}}));
}

TEST_F(InspectorPageTest, SelectorsPathsAndSearch) {
  // An element with an id is named by it alone. Otherwise the selector climbs to the nearest
  // ancestor with an id, or to body, and a step gets nth-of-type where siblings share its tag: the
  // third li has it, its ul, the one ul in the div, does not.
  const struct {
    const char* css;
    const char* selector;
  } cases[] = {
      {"#inner", "#inner"},
      {"ul li:nth-child(3)", "body > div:nth-of-type(1) > ul > li:nth-of-type(3)"},
      {"#go", "#go"},
      {"#grid span", "#grid > span:nth-of-type(1)"},
  };
  for (const auto& c : cases) {
    const std::optional<Json> details = call("select", Json{{"id", idOf(c.css)}});
    ASSERT_TRUE(details) << c.css;
    EXPECT_EQ((*details)["selector"], c.selector) << c.css;
  }
  const std::optional<Json> path = call("path", Json{{"id", idOf("#go")}});
  ASSERT_TRUE(path);
  EXPECT_EQ(path->size(), 5u);  // html, body, section, div, p
  // Not a selector that matches: the id holds the text.
  const std::optional<Json> hits = call("search", Json{{"q", "navigation"}});
  ASSERT_TRUE(hits && hits->size() == 1);
  EXPECT_EQ((*hits)[0]["label"], "main#navigation-area");
}

TEST_F(InspectorPageTest, TheCascadeAndForcedHover) {
  const std::string lead = idOf("p.lead");
  std::optional<Json> details = call("select", Json{{"id", lead}});
  ASSERT_TRUE(details);
  // Nothing points at the card yet, so its hover rule must be absent here; otherwise finding it
  // after the state is forced would prove nothing.
  bool sawHover = false;
  for (const Json& rule : (*details)["rules"]) sawHover = sawHover || rule["selector"] == ".card:hover";
  EXPECT_FALSE(sawHover);
  // The important declaration of the less specific rule wins.
  Json overridden = Json::object();
  // Maps each selector to the flag of the rule's first declaration. That is enough here, since
  // p.lead and .lead declare margin-left and nothing else.
  for (const Json& rule : (*details)["rules"])
    overridden[rule["selector"].get<std::string>()] = rule["props"][0]["overridden"];
  EXPECT_EQ(overridden["p.lead"], true);
  EXPECT_EQ(overridden[".lead"], false);
  EXPECT_EQ(call("pseudo", Json{{"id", lead}, {"state", "hover"}, {"on", true}}), (Json{{"ok", true}}));
  // Details are a snapshot taken by select, so the element is selected again to see the forced
  // state. Both the rule list and the computed colour must follow it.
  details = call("select", Json{{"id", lead}});
  ASSERT_TRUE(details);
  EXPECT_EQ((*details)["pseudo"], (Json::array({"hover"})));
  EXPECT_EQ((*details)["styles"]["color"], "rgb(255, 0, 0)");
  for (const Json& rule : (*details)["rules"]) sawHover = sawHover || rule["selector"] == ".card:hover";
  EXPECT_TRUE(sawHover);
  // A state that is not one of ours is refused, so no text of a request reaches a style sheet.
  EXPECT_EQ(call("pseudo", Json{{"id", lead}, {"state", "hover} body {display:none"}, {"on", true}}), std::nullopt);
}

TEST_F(InspectorPageTest, EditsOfTheTree) {
  const std::string section = idOf("#s");
  const std::string inner = idOf("#inner");
  // Moving the section into its own descendant would make a cycle, so it is refused, and the next
  // line checks that the tree stayed as it was.
  EXPECT_EQ(call("move", Json{{"id", section}, {"target", inner}, {"where", "inside"}}), (Json{{"ok", false}}));
  EXPECT_EQ(js(QStringLiteral("document.getElementById('inner').parentElement.id")), QStringLiteral("s"));
  // The steps of this test build on each other: from here on #inner stands before the section and
  // no longer inside it.
  EXPECT_EQ(call("move", Json{{"id", inner}, {"target", section}, {"where", "before"}}), (Json{{"ok", true}}));
  EXPECT_EQ(js(QStringLiteral("document.getElementById('s').previousElementSibling.id")), QStringLiteral("inner"));

  // Hidden twice, the second hide records "hidden" as the value to restore.
  call("hide", Json{{"id", section}, {"on", true}});
  call("hide", Json{{"id", section}, {"on", true}});
  call("hide", Json{{"id", section}, {"on", false}});
  EXPECT_EQ(js(QStringLiteral("document.getElementById('s').style.visibility")), QStringLiteral("hidden"));

  // The copy gets an inspector id of its own but keeps the id attribute, so #inner matches two
  // elements afterwards.
  const std::optional<Json> copy = call("duplicate", Json{{"id", inner}});
  ASSERT_TRUE(copy);
  EXPECT_NE((*copy)["id"], inner);
  EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#inner').length")), QStringLiteral("2"));

  // Markup of text alone replaces the node and names no element.
  EXPECT_EQ(call("setOuterHtml", Json{{"id", idOf("main")}, {"html", "plain words"}}), (Json{{"id", nullptr}}));
  // A removed node's id resolves to nothing, even when the page puts the node back.
  const std::string grid = idOf("#grid");
  js(QStringLiteral("window.__gone = document.getElementById('grid')"));
  call("remove", Json{{"id", grid}});
  js(QStringLiteral("document.body.append(window.__gone)"));
  // Shows that the node really is back in the document, so the empty level below comes from the
  // forgotten id and not from a detached node.
  EXPECT_EQ(js(QStringLiteral("String(document.getElementById('grid').isConnected)")), QStringLiteral("true"));
  EXPECT_EQ(call("children", Json{{"id", grid}}), Json::array());
}

TEST_F(InspectorPageTest, VariablesSetWithoutAnElementAreTheInspectorsRoot) {
  EXPECT_EQ(call("setVar", Json{{"id", nullptr}, {"name", "--gap"}, {"value", "4px"}}), (Json{{"ok", true}}));
  const std::optional<Json> vars = call("allVars");
  ASSERT_TRUE(vars && vars->is_array());
  // Both start as null, so a variable missing from the list fails the comparisons below, as its
  // scope reads as null.
  Json gap, accent;
  for (const Json& v : *vars) {
    if (v["name"] == "--gap") gap = v;
    if (v["name"] == "--accent") accent = v;
  }
  EXPECT_EQ(gap["scope"], ":root (inspector)");
  EXPECT_EQ(gap["value"], "4px");
  // The page's own variable keeps the plain scope, which tells it apart from one set through the
  // inspector.
  EXPECT_EQ(accent["scope"], ":root");
}

TEST_F(InspectorPageTest, TheBridgeInstallsOnceAndAReloadForgetsTheSelection) {
  // From here the typed methods are used instead of raw requests, so the reading of replies into
  // nodes, hits and details is tested too.
  const QList<DomNode> roots = test::runTask(inspector().children(std::nullopt));
  ASSERT_EQ(roots.size(), 1);
  EXPECT_EQ(roots[0].label(), QStringLiteral("html"));
  const QList<DomNode> top = test::runTask(inspector().children(roots[0].id));
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0].tag, QStringLiteral("head"));
  EXPECT_EQ(top[1].tag, QStringLiteral("body"));

  const QList<SearchHit> hits = test::runTask(inspector().search(QStringLiteral("#go")));
  ASSERT_EQ(hits.size(), 1);
  const ElementDetailsPtr details = test::runTask(inspector().select(hits[0].id));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->selector, QStringLiteral("#go"));

  // Read before the reload, so the wait below looks for an increase over the old document's value,
  // whatever that value was.
  const int revision = inspector().treeRevision.value();
  page->reload();
  ASSERT_TRUE(QTest::qWaitFor([&] { return inspector().treeRevision.value() > revision; }, 10000));
  // Checked right after the revision moves, before the load has to be finished: the old selection
  // must be gone by then, as its id belongs to the old document.
  EXPECT_EQ(inspector().selectedId.value(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->loading.value(); }, 10000));
  // The new document has a script of its own again, with its own ids.
  EXPECT_EQ(test::runTask(inspector().children(std::nullopt)).size(), 1);
  EXPECT_EQ(js(QStringLiteral("typeof window.__qInspector")), QStringLiteral("object"));
}

TEST_F(InspectorPageTest, APickedLinkIsSelectedAndNotFollowed) {
  test::runTask(page->startPicking());
  EXPECT_TRUE(page->picking.value());
  // A click as the user's: through Chromium's input, not a script's.
  const QString center =
      js(QStringLiteral("(function(){var r=document.getElementById('go').getBoundingClientRect();"
                        "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()"));
  // The script rounds the centre to whole numbers because toInt gives 0 for text with a fraction.
  // The result is a pair such as "40,25".
  const QStringList xy = center.split(QLatin1Char(','));
  ASSERT_EQ(xy.size(), 2);
  // Qt WebEngine takes input in an inner widget that the view names as its focus proxy; events
  // sent to the outer view would not reach the page.
  QWidget* target = view->focusProxy() ? view->focusProxy() : view.get();
  const QPoint at(xy[0].toInt(), xy[1].toInt());
  QTest::mouseMove(target, at);
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
  // The pick comes back from the page asynchronously, so the test waits for the details and not
  // just for the click to return.
  ASSERT_TRUE(QTest::qWaitFor([&] { return inspector().selected.value() != nullptr; }, 10000));
  EXPECT_EQ(inspector().selected.value()->selector, QStringLiteral("#go"));
  EXPECT_FALSE(page->picking.value());
  // A link that is not followed gives no event to wait for, so the test allows time for a
  // navigation to show before it checks the address and the server's count.
  QTest::qWait(300);
  EXPECT_TRUE(page->url.value().endsWith(QStringLiteral("/p.html")));
  EXPECT_EQ(server.hits(QStringLiteral("/elsewhere.html")), 0);
}

TEST_F(InspectorPageTest, APickThePageForgesSelectsOnlyWhatItNames) {
  // The page's own world cannot reach the channel; its forged details only name an element.
  js(
      QStringLiteral("document.documentElement.setAttribute('data-quorindal-pick', JSON.stringify({id: 'q1', "
                     "selector: 'forged'})); document.dispatchEvent(new CustomEvent('quorindalpick'))"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return inspector().selected.value() != nullptr; }, 5000));
  // The id is taken from the event, while the selection itself goes through the inspector.
  EXPECT_EQ(inspector().selectedId.value(), QStringLiteral("q1"));
  EXPECT_EQ(js(QStringLiteral("typeof qt === 'undefined' ? 'no channel' : 'channel'")), QStringLiteral("no channel"));
}

// The raw string needs its html delimiter, since the style rgb(1, 2, 3) followed by a quote would
// end a plain one. The script sets the title last, after the database is created and closed, which
// gives the test a moment to wait for.
const QByteArray kAnalysisPage = R"html(<!doctype html><html><head><style>
@keyframes spin { to { transform: rotate(360deg); } }
.spin { animation: spin 2s linear infinite; width: 20px; height: 20px; }
#grid { display: grid; grid-template-columns: 100px 100px; column-gap: 10px; margin-top: 200px; }
</style></head><body style="font-family: Verdana, sans-serif">
<div class="spin"></div><div class="spin"></div>
<div id="top" style="position: absolute; top: 0; left: 10px; width: 50px; height: 30px">top</div>
<div id="l1" style="color: rgb(1, 2, 3)"><div><div><div><div><div><div><b id="deep">deep</b></div></div></div></div></div></div></div>
<div id="grid"><span>a</span><span>b</span></div>
<script>
var open = indexedDB.open('shop', 3);
open.onupgradeneeded = function () { open.result.createObjectStore('items'); };
open.onsuccess = function () { open.result.close(); document.title = 'db ready'; };
</script></body></html>)html";

TEST_F(InspectorPageTest, ThePageAsTheAnalysisReportsIt) {
  openPage(QStringLiteral("/analysis.html"), kAnalysisPage);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return js(QStringLiteral("document.title")) == QStringLiteral("db ready"); }, 10000));

  // Plain HTTP: no TLS time.
  const std::optional<PerfReport> perf = test::runTask(inspector().performance());
  ASSERT_TRUE(perf);
  // The default of -1 makes a missing tls entry fail, where a default of 0 would pass unnoticed.
  EXPECT_EQ(perf->timing.value(QStringLiteral("tls"), -1), 0);
  EXPECT_GT(perf->dom, 10);

  // No font faces: every family used is the system's.
  const QList<FontInfo> fonts = test::runTask(inspector().fonts());
  ASSERT_FALSE(fonts.isEmpty());
  EXPECT_EQ(fonts[0].family, QStringLiteral("Verdana"));
  for (const FontInfo& font : fonts) EXPECT_EQ(font.status, QStringLiteral("system")) << font.family.toStdString();

  // An index beyond the list pauses every animation.
  const QList<PageAnimation> animations = test::runTask(inspector().animations());
  // One animation for each of the two div.spin elements, though they share one set of keyframes.
  ASSERT_EQ(animations.size(), 2);
  EXPECT_EQ(animations[0].name, QStringLiteral("spin"));
  EXPECT_EQ(animations[0].target, QStringLiteral("div.spin"));
  test::runTask(inspector().animationControl(QStringLiteral("pause"), 99, std::nullopt));
  // Asks the browser itself, not the inspector's own list, whether both animations stand still.
  EXPECT_EQ(js(QStringLiteral("document.getAnimations().map(function (a) { return a.playState; }).join()")),
            QStringLiteral("paused,paused"));

  // The databases come from the listing the first request started.
  const QMap<QString, qint64> databases = test::runTask(inspector().indexedDatabases());
  EXPECT_EQ(databases, (QMap<QString, qint64>{{QStringLiteral("shop"), 3}}));

  // An inline colour six levels up is inherited; seven levels up it is not.
  const ElementDetailsPtr deep = test::runTask(inspector().select(test::runTask(inspector().search("#deep"))[0].id));
  ASSERT_NE(deep, nullptr);
  for (const CssRule& rule : deep->rules) EXPECT_TRUE(rule.inherited.isEmpty()) << rule.inherited.toStdString();
  // This selects the fifth div inside #l1: #l1 is five levels up and body six, so both contribute.
  // For #deep, one div further and inside it, #l1 is seven levels up and body eight, and neither
  // does.
  const ElementDetailsPtr inner =
      test::runTask(inspector().select(test::runTask(inspector().search("#l1 > div > div > div > div > div"))[0].id));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->rules.size(), 2);  // the nearest ancestor first; the body is six levels up
  EXPECT_EQ(inner->rules[0].inherited, QStringLiteral("div#l1"));
  EXPECT_EQ(inner->rules[1].inherited, QStringLiteral("body"));
  // value(0) gives an empty declaration if the list is empty, so the check fails without reading
  // out of range.
  EXPECT_EQ(inner->rules[1].props.value(0).name, QStringLiteral("font-family"));
}

TEST_F(InspectorPageTest, OverlaysDrawWhereTheyShould) {
  openPage(QStringLiteral("/analysis.html"), kAnalysisPage);
  // A box at the top of the viewport has its caption below it.
  call("select", Json{{"id", idOf("#top")}});
  // The box starts at 0 and is 30 px high, so there is no room above it; the caption sits at 34, 4
  // px under its lower edge. The last .__qSel element is the one that is read.
  EXPECT_EQ(js(QStringLiteral("(function () { var l = document.querySelectorAll('#__qOverlay .__qSel');"
                              " return l[l.length - 1].style.top; })()")),
            QStringLiteral("34px"));
  // Two columns of 100 px with a gap of 10: five vertical lines.
  call("layout", Json{{"id", nullptr}, {"on", true}});
  call("select", Json{{"id", idOf("#grid")}});
  // Lines are told from the other layout boxes by their inline width of 1px.
  EXPECT_EQ(js(QStringLiteral("String(Array.prototype.filter.call(document.querySelectorAll('.__qLayout'),"
                              " function (e) { return e.style.width === '1px'; }).length)")),
            QStringLiteral("5"));
  // Painting twice paints once: switched off, the page's own outline is back.
  call("paintBlocks", Json{{"on", true}});
  call("paintBlocks", Json{{"on", true}});
  call("paintBlocks", Json{{"on", false}});
  // The page sets no inline outline on the grid, so the restored value is empty. Unlike hide, a
  // second switch-on does not take the painted state for the one to restore.
  EXPECT_EQ(js(QStringLiteral("document.getElementById('grid').style.outline")), QString());
  // Outlines are one style element of ours, gone when switched off.
  call("outlines", Json{{"on", true}});
  EXPECT_EQ(js(QStringLiteral("String(!!document.getElementById('__qStyle'))")), QStringLiteral("true"));
  call("outlines", Json{{"on", false}});
  EXPECT_EQ(js(QStringLiteral("String(!!document.getElementById('__qStyle'))")), QStringLiteral("false"));
  // Our layer and styles are never listed among the body's children.
  for (const DomNode& node : test::runTask(inspector().children(QString::fromStdString(idOf("body")))))
    EXPECT_NE(node.attribute(QStringLiteral("id")), QStringLiteral("__qOverlay"));
}

TEST_F(InspectorPageTest, DeclarationsSwitchedOffAndBack) {
  const std::string lead = idOf("p.lead");
  call("setInline", Json{{"id", lead}, {"name", "color"}, {"value", "rgb(0, 0, 255)"}});
  // Switching on a declaration that is already on succeeds and leaves its value alone.
  EXPECT_EQ(call("toggleInline", Json{{"id", lead}, {"name", "color"}, {"on", true}}), (Json{{"ok", true}}));
  EXPECT_EQ(js(QStringLiteral("document.querySelector('p.lead').style.color")), QStringLiteral("rgb(0, 0, 255)"));
  call("toggleInline", Json{{"id", lead}, {"name", "color"}, {"on", false}});
  const std::optional<Json> details = call("select", Json{{"id", lead}});
  ASSERT_TRUE(details);
  // The inline rule comes first in the list. This is a reference into details, which must stay
  // alive and unchanged while it is used.
  const Json& inlineRule = (*details)["rules"][0];
  EXPECT_EQ(inlineRule["inline"], true);
  // The declaration is still listed as disabled although it has left the element's style. Its
  // value is kept as well: the request that switches it back on carries just the name.
  EXPECT_EQ(inlineRule["props"][0]["disabled"], true);
  EXPECT_EQ(js(QStringLiteral("document.querySelector('p.lead').style.color")), QString());
  call("toggleInline", Json{{"id", lead}, {"name", "color"}, {"on", true}});
  EXPECT_EQ(js(QStringLiteral("document.querySelector('p.lead').style.color")), QStringLiteral("rgb(0, 0, 255)"));
  // A rule that no longer resolves.
  EXPECT_EQ(
      call("setRuleProp", Json{{"sheet", 9}, {"path", {0}}, {"name", "color"}, {"value", "red"}, {"important", false}}),
      std::nullopt);
}

TEST(FetchCopy, TheAddressStaysInsideItsString) {
  // Backslashes must be doubled before quotes are escaped: \' then becomes \\\', whereas the other
  // order would give four backslashes and a bare quote that ends the string. The last address
  // holds U+2028, a line separator; its literal is split because the hex escape would otherwise
  // swallow the b.
  const std::pair<const char*, const char*> cases[] = {
      {"http://h.test/it's", R"(fetch('http://h.test/it\'s').then(r => r.text()).then(console.log))"},
      {R"(http://h.test/pix.svg#a\'b)",
       R"(fetch('http://h.test/pix.svg#a\\\'b').then(r => r.text()).then(console.log))"},
      {"http://h.test/a\xe2\x80\xa8"
       "b",
       R"(fetch('http://h.test/a\u2028b').then(r => r.text()).then(console.log))"},
  };
  for (const auto& [url, expected] : cases)
    EXPECT_EQ(fetchFor(QString::fromUtf8(url)), QString::fromUtf8(expected)) << url;
}

TEST_F(InspectorPageTest, AResourceCopiedAsFetchRunsOnlyTheFetchWhenPasted) {
  server.serve(QStringLiteral("/pix.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)",
               "image/svg+xml");
  // Pasted without escaping, this fragment would close the string and the call and then run a
  // statement of its own. Fragments are not sent to the server, so the image still loads from
  // /pix.svg.
  server.serve(QStringLiteral("/img.html"), R"(<html><body><img src="pix.svg#a\');window.__ran=1;//"></body></html>)");
  page->open(server.url(QStringLiteral("/img.html")));
  // Looks the entry up anew on each poll and gives an empty string until the image is listed.
  const auto reported = [&]() -> QString {
    for (const ResourceEntry& entry : page->resources.value()) {
      if (entry.url.contains(QStringLiteral("pix.svg"))) return entry.url;
    }
    return {};
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reported().isEmpty(); }, 15000));
  // The quote and backslash must arrive unencoded, or the rest of the test would pass without
  // testing the escaping.
  ASSERT_TRUE(reported().endsWith(QStringLiteral(R"(#a\');window.__ran=1;//)"))) << reported().toStdString();

  test::runTask(page->evaluate(fetchFor(reported())));
  // The fetch ran (the page timed it, perhaps from its cache) and nothing after it did.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The image load of the same address is timed too, so entries are filtered by what started
        // them.
        return js(QStringLiteral("String(performance.getEntriesByType('resource')"
                                 ".filter(function (e) { return e.initiatorType === 'fetch'; }).length)")) ==
               QStringLiteral("1");
      },
      10000));
  // Read after the fetch has been timed, when the pasted text has run to its end.
  EXPECT_EQ(js(QStringLiteral("typeof window.__ran")), QStringLiteral("undefined"));
}

}  // namespace
}  // namespace quorindal
