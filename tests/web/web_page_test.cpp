/*
 * Exercises a page's own state and its dealings with an engine that may be missing, replaced or
 * slow to give useful answers. Most of the state, such as the console, resources, address and
 * title, is changed through direct calls and read back through observable values. Where an engine
 * matters, a scripted one is attached and its calls list shows what reached it, in order. A page
 * without an engine must still work: it remembers what to open and reports evaluations as
 * impossible.
 */
#include "web/web_page.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// An engine that answers evaluations from a table and records what it was asked.
class ScriptedEngine : public WebPageEngine {
 public:
  void load(const QString& url) override { calls << "load " + url; }
  void goBack() override { calls << "back"; }
  void goForward() override { calls << "forward"; }
  void reload() override { calls << "reload"; }
  void stop() override { calls << "stop"; }
  QCoro::Task<std::optional<QString>> html() override { co_return std::nullopt; }
  // Logs the script text itself and returns whatever answer holds at that moment, regardless of
  // the script. A test therefore sets answer before each request that needs a different reply.
  QCoro::Task<std::optional<QString>> evaluate(QString script) override {
    calls << script;
    co_return answer;
  }
  QCoro::Task<QList<WebCookie>> cookies(QString) override { co_return QList<WebCookie>{}; }
  void setCookie(const QString&, const QString&, const QString&) override {}
  void deleteCookie(const QString&, const QString&) override {}
  void clearCookies(const QString&) override {}
  void clearCache() override {}
  void find(const QString&) override {}
  void clearFind() override {}
  QCoro::Task<void> setColorScheme(bool dark) override {
    calls << (dark ? "scheme dark" : "scheme light");
    co_return;
  }
  void setUserAgent(const std::optional<QString>&) override {}
  QCoro::Task<void> zoomBy(double) override { co_return; }

  QStringList calls;
  std::optional<QString> answer;
};

TEST(WebPageTest, TheConsoleAndResourcesKeepTheNewest500) {
  WebPage page(QStringLiteral("web-1"), QString());
  // One entry more than the limit: after 501 additions the entry "1" has been dropped, leaving "2"
  // to "501".
  for (int i = 1; i <= 501; ++i) {
    page.addConsole(ConsoleLevel::log, QString::number(i));
    page.addResource({.url = QString::number(i)});
  }
  ASSERT_EQ(page.console.value().size(), 500);
  EXPECT_EQ(page.console.value().first().message, QStringLiteral("2"));
  EXPECT_EQ(page.console.value().last().message, QStringLiteral("501"));
  EXPECT_EQ(page.resources.value().first().url, QStringLiteral("2"));
}

TEST(WebPageTest, AFailureMarksTheNewestEntryOfItsUrlOrAddsOne) {
  WebPage page(QStringLiteral("web-1"), QString());
  page.addResource({.url = QStringLiteral("a.png"), .type = QStringLiteral("img")});
  page.addResource({.url = QStringLiteral("a.png"), .type = QStringLiteral("img")});
  // Two entries share this address and the report goes to the later one, so list[0] stays without
  // a status. The next report lands on the same entry and fills in only the error.
  page.reportResource(QStringLiteral("a.png"), std::nullopt, 404);
  page.reportResource(QStringLiteral("a.png"), QStringLiteral("gone"), std::nullopt);
  // No entry has this address, so one is added, with the type "other" because a failure report
  // carries no type.
  page.reportResource(QStringLiteral("b.js"), QStringLiteral("refused"), std::nullopt);
  const QList<ResourceEntry> list = page.resources.value();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].status, std::nullopt);
  EXPECT_EQ(list[1].status, 404);  // the status stays when the error comes
  EXPECT_EQ(list[1].error, QStringLiteral("gone"));
  EXPECT_EQ(list[2].type, QStringLiteral("other"));
  EXPECT_EQ(list[2].error, QStringLiteral("refused"));
}

// Logs are preserved by default, so the first load start keeps the console entry. The error is
// cleared even then, since it belongs to the previous load.
TEST(WebPageTest, ALoadStartEmptiesTheLogsOnlyWhenTheyAreNotPreserved) {
  WebPage page(QStringLiteral("web-1"), QString());
  page.addConsole(ConsoleLevel::log, QStringLiteral("kept"));
  page.failed(QStringLiteral("boom"));
  page.startedLoading(QStringLiteral("http://a.test/"));
  EXPECT_EQ(page.console.value().size(), 1);
  EXPECT_EQ(page.error.value(), std::nullopt);
  EXPECT_TRUE(page.loading.value());
  page.preserveLog.set(false);
  page.startedLoading(std::nullopt);
  EXPECT_TRUE(page.console.value().isEmpty());
  EXPECT_EQ(page.url.value(), QStringLiteral("http://a.test/"));  // no address: the old one stays
}

TEST(WebPageTest, TheDisplayTitleFallsBackToTheHostThenTheAddress) {
  struct Case {
    QString url;
    QString title;
    QString shown;
  };
  // The title wins when it is not empty, then the host. The third address has no host to offer, so
  // it is shown as it stands.
  const Case cases[] = {
      {"https://example.com/a", "Docs", "Docs"},
      {"https://example.com/a", "", "example.com"},
      {"not an address", "", "not an address"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    WebPage page(QStringLiteral("web-1"), c.url);
    page.title.set(c.title);
    EXPECT_EQ(page.displayTitle(), c.shown) << c.url.toStdString();
  }
}

// Light is sent as chosen, and the app turning dark under it sends nothing. Switching to automatic
// sends the app's current dark, which shows that the page remembered it. The app turning light is
// then passed on once; repeating the same value sends nothing.
TEST(WebPageTest, TheAppThemeReachesTheEngineOnlyUnderAutomatic) {
  WebPage page(QStringLiteral("web-1"), QString());
  ScriptedEngine engine;
  page.attach(&engine);
  test::runTask(page.setColorScheme(WebColorScheme::light));
  test::runTask(page.setAppDark(true));
  test::runTask(page.setColorScheme(WebColorScheme::automatic));
  test::runTask(page.setAppDark(false));
  test::runTask(page.setAppDark(false));
  EXPECT_EQ(engine.calls, (QStringList{"scheme light", "scheme dark", "scheme light"}));
}

TEST(WebPageTest, WithoutAnEngineAnOpenIsKeptForTheViewAndAnEvaluationSaysNoPage) {
  WebPage page(QStringLiteral("web-1"), QString());
  page.open(QStringLiteral("localhost:3000"));
  EXPECT_EQ(page.requestedUrl, QStringLiteral("http://localhost:3000"));
  test::runTask(page.evaluate(QStringLiteral("1+1")));
  // The failure is reported as a console entry, while reading the storage just gives an empty map.
  EXPECT_EQ(page.console.value().last().message, QStringLiteral("no page"));
  EXPECT_TRUE(test::runTask(page.storage(WebStorageKind::local)).isEmpty());

  ScriptedEngine engine;
  page.attach(&engine);
  ScriptedEngine newer;
  page.attach(&newer);
  // Detaching names the engine that is leaving, and the page lets go only if that is the current
  // one. Views can overlap, so an old one closing late must not cut off its successor.
  page.detach(&engine);  // an older view going leaves the newer one attached
  EXPECT_EQ(page.engine(), &newer);
  // A blank address is ignored. The empty list also shows that attaching alone did not make the
  // page load the address it had kept.
  page.open(QStringLiteral("   "));
  EXPECT_TRUE(newer.calls.isEmpty());
}

TEST(WebPageTest, StoredPairsAreReadLenientlyAndAnUnreadableReplyIsEmpty) {
  WebPage page(QStringLiteral("web-1"), QString());
  ScriptedEngine engine;
  page.attach(&engine);
  // A repeated key takes its last value, the number 2 becomes the text "2", and the entry with no
  // value is skipped.
  engine.answer = QStringLiteral(R"([["a","1"],["n",2],["a","3"],["short"]])");
  const QMap<QString, QString> found = test::runTask(page.storage(WebStorageKind::session));
  EXPECT_EQ(found, (QMap<QString, QString>{{"a", "3"}, {"n", "2"}}));
  EXPECT_EQ(engine.calls.last(), QStringLiteral("JSON.stringify(Object.entries(window.sessionStorage))"));
  engine.answer = QStringLiteral("{not json");
  EXPECT_TRUE(test::runTask(page.storage(WebStorageKind::local)).isEmpty());
}

TEST(WebPageTest, CurlQuotesTheAddressForAPosixShell) {
  // Nothing can be escaped inside single quotes in a POSIX shell, so a quote in the address closes
  // the string, adds an escaped quote and opens a new string: it's becomes 'it'\''s'.
  EXPECT_EQ(curlFor(QStringLiteral("http://a.test/it's")), QStringLiteral("curl -i 'http://a.test/it'\\''s'"));
}

}  // namespace
}  // namespace quorindal
