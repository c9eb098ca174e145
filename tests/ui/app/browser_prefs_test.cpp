#include "ui/app/browser_prefs.h"

#include "app_state_fixture.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/app/local_prefs.h"
#include "web/browser_tabs.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// The browser's memory over an in-memory store, read once as in a run of the program.
class BrowserPrefsTest : public ::testing::Test {
 protected:
  std::unique_ptr<BrowserPrefs> start() {
    auto prefs = std::make_unique<BrowserPrefs>(local, clock);
    for (int i = 0; i < 5 && !prefs->state().value().loaded; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(prefs->state().value().loaded);
    return prefs;
  }
  QString stored(const QString& name) const { return store.values.value(LocalPrefs::keyOf(name)).toString(); }

  test::FakePreferenceStore store;
  LocalPrefs local{store};
  test::ManualClock clock;
};

TEST_F(BrowserPrefsTest, OpenTabsAreSavedAfterTheLastChangeAndANewRunReopensThem) {
  {
    const auto prefs = start();
    BrowserTabs tabs(clock);
    tabs.setMemory(prefs.get());
    tabs.newTab();  // before the browser is opened in this run, nothing is written
    clock.advance(1s);
    EXPECT_EQ(stored("browserTabs"), QString());
    tabs.close(QStringLiteral("web-1"));
    prefs->markRestored();
    tabs.newTab(true, QStringLiteral("http://a.test/"));
    tabs.newTab(true, QStringLiteral("http://b.test/"));
    tabs.newTab(true, QStringLiteral("http://c.test/"));
    tabs.select(QStringLiteral("web-3"));
    clock.advance(599ms);
    EXPECT_EQ(stored("browserTabs"), QString());
    clock.advance(1ms);
    EXPECT_EQ(stored("browserTabs"),
              QStringLiteral(R"({"urls":["http://a.test/","http://b.test/","http://c.test/"],"active":1})"));
  }
  const auto prefs = start();
  BrowserTabs tabs(clock);
  tabs.setMemory(prefs.get());
  EXPECT_TRUE(test::runTask(prefs->restoreTabs(tabs)));
  QStringList urls;
  for (const auto& page : tabs.state().value().pages) urls << page->url.value();
  EXPECT_EQ(urls, (QStringList{"http://a.test/", "http://b.test/", "http://c.test/"}));
  EXPECT_EQ(tabs.state().value().active()->url.value(), QStringLiteral("http://b.test/"));
  EXPECT_FALSE(test::runTask(prefs->restoreTabs(tabs)));  // once per run
  for (const char* id : {"web-1", "web-2", "web-3"}) tabs.close(QString::fromLatin1(id));
  clock.advance(600ms);
  EXPECT_FALSE(store.values.contains(LocalPrefs::keyOf("browserTabs")));
}

TEST_F(BrowserPrefsTest, HistoryKeepsOneEntryPerAddressNewestFirstAndAtMost500) {
  const auto prefs = start();
  for (int i = 0; i <= 500; ++i) {
    clock.advance(1s);
    prefs->recordVisit(QStringLiteral("http://h.test/%1").arg(i), QString());
  }
  prefs->recordVisit(QStringLiteral("http://h.test/7"), QStringLiteral("Seven"));
  prefs->recordVisit(QStringLiteral("about:blank"), QString());
  prefs->recordVisit(QStringLiteral("data:text/plain,x"), QString());
  const QList<HistoryEntry>& history = prefs->state().value().history;
  ASSERT_EQ(history.size(), 500);
  EXPECT_EQ(history.first().url, QStringLiteral("http://h.test/7"));
  EXPECT_EQ(history.last().url, QStringLiteral("http://h.test/1"));  // the first visit went; a revisit adds none
  const QJsonArray saved = QJsonDocument::fromJson(stored("browserHistory").toUtf8()).array();
  EXPECT_EQ(saved.size(), 500);
  const auto position = [&] {
    const QList<HistoryEntry>& now = prefs->state().value().history;
    for (qsizetype i = 0; i < now.size(); ++i) {
      if (now[i].url == QLatin1String("http://h.test/9")) return i;
    }
    return qsizetype(-1);
  };
  const qsizetype before = position();
  prefs->retitle(QStringLiteral("http://h.test/9"), QStringLiteral("Nine"));
  ASSERT_EQ(position(), before);  // in place
  EXPECT_EQ(prefs->state().value().history[before].title, QStringLiteral("Nine"));
  EXPECT_EQ(prefs->suggest(QStringLiteral("  NINE "), 6).size(), 1);
  EXPECT_EQ(prefs->suggest(QStringLiteral("h.test"), 6).size(), 6);
  EXPECT_TRUE(prefs->suggest(QStringLiteral("   "), 6).isEmpty());
}

TEST_F(BrowserPrefsTest, ABrokenSavedTabsValueStillLeavesBookmarksAndHistoryRead) {
  store.values.insert(LocalPrefs::keyOf("browserTabs"), QStringLiteral("{\"urls\": [broken"));
  store.values.insert(LocalPrefs::keyOf("browserBookmarks"),
                      QStringLiteral(R"([{"url":"http://a.test/","title":"A"},{"title":"no url"},{"url":5}])"));
  store.values.insert(LocalPrefs::keyOf("browserHistory"),
                      QStringLiteral(R"([{"url":"http://h.test/","title":3,"at":"yesterday"}])"));
  store.values.insert(LocalPrefs::keyOf("browserDock"), QStringLiteral("left"));
  const auto prefs = start();
  const BrowserPrefsState& state = prefs->state().value();
  EXPECT_TRUE(state.savedTabs.isEmpty());
  EXPECT_EQ(state.bookmarks, (QList<Bookmark>{{"http://a.test/", "A"}}));
  ASSERT_EQ(state.history.size(), 1);
  EXPECT_EQ(state.history[0].title, QStringLiteral("3"));
  EXPECT_EQ(state.history[0].at, clock.now().toLocalTime());  // an unreadable time reads as now
  EXPECT_EQ(state.dock, DevToolsDock::left);
}

TEST_F(BrowserPrefsTest, BookmarksToggleAndTheLastOneGoneRemovesTheKey) {
  const auto prefs = start();
  prefs->toggleBookmark(QStringLiteral("https://example.com/a"), QString());
  EXPECT_EQ(prefs->state().value().bookmarks, (QList<Bookmark>{{"https://example.com/a", "example.com"}}));
  EXPECT_TRUE(prefs->state().value().isBookmarked(QStringLiteral("https://example.com/a")));
  prefs->toggleBookmark(QStringLiteral("https://example.com/a"), QString());
  EXPECT_FALSE(store.values.contains(LocalPrefs::keyOf("browserBookmarks")));
}

TEST_F(BrowserPrefsTest, AUserNameAndPasswordInAnAddressAreNeverStored) {
  const auto prefs = start();
  prefs->markRestored();
  BrowserTabs tabs(clock);
  tabs.setMemory(prefs.get());
  const auto page = tabs.newTab(true, QStringLiteral("http://alice:s3cret@h.test/admin"));
  page->finishedLoading(std::nullopt);
  page->title.set(QStringLiteral("Admin"));
  prefs->toggleBookmark(page->url.value(), page->displayTitle());
  clock.advance(600ms);
  for (const char* name : {"browserHistory", "browserTabs", "browserBookmarks"}) {
    EXPECT_FALSE(stored(name).contains(QLatin1String("s3cret"))) << name;
    EXPECT_FALSE(stored(name).contains(QLatin1String("alice"))) << name;
    EXPECT_TRUE(stored(name).contains(QLatin1String("http://h.test/admin"))) << name;
  }
  EXPECT_EQ(prefs->state().value().history.first().title, QStringLiteral("Admin"));
}

}  // namespace
}  // namespace quorindal
