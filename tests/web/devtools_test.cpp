/*
 * Opens the docked developer tools beside a live page from a local test server and checks the
 * element tree, console, network, performance, storage and source tools. A test serves its page,
 * waits for it to load, opens the tools and picks one; the tool's current view is then cast to the
 * expected type. Most data is fetched from the page asynchronously, so it is awaited with a time
 * limit or run to its end with runTask. Results are compared with the page, the server's hit count
 * or the clipboard as well as with the tool's own view.
 */
#include "browser_fixture.h"

#include "ui/screens/browser/browser_console.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/screens/browser/browser_network.h"
#include "ui/screens/browser/browser_performance.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/screens/browser/browser_source.h"
#include "ui/screens/browser/browser_storage.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "web/inspector/web_inspector.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorindal::test {
namespace {

// The developer tools on real pages of our web server, docked beside a real Chromium view.
class DevToolsTest : public BrowserFixture {
 protected:
  // The body has to be served before the tab asks for it. A failed load is reported with EXPECT
  // because GoogleTest's ASSERT macros need a function that returns void.
  std::shared_ptr<WebPage> openPage(const QString& path, const QByteArray& body) {
    server.serve(path, body);
    auto page = tabs().newTab(true, server.url(path));
    EXPECT_TRUE(loaded(*page, path));
    return page;
  }
  // This toggles the tools, so a test calls it once; the events are processed so that the docked
  // panel exists before it is returned.
  BrowserDevTools* openTools() {
    screen->model().toggleDevTools(false);
    QCoreApplication::processEvents();
    return screen->dockedTools();
  }
  // Writes each visible row as one dot per level followed by its label: the header with class top,
  // two levels down, becomes "..header.top".
  QStringList shape(BrowserDomTree* tree) {
    QStringList out;
    for (const DomRow& row : tree->rows()) out << QString(row.depth, '.') + row.node.label();
    return out;
  }
  // Searches every top-level window, as a dialog need not be a child of the screen, and passes
  // over hidden widgets so that a closed dialog does not count.
  static QWidget* modal(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = top->findChild<QWidget*>(name); found && found->isVisible()) return found;
    }
    return nullptr;
  }
};

// From main down to the link each element has a single child, so a test can reach any of them by
// taking the first child in turn.
const QByteArray kTreePage =
    "<html><head><title>Tree</title></head><body>"
    "<header class='top'>Head</header>"
    "<main><section id='s'><div id='d'><p><a id='deep' href='/elsewhere.html' title='t' class='c'>go</a></p>"
    "</div></section></main></body></html>";

TEST_F(DevToolsTest, TheTreeOpensHtmlAndBodyAndAPickedLinkOpensItsAncestorsWithoutBeingFollowed) {
  const auto page = openPage("/tree.html", kTreePage);
  BrowserDevTools* tools = openTools();
  ASSERT_TRUE(tools);
  auto* panel = qobject_cast<BrowserInspectorPanel*>(tools->view());
  ASSERT_TRUE(panel);
  BrowserDomTree* tree = panel->tree();
  // Five rows mean that html and body are open while head, header and main are still closed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shape(tree).size() == 5; }, 10000)) << shape(tree).join(' ').toStdString();
  EXPECT_EQ(shape(tree), (QStringList{"html", ".head", ".body", "..header.top", "..main"}));
  EXPECT_TRUE(tree->model().isExpanded(tree->rows()[0].node.id));
  EXPECT_FALSE(tree->model().isExpanded(tree->rows()[1].node.id));

  // The pick key arms the picker; a click on the link selects it instead of following it.
  runTask(page->startPicking());
  ASSERT_TRUE(page->picking.value());
  // A click as the user's: through Chromium's input, not a script's.
  const QStringList xy =
      eval(*page, QStringLiteral("(function(){var r=document.getElementById('deep').getBoundingClientRect();"
                                 "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()"))
          .split(QLatin1Char(','));
  ASSERT_EQ(xy.size(), 2);
  QWidget* view = screen->findChild<QWidget*>(QStringLiteral("web-") + page->id());
  ASSERT_TRUE(view);
  // The web view hands its input to a focus proxy when it has one, so the events have to go there
  // to reach Chromium.
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  const QPoint at(xy[0].toInt(), xy[1].toInt());
  QTest::mouseMove(target, at);
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->inspector().selectedId.value().has_value(); }, 10000));
  // A pick ends the picking mode by itself.
  EXPECT_FALSE(page->picking.value());
  // Six dots: html, body, main, section, div and p all have to be opened before the link's row
  // appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shape(tree).contains(QStringLiteral("......a#deep.c")); }, 10000))
      << shape(tree).join(' ').toStdString();
  const QString picked = *page->inspector().selectedId.value();
  // The rows and their shape share the same index, so the row found by its text can be matched
  // with the selected id.
  EXPECT_EQ(tree->rows()[shape(tree).indexOf(QStringLiteral("......a#deep.c"))].node.id, picked);
  EXPECT_EQ(tree->crumbs().size(), 7);  // html › body › main › section › div › p › a
  // That something does not happen cannot be awaited, so a wrongly followed link gets a moment to
  // show itself.
  QTest::qWait(300);
  EXPECT_TRUE(page->url.value().endsWith(QLatin1String("/tree.html")));
  EXPECT_EQ(server.hits("/elsewhere.html"), 0);
}

TEST_F(DevToolsTest, ASectionDroppedOnItsOwnChildStaysAndEmptyingTitleRemovesItButNotClass) {
  const auto page = openPage("/tree.html", kTreePage);
  BrowserDevTools* tools = openTools();
  auto* panel = qobject_cast<BrowserInspectorPanel*>(tools->view());
  BrowserDomTree* tree = panel->tree();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shape(tree).size() == 5; }, 10000));
  // Reach the section and its child through the page's own ids.
  const QList<DomNode> mains = runTask(page->inspector().children(tree->rows()[4].node.id));
  ASSERT_EQ(mains.size(), 1);
  const QList<DomNode> inner = runTask(page->inspector().children(mains[0].id));
  ASSERT_EQ(inner.size(), 1);
  const QString before = eval(*page, QStringLiteral("document.body.innerHTML"));
  // Clears an earlier toast, so that the one read below comes from this drop.
  VoToasts::dismiss();
  runTask(tree->drop(mains[0].id, inner[0].id, DropPlace::inside));
  auto* toast = dynamic_cast<VoToastView*>(VoToasts::current());
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message(), QStringLiteral("Cannot move: an element cannot go inside its own descendants."));
  // The whole body is compared, so a partial move would show as well.
  EXPECT_EQ(eval(*page, QStringLiteral("document.body.innerHTML")), before);

  // This is the id of the paragraph, whose one child is the anchor. value(0) gives a default node
  // for an empty list, and its empty id is caught by the next check.
  const QString link = runTask(page->inspector().children(inner[0].id)).value(0).id;
  ASSERT_FALSE(link.isEmpty());
  const QList<DomNode> ps = runTask(page->inspector().children(link));
  ASSERT_EQ(ps.size(), 1);
  const QString anchor = ps[0].id;
  // The second value says whether the attribute survives being emptied: title is removed, while
  // class stays with an empty value.
  for (const auto& [name, kept] : {std::pair("title", false), std::pair("class", true)}) {
    // The task waits on its dialog, so it is kept, the dialog is filled in and saved, and only
    // then is the task run to its end.
    auto editing = tree->editAttribute(anchor, QString::fromLatin1(name), QStringLiteral("x"));
    QWidget* value = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (value = modal(QStringLiteral("devtools-attr-value"))); }, 5000));
    static_cast<VoTextField*>(value)->setText(QString());
    static_cast<VoButton*>(modal(QStringLiteral("devtools-attr-save")))->activate();
    runTask(std::move(editing));
    // Asks for the presence of the attribute, since an empty class and a missing one would read
    // alike by value.
    EXPECT_EQ(eval(*page, QStringLiteral("String(document.getElementById('deep').hasAttribute('%1'))").arg(name)),
              kept ? QStringLiteral("true") : QStringLiteral("false"))
        << name;
  }
}

TEST_F(DevToolsTest, TheConsoleRunsACommandAndKeepsTheNewestHundredCommands) {
  const auto page = openPage("/c.html", "<html><body>c</body></html>");
  BrowserDevTools* tools = openTools();
  tools->choose(DevTool::console);
  auto* console = qobject_cast<BrowserConsoleView*>(tools->view());
  ASSERT_TRUE(console);
  // Drops what the page logged before, so the two entries below belong to this command.
  page->clearConsole();
  auto* line = qobject_cast<QLineEdit*>(console->input()->editor());
  ASSERT_TRUE(line);
  QTest::keyClicks(line, QStringLiteral("1+1"));
  QTest::keyClick(line, Qt::Key_Return);
  // One entry for the command and one for its result.
  ASSERT_TRUE(QTest::qWaitFor([&] { return console->shownEntries().size() == 2; }, 10000));
  EXPECT_EQ(console->shownEntries()[0], (ConsoleEntry{ConsoleLevel::input, "1+1"}));
  EXPECT_EQ(console->shownEntries()[1], (ConsoleEntry{ConsoleLevel::result, "2"}));
  EXPECT_EQ(line->text(), QString());

  console->model().filter = ConsoleFilter::errors;
  page->addConsole(ConsoleLevel::error, QStringLiteral("bad"));
  // The input and result entries from before are hidden by the filter, leaving the error alone.
  EXPECT_EQ(console->shownEntries(), (QList<ConsoleEntry>{{ConsoleLevel::error, "bad"}}));

  // With c0 to c99 the history has received 101 texts, so the oldest, 1+1, has to drop out. They
  // go straight into the history and are not run.
  for (int i = 0; i < 100; ++i) console->model().history.submit(QStringLiteral("c%1").arg(i));
  EXPECT_FALSE(console->model().history.texts().contains(QStringLiteral("1+1")));
}

TEST_F(DevToolsTest, AMissingDocumentIsDrawnInTheDangerColourAndSizesComeWithReloadSizes) {
  // Served before the page, whose script tag requests it during the load.
  server.serve("/app.js", "window.loaded = 1;", "text/javascript");
  const auto page = openPage("/n.html", "<html><body><script src='/app.js'></script>n</body></html>");
  BrowserDevTools* tools = openTools();
  tools->choose(DevTool::network);
  auto* network = qobject_cast<BrowserNetworkView*>(tools->view());
  ASSERT_TRUE(network);
  // Matches by the end of the URL, because the entries hold the full address including the
  // server's part.
  const auto find = [&](const QString& path) -> std::optional<ResourceEntry> {
    for (const ResourceEntry& e : network->shownEntries()) {
      if (e.url.endsWith(path)) return e;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("/app.js").has_value(); }, 10000));
  // Sizes arrive apart from the entries, keyed by URL. Reading through find is allowed here
  // because the wait above has shown that the entry exists.
  ASSERT_TRUE(QTest::qWaitFor([&] { return network->sizes().contains(find("/app.js")->url); }, 10000))
      << QStringList(network->sizes().keys()).join(' ').toStdString() << " / " << find("/app.js")->url.toStdString();
  EXPECT_GT(network->sizes().value(find("/app.js")->url), 0);
  network->setType(NetType::script);
  EXPECT_EQ(network->shownEntries().size(), 1);
  // Back to all types, as the script filter would hide the document looked for next.
  network->setType(NetType::all);

  // A document answered 404 reports its status, drawn as a failure.
  ASSERT_TRUE(loads(*page, "/missing.html", [&] { page->open(server.url("/missing.html")); }));
  // The entry can appear before its status is known, so both are awaited before the status is
  // read.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return find("/missing.html").has_value() && find("/missing.html")->status; }, 10000));
  EXPECT_EQ(*find("/missing.html")->status, 404);
  EXPECT_EQ(network->statusColor(*find("/missing.html")), Vo::of(network).colors.danger);
}

TEST_F(DevToolsTest, APlainHttpPageHasNoTlsPhase) {
  const auto page = openPage("/p.html", "<html><body><p>perf</p></body></html>");
  BrowserDevTools* tools = openTools();
  tools->choose(DevTool::performance);
  auto* perf = qobject_cast<BrowserPerformanceView*>(tools->view());
  ASSERT_TRUE(perf);
  ASSERT_TRUE(QTest::qWaitFor([&] { return perf->loaded(); }, 10000));
  // Loaded says that the reading has finished; the report is a separate optional and is checked
  // before it is used.
  ASSERT_TRUE(perf->report().has_value());
  EXPECT_TRUE(perf->shownRows().contains(QStringLiteral("domContentLoaded")))
      << perf->shownRows().join(' ').toStdString();
  // Plain HTTP has no handshake to time, so the row is left out rather than shown as zero.
  EXPECT_FALSE(perf->shownRows().contains(QStringLiteral("tls")));
  EXPECT_GT(perf->report()->dom, 0);
}

TEST_F(DevToolsTest, AnHttpOnlyCookieShowsItsBadgeAndADatabaseReadsItsVersionAndCanBeDeleted) {
  // Scripts cannot read an HttpOnly cookie, so the storage tool has to get this one from somewhere
  // other than document.cookie.
  server.addHeader("/s.html", "Set-Cookie", "sid=abc; HttpOnly; Path=/");
  // The database is opened at version 3 and closed again, because an open connection would block
  // its deletion later. The title changes last and tells the test that the database exists.
  const auto page = openPage("/s.html",
                             "<html><body><script>"
                             "var r = indexedDB.open('notes', 3);"
                             "r.onupgradeneeded = function () { r.result.createObjectStore('n'); };"
                             "r.onsuccess = function () { r.result.close(); document.title = 'db'; };"
                             "</script>s</body></html>");
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->title.value() == QLatin1String("db"); }, 10000));
  BrowserDevTools* tools = openTools();
  tools->choose(DevTool::storage);
  auto* storage = qobject_cast<BrowserStorageView*>(tools->view());
  ASSERT_TRUE(storage);
  // Searches the entries of the kind of storage currently chosen and gives -1 when the name is not
  // among them.
  const auto rowOf = [&](const QString& name) {
    const StorageEntries& entries = storage->model().state().entries;
    for (int i = 0; i < entries.size(); ++i) {
      if (entries[i].first == name) return i;
    }
    return -1;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("sid") >= 0; }, 10000));
  EXPECT_EQ(storage->valueText(rowOf("sid")), QStringLiteral("abc"));
  EXPECT_TRUE(storage->badgesOf(rowOf("sid")).contains(QStringLiteral("HttpOnly")));
  // Asks whether the button is shown within the view, whatever the state of the windows around it.
  EXPECT_TRUE(storage->addButton()->isVisibleTo(storage));

  // The task runs until the entries are read, so the rows can be checked without a wait.
  runTask(storage->model().choose(StoreKind::indexed));
  ASSERT_GE(rowOf("notes"), 0);
  EXPECT_EQ(storage->valueText(rowOf("notes")), QStringLiteral("version 3"));
  // Databases can be listed and removed here but not added by hand.
  EXPECT_FALSE(storage->addButton()->isVisibleTo(storage));
  runTask(storage->model().remove(QStringLiteral("notes")));
  EXPECT_EQ(rowOf("notes"), -1);
  EXPECT_EQ(eval(*page, QStringLiteral("typeof indexedDB.databases")), QStringLiteral("function"));
}

TEST_F(DevToolsTest, TheSourceOfALongDocumentShowsItsStartAndCopiesAllOfIt) {
  QByteArray body = "<html><head></head><body>";
  const QByteArray tail = "</body></html>";
  // The filler is sized so that the document is 300001 bytes in all, one more than the 300000
  // characters the list shows.
  body += QByteArray(300001 - body.size() - tail.size(), 'x') + tail;
  const auto page = openPage("/long.html", body);
  BrowserDevTools* tools = openTools();
  tools->choose(DevTool::source);
  auto* source = qobject_cast<BrowserSourceView*>(tools->view());
  ASSERT_TRUE(source);
  ASSERT_TRUE(QTest::qWaitFor([&] { return source->model().html().has_value(); }, 10000));
  // The page's own serialisation of the document: longer than what the list shows.
  const QString html = *source->model().html();
  ASSERT_GT(html.size(), 300000);
  EXPECT_EQ(source->model().lines().last(), QStringLiteral("\u2026"));
  // The cut is made by characters, not lines: the first 300000, then an ellipsis on a line of its
  // own.
  EXPECT_EQ(source->model().lines().join(QLatin1Char('\n')), html.left(300000) + QStringLiteral("\n\u2026"));
  source->copyButton()->activate();
  // The copy comes from the full text, without the cut and without the ellipsis.
  EXPECT_EQ(QApplication::clipboard()->text(), html);
}

}  // namespace
}  // namespace quorindal::test
