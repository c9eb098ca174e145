/*
 * Exercises the list of browser tabs without a window or a web engine view: pages are opened,
 * selected and closed through BrowserTabs, and the tests read the outcome from its published
 * state. Time comes from a manual clock, so the delayed release of a closed page can be checked to
 * the millisecond. Page events are raised by calling the page's own methods, and a recording
 * memory shows which of them the tabs pass on.
 */
#include "web/browser_tabs.h"

#include "support/manual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

QStringList idsOf(const BrowserTabs& tabs) {
  QStringList ids;
  for (const auto& page : tabs.state().value().pages) ids << page->id();
  return ids;
}

// No active tab reads as an empty string, which lets the table below write that case as "".
QString activeOf(const BrowserTabs& tabs) { return tabs.state().value().activeId.value_or(QString()); }

// Stands in for the browser's history and saved tabs. Visits and titles are kept as "url|title",
// so an empty title shows as a trailing bar.
class RecordingMemory : public BrowserTabsMemory {
 public:
  void recordVisit(const QString& url, const QString& title) override { visits << url + "|" + title; }
  void retitle(const QString& url, const QString& title) override { titles << url + "|" + title; }
  void rememberTabs(const BrowserTabsState&) override { ++saves; }
  QStringList visits;
  QStringList titles;
  int saves = 0;
};

TEST(BrowserTabsTest, IdsCountUpAndAreNeverReusedAndANewTabNormalisesItsAddress) {
  test::ManualClock clock;
  BrowserTabs tabs(clock);
  tabs.newTab();
  tabs.newTab(true, QStringLiteral("localhost:3000"));
  tabs.newTab();
  // Frees web-2 in the middle; the next tab must still be web-4, as the count goes on and does not
  // fill the gap.
  tabs.close(QStringLiteral("web-2"));
  tabs.newTab(false);
  EXPECT_EQ(idsOf(tabs), (QStringList{"web-1", "web-3", "web-4"}));
  EXPECT_EQ(activeOf(tabs), QStringLiteral("web-3"));  // a tab opened unselected keeps the active one
  const auto second = BrowserTabs(clock).newTab(true, QStringLiteral("localhost:3000"));
  EXPECT_EQ(second->url.value(), QStringLiteral("http://localhost:3000"));
  EXPECT_EQ(second->requestedUrl, QStringLiteral("http://localhost:3000"));
}

TEST(BrowserTabsTest, ClosingPicksTheRightNeighbourOrTheNewLastOrNoneAndKeepsAnInactiveChoice) {
  struct Case {
    int open;
    const char* active;
    const char* closed;
    const char* expected;
  };
  const Case cases[] = {
      {3, "web-2", "web-2", "web-3"},  // the active middle tab: its right neighbour
      {3, "web-3", "web-3", "web-2"},  // the active last tab: the new last one
      {3, "web-3", "web-1", "web-3"},  // an inactive tab: the active one stays
      {1, "web-1", "web-1", ""},       // the only tab: none
      {2, "web-1", "web-9", "web-1"},  // no such tab: nothing changes
  };
  for (const Case& c : cases) {
    test::ManualClock clock;
    BrowserTabs tabs(clock);
    for (int i = 0; i < c.open; ++i) tabs.newTab();
    tabs.select(QString::fromLatin1(c.active));
    tabs.close(QString::fromLatin1(c.closed));
    EXPECT_EQ(activeOf(tabs), QString::fromLatin1(c.expected)) << c.closed << " of " << c.open;
  }
}

TEST(BrowserTabsTest, SelectNextWrapsBothWaysAndDoesNothingWithOneTab) {
  test::ManualClock clock;
  BrowserTabs tabs(clock);
  tabs.newTab();
  tabs.selectNext(1);
  EXPECT_EQ(activeOf(tabs), QStringLiteral("web-1"));
  tabs.newTab();
  tabs.newTab();
  // The newest tab, web-3, is active at this point, so one step forward wraps to web-1, and the
  // step back below wraps to web-3 again.
  tabs.selectNext(1);
  EXPECT_EQ(activeOf(tabs), QStringLiteral("web-1"));
  tabs.selectNext(-1);
  EXPECT_EQ(activeOf(tabs), QStringLiteral("web-3"));
  // Selecting an id that no tab has leaves the choice as it was.
  tabs.select(QStringLiteral("web-7"));
  EXPECT_EQ(activeOf(tabs), QStringLiteral("web-3"));
}

TEST(BrowserTabsTest, AClosedPageGoesHalfASecondLaterNotAtOnce) {
  test::ManualClock clock;
  BrowserTabs tabs(clock);
  // A weak pointer, because holding the page here would keep it alive and hide whether the tabs
  // let go of it.
  std::weak_ptr<WebPage> page = tabs.newTab();
  tabs.close(QStringLiteral("web-1"));
  // 499 ms is the last moment at which the page must still exist; one more makes the full 500.
  clock.advance(499ms);
  EXPECT_FALSE(page.expired());
  clock.advance(1ms);
  EXPECT_TRUE(page.expired());
}

TEST(BrowserTabsTest, APageWiresNewWindowsLoadsAndTitlesToTheTabsAndTheirMemory) {
  test::ManualClock clock;
  BrowserTabs tabs(clock);
  RecordingMemory memory;
  tabs.setMemory(&memory);
  const auto page = tabs.newTab(true, QStringLiteral("http://127.0.0.1:1/a.html"));
  tabs.newTab(false);
  // The page asks for a new window and gets a tab at the end of the list, which also becomes the
  // active one although web-1 was active before.
  page->onNewWindow(QStringLiteral("http://127.0.0.1:1/b.html"));
  EXPECT_EQ(idsOf(tabs), (QStringList{"web-1", "web-2", "web-3"}));
  EXPECT_EQ(activeOf(tabs), QStringLiteral("web-3"));
  EXPECT_EQ(tabs.state().value().active()->url.value(), QStringLiteral("http://127.0.0.1:1/b.html"));

  page->startedLoading(QStringLiteral("http://127.0.0.1:1/a.html"));
  page->finishedLoading(std::nullopt);
  page->title.set(QStringLiteral("A"));
  // The visit is recorded when the load finishes, before the page has a title. The title that
  // follows reaches the memory through retitle, so it is not counted as a second visit.
  EXPECT_EQ(memory.visits, QStringList{"http://127.0.0.1:1/a.html|"});
  EXPECT_EQ(memory.titles, QStringList{"http://127.0.0.1:1/a.html|A"});
  EXPECT_EQ(memory.saves, 4);  // three new tabs and one finished load; a title is no tab change
}

}  // namespace
}  // namespace quorindal
