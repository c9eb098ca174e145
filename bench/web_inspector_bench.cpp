// The page inspector on a page of 1,000 elements, beside a bare script evaluation ("1") of the
// same view in the same run: the first request of a new document (presence test, the script,
// the request) and a warm "children" of the body, whole and as the first part the tree asks.
#include "bench_support.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/test_web_server.h"
#include "ui/screens/browser/browser_dom_tree_model.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/screens/browser/browser_row_list.h"
#include "web/inapp_web_host.h"
#include "web/inspector/dom_node_reader.h"
#include "web/inspector/web_inspector.h"
#include "web/web_engine_environment.h"
#include "web/web_page.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace quorindal::bench {
namespace {

QApplication& app() {
  static QApplication& made = []() -> QApplication& {
    prepareWebEngine();
    return widgetApplication();
  }();
  return made;
}

test::TestWebServer& server() {
  static test::TestWebServer* s = [] {
    app();
    auto* made = new test::TestWebServer;
    QByteArray body = "<html><head><title>Bench</title></head><body>";
    for (int i = 0; i < 1000; ++i)
      body += "<div class='c" + QByteArray::number(i % 7) + "'>item " + QByteArray::number(i) + "</div>";
    body += "</body></html>";
    made->serve("/page.html", body);
    QByteArray big = "<html><head><title>Big</title></head><body>";
    for (int i = 0; i < 10000; ++i) big += "<div class='r'>row " + QByteArray::number(i) + "</div>";
    big += "</body></html>";
    made->serve("/big.html", big);
    return made;
  }();
  return *s;
}

struct Tab {
  std::unique_ptr<InAppWebHost> host = std::make_unique<InAppWebHost>();
  std::unique_ptr<WebPage> page;
  std::unique_ptr<QWidget> view;
  explicit Tab(const QString& path = QStringLiteral("/page.html")) {
    page = std::make_unique<WebPage>(QStringLiteral("web-1"), server().url(path));
    view.reset(host->buildView(*page, nullptr));
    view->resize(1200, 800);
    view->show();
    if (!QTest::qWaitFor([&] { return !page->loading.value() && page->progress.value() == 100; }, 60000))
      qWarning("the page never loaded");
  }
  ~Tab() {
    view.reset();
    page.reset();
  }
  void reload() {
    bool started = false;
    bool done = false;
    auto link = QObject::connect(&page->loading, &NotifierSignals::changed, [&] {
      if (page->loading.value()) started = true;
      if (started && !page->loading.value()) done = true;
    });
    page->reload();
    if (!QTest::qWaitFor([&] { return done; }, 60000)) qWarning("the reload never finished");
    QObject::disconnect(link);
  }
};

template <class Step>
double millisecondsOf(Step step) {
  QElapsedTimer clock;
  clock.start();
  step();
  return double(clock.nsecsElapsed()) / 1e6;
}

// Waits for `done` as the event loop runs, woken by each event rather than polled every 10 ms
// as QTest::qWaitFor does, so the wait adds no steps of its own to a time.
template <class Done>
bool settle(Done done, int timeoutMs = 60000) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.start(1);
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void report(benchmark::State& state, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["p90_ms"] = times[times.size() * 9 / 10];
}

void BM_BareEvaluate(benchmark::State& state) {
  Tab tab;
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = millisecondsOf([&] { test::runTask(tab.page->engine()->evaluate(QStringLiteral("1"))); });
    times.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  report(state, times);
}
BENCHMARK(BM_BareEvaluate)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_FirstRequestOfANewDocument(benchmark::State& state) {
  Tab tab;
  std::vector<double> times;
  for (auto _ : state) {
    tab.reload();
    const double ms = millisecondsOf([&] { test::runTask(tab.page->inspector().children(std::nullopt)); });
    times.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  report(state, times);
}
BENCHMARK(BM_FirstRequestOfANewDocument)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WarmChildrenOfTheBody(benchmark::State& state) {
  Tab tab;
  WebInspector& inspector = tab.page->inspector();
  const QList<DomNode> root = test::runTask(inspector.children(std::nullopt));
  const QList<DomNode> top = test::runTask(inspector.children(root.value(0).id));
  const QString body = top.value(1).id;
  std::vector<double> times;
  qsizetype rows = 0;
  for (auto _ : state) {
    const double ms = millisecondsOf([&] { rows = test::runTask(inspector.children(body)).size(); });
    times.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["rows"] = double(rows);
  // What the tree asks first of a long level: the rows a view shows at once.
  std::vector<double> firstParts;
  for (int i = 0; i < 20; ++i) {
    firstParts.push_back(millisecondsOf([&] { test::runTask(inspector.children(body, 0, kDomFirstRows)); }));
  }
  std::sort(firstParts.begin(), firstParts.end());
  state.counters["first_part_ms"] = firstParts[firstParts.size() / 2];
  // The same request timed inside the page: what the script itself takes.
  const QString inPage =
      test::runTask(tab.page->engine()->evaluate(
                        QStringLiteral("(function () { var t = performance.now();"
                                       " for (var i = 0; i < 20; i++) __qInspector.call({m: 'children', id: '%1'});"
                                       " return String((performance.now() - t) / 20); })()")
                            .arg(body)))
          .value_or(QStringLiteral("-1"));
  state.counters["in_page_ms"] = inPage.toDouble();
  // The same request timed inside the page once per evaluation, as the tools send it.
  std::vector<double> single;
  for (int i = 0; i < 20; ++i) {
    single.push_back(
        test::runTask(tab.page->engine()->evaluate(QStringLiteral("(function () { var t = performance.now();"
                                                                  " __qInspector.call({m: 'children', id: '%1'});"
                                                                  " return String(performance.now() - t); })()")
                                                       .arg(body)))
            .value_or(QStringLiteral("-1"))
            .toDouble());
  }
  std::sort(single.begin(), single.end());
  state.counters["in_page_single_ms"] = single[single.size() / 2];
  // Of which: the computed style that tells a hidden row, read for each of the body's children.
  const QString styles =
      test::runTask(tab.page->engine()->evaluate(
                        QStringLiteral("(function () { var t = performance.now(), kids = document.body.children, n = 0;"
                                       " for (var r = 0; r < 20; r++) for (var i = 0; i < kids.length; i++)"
                                       " n += getComputedStyle(kids[i]).display === 'none' ? 1 : 0;"
                                       " return String((performance.now() - t) / 20); })()")))
          .value_or(QStringLiteral("-1"));
  state.counters["in_page_style_ms"] = styles.toDouble();
  // Against the offset parent, which tells the same for elements that have a box.
  const QString boxes =
      test::runTask(tab.page->engine()->evaluate(
                        QStringLiteral("(function () { var t = performance.now(), kids = document.body.children, n = 0;"
                                       " for (var r = 0; r < 20; r++) for (var i = 0; i < kids.length; i++)"
                                       " n += kids[i].offsetParent != null ? 1 : 0;"
                                       " return String((performance.now() - t) / 20); })()")))
          .value_or(QStringLiteral("-1"));
  state.counters["in_page_box_ms"] = boxes.toDouble();
  // The same reply carried back as a ready string: what the trip out of the page costs alone.
  const QString reply =
      test::runTask(
          tab.page->engine()->evaluate(
              QStringLiteral("(window.__benchReply = __qInspector.call({m: 'children', id: '%1'}))").arg(body)))
          .value_or(QString());
  std::vector<double> carried;
  for (int i = 0; i < 20; ++i) {
    carried.push_back(
        millisecondsOf([&] { test::runTask(tab.page->engine()->evaluate(QStringLiteral("window.__benchReply"))); }));
  }
  std::sort(carried.begin(), carried.end());
  state.counters["carry_ms"] = carried[carried.size() / 2];
  state.counters["reply_kb"] = double(reply.size()) / 1024;
  // And what reading it into records takes on our side.
  std::vector<double> read;
  for (int i = 0; i < 20; ++i) {
    read.push_back(millisecondsOf([&] {
      const std::optional<Json> json = parseInspectorReply(reply);
      qsizetype n = 0;
      if (json && json->is_array()) {
        for (const Json& item : *json) n += DomNode::fromJson(item) ? 1 : 0;
      }
      benchmark::DoNotOptimize(n);
    }));
  }
  std::sort(read.begin(), read.end());
  state.counters["read_ms"] = read[read.size() / 2];
  // Against the reading straight from the text that the bridge does.
  std::vector<double> straight;
  for (int i = 0; i < 20; ++i) {
    straight.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(readDomNodeList(reply)->size()); }));
  }
  std::sort(straight.begin(), straight.end());
  state.counters["read_straight_ms"] = straight[straight.size() / 2];
  // Of which: the JSON text parsed alone, the records made from the parsed value, and the
  // parsed value freed.
  std::vector<double> parsed;
  std::vector<double> records;
  std::vector<double> freed;
  for (int i = 0; i < 20; ++i) {
    std::optional<Json> json;
    parsed.push_back(millisecondsOf([&] { json = parseInspectorReply(reply); }));
    records.push_back(millisecondsOf([&] {
      qsizetype n = 0;
      if (json && json->is_array()) {
        for (const Json& item : *json) n += DomNode::fromJson(item) ? 1 : 0;
      }
      benchmark::DoNotOptimize(n);
    }));
    freed.push_back(millisecondsOf([&] { json.reset(); }));
  }
  const auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["parse_ms"] = median(parsed);
  state.counters["records_ms"] = median(records);
  state.counters["free_ms"] = median(freed);
  report(state, times);
}
BENCHMARK(BM_WarmChildrenOfTheBody)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The DOM tree of a 10,000-element page: from opening the body to its rows painted, then one
// page of scrolling; and the program's resident memory with the tree shown against without.
void BM_DomTreeOfTenThousandElements(benchmark::State& state) {
  Tab tab(QStringLiteral("/big.html"));
  const long closedKb = residentKb();
  QWidget window;
  window.resize(900, 700);
  LocalizationScope::install(&window, lookupAppLocalizations(QLocale(QStringLiteral("en"))));
  auto* layout = new QVBoxLayout(&window);
  auto* tree = new BrowserDomTree(std::shared_ptr<WebPage>(tab.page.get(), [](WebPage*) {}), &window);
  layout->addWidget(tree);
  window.show();
  // The start of the document: html open, the body closed for the timed opening.
  if (!QTest::qWaitFor([&] { return tree->rows().size() >= 3; }, 60000)) qWarning("the tree never loaded");
  // The first load opens the body too: its rows all in before the timed openings.
  if (!settle([&] { return !tree->model().isLoading() && !tree->model().isFilling(); })) qWarning("never filled");
  QString body;
  for (const DomRow& row : tree->rows()) {
    if (row.node.tag == QLatin1String("body")) body = row.node.id;
  }
  std::vector<double> opens;
  std::vector<double> scrolls;
  std::vector<double> fills;
  std::vector<double> reloads;
  std::vector<double> toggles;
  for (auto _ : state) {
    if (tree->model().isExpanded(body)) test::runTask(tree->model().toggle(body));
    // Closed rows keep their children: forget them by a new revision so each opening asks the page.
    double reloaded = 0;
    double toggled = 0;
    const double open = millisecondsOf([&] {
      reloaded = millisecondsOf([&] {
        tab.page->inspector().treeRevision.set(tab.page->inspector().treeRevision.value() + 1);
        if (!settle([&] { return !tree->model().isLoading() && tree->rows().size() >= 3; }))
          qWarning("the tree did not reload");
      });
      toggled = millisecondsOf([&] { test::runTask(tree->model().toggle(body)); });
      tree->list()->viewport()->repaint();
    });
    opens.push_back(open);
    // Of which: the open levels asked again, and the body's first rows.
    reloads.push_back(reloaded);
    toggles.push_back(toggled);
    // The rest of the body's rows, fetched part by part after the first are painted.
    fills.push_back(open + millisecondsOf([&] {
                      if (!settle([&] { return !tree->model().isFilling(); })) qWarning("the level never filled");
                    }));
    QScrollBar* bar = tree->list()->verticalScrollBar();
    const double scroll = millisecondsOf([&] {
      bar->setValue(bar->value() + bar->pageStep());
      tree->list()->viewport()->repaint();
    });
    scrolls.push_back(scroll);
    state.SetIterationTime(open / 1000);
  }
  std::sort(opens.begin(), opens.end());
  std::sort(scrolls.begin(), scrolls.end());
  state.counters["open_median_ms"] = opens[opens.size() / 2];
  state.counters["open_p90_ms"] = opens[opens.size() * 9 / 10];
  std::sort(reloads.begin(), reloads.end());
  state.counters["reload_median_ms"] = reloads[reloads.size() / 2];
  std::sort(toggles.begin(), toggles.end());
  state.counters["toggle_median_ms"] = toggles[toggles.size() / 2];
  std::sort(fills.begin(), fills.end());
  state.counters["filled_median_ms"] = fills[fills.size() / 2];
  // Of which: the body's children asked of the page and read into records, without the tree.
  std::vector<double> asks;
  for (int i = 0; i < 5; ++i)
    asks.push_back(millisecondsOf([&] { test::runTask(tab.page->inspector().children(body)); }));
  std::sort(asks.begin(), asks.end());
  state.counters["children_median_ms"] = asks[asks.size() / 2];
  // Of which: the script in the page, the reply carried back as a ready string, and our reading.
  const QString inPage =
      test::runTask(tab.page->engine()->evaluate(
                        QStringLiteral("(function () { var t = performance.now();"
                                       " window.__benchReply = __qInspector.call({m: 'children', id: '%1'});"
                                       " return String(performance.now() - t); })()")
                            .arg(body)))
          .value_or(QStringLiteral("-1"));
  state.counters["children_in_page_ms"] = inPage.toDouble();
  QString reply;
  state.counters["children_carry_ms"] = millisecondsOf([&] {
    reply = test::runTask(tab.page->engine()->evaluate(QStringLiteral("window.__benchReply"))).value_or(QString());
  });
  state.counters["children_read_ms"] =
      millisecondsOf([&] { benchmark::DoNotOptimize(readDomNodeList(reply)->size()); });
  state.counters["scroll_median_ms"] = scrolls[scrolls.size() / 2];
  state.counters["rows"] = double(tree->rows().size());
  state.counters["rss_closed_mb"] = double(closedKb) / 1024;
  state.counters["rss_open_mb"] = double(residentKb()) / 1024;
}
BENCHMARK(BM_DomTreeOfTenThousandElements)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal::bench
