/*
 * Drives the browser screen and its pages with real loads from the local web server, from typed
 * addresses to storage, colour scheme, user agent and local files. The tests act through the
 * widgets, the screen's model or the page, then wait for the page's notifiers to report the
 * outcome, since loads and scripts finish later in the event loop. The server's hit counts and
 * recorded user agents tell what was really requested, independently of what the page claims.
 */
#include "browser_fixture.h"

#include "ui/screens/browser/browser_screen_model.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text_field.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace quorindal::test {
namespace {

using BrowserViewTest = BrowserFixture;

// Encodes a real 4 by 4 image, since the tests depend on whether the engine can load the picture,
// and made-up bytes would fail to decode.
QByteArray png() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Counts the visible top-level windows, so a test can tell whether a page managed to open a window
// of its own.
int visibleWindows() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) count += w->isVisible() ? 1 : 0;
  return count;
}

TEST_F(BrowserViewTest, ATypedAddressLoadsItsPageWhoseTabsHistoryBookmarkAndNewWindowsFollow) {
  server.serve("/a.html", "<html><head><title>Page A</title></head><body>A</body></html>");
  server.serve("/b.html",
               "<html><head><title>Page B</title></head><body>"
               "<a id='x' target='_blank' href='/c.html'>new</a></body></html>");
  server.serve("/c.html", "<html><head><title>Page C</title></head><body>C</body></html>");
  const auto page = tabs().newTab();
  auto* address = screen->findChild<VoTextField*>(QStringLiteral("browser-address"));
  ASSERT_TRUE(address);
  ASSERT_TRUE(QTest::qWaitFor([&] { return address->editor()->hasFocus(); }, 2000));  // a blank tab asks for an address

  // Connected before the address is entered, so the record covers the whole load, which has to end
  // at 100.
  QList<int> progress;
  QObject::connect(&page->progress, &NotifierSignals::changed, [&] { progress << page->progress.value(); });
  // Typed without a scheme; the address read back further down is the complete URL of the loaded
  // page.
  QTest::keyClicks(address->editor(), QStringLiteral("127.0.0.1:%1/a.html").arg(server.port()));
  // Return is pressed inside loads(), which listens for the end of the load before it runs the
  // action, so even a quick load is not missed.
  ASSERT_TRUE(loads(*page, "/a.html", [&] { QTest::keyClick(address->editor(), Qt::Key_Return); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->title.value() == QLatin1String("Page A"); }, 5000));
  EXPECT_EQ(page->displayTitle(), QStringLiteral("Page A"));
  // Entering the address gives up the field's focus.
  EXPECT_FALSE(address->editor()->hasFocus());
  EXPECT_EQ(address->text(), server.url("/a.html"));
  EXPECT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last(), 100);
  ASSERT_EQ(browserPrefs().state().value().history.size(), 1);
  EXPECT_EQ(browserPrefs().state().value().history[0].url, server.url("/a.html"));
  EXPECT_EQ(browserPrefs().state().value().history[0].title, QStringLiteral("Page A"));

  auto* star = screen->findChild<VoIconButton*>(QStringLiteral("browser-bookmark"));
  ASSERT_TRUE(star && star->isVisible());
  star->activate();
  // Reads the saved preference and not the state in memory, so it shows that the star's change got
  // as far as the store.
  EXPECT_TRUE(stored("browserBookmarks").contains(server.url("/a.html")));
  EXPECT_TRUE(stored("browserBookmarks").contains(QLatin1String("Page A")));

  ASSERT_TRUE(loads(*page, "/b.html", [&] { page->open(server.url("/b.html")); }));
  // Whether the page can go back is reported separately from the end of the load, so it is waited
  // for before the button is pressed. The same holds for going forward below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->canGoBack.value(); }, 5000));
  ASSERT_TRUE(
      loads(*page, "/a.html", [&] { screen->findChild<VoIconButton*>(QStringLiteral("browser-back"))->activate(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->canGoForward.value(); }, 5000));
  ASSERT_TRUE(loads(*page, "/b.html",
                    [&] { screen->findChild<VoIconButton*>(QStringLiteral("browser-forward"))->activate(); }));

  // Counted before the click, because the link's target='_blank' must end up as a tab and leave
  // the number of windows unchanged.
  const int windows = visibleWindows();
  eval(*page, QStringLiteral("document.getElementById('x').click()"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().state().value().pages.size() == 2; }, 5000));
  EXPECT_EQ(tabs().state().value().activeId, QStringLiteral("web-2"));
  // The new tab began loading on its own, so there is no action to wrap in loads(); loaded() waits
  // for the state it should reach.
  ASSERT_TRUE(loaded(*tabs().state().value().active(), "/c.html"));
  EXPECT_EQ(visibleWindows(), windows);
  QWidget* holder = screen->findChild<QWidget*>(QStringLiteral("page-web-2"));
  ASSERT_TRUE(holder);
  // Collected only for the failure message: the name and class of each widget inside the tab's
  // holder, to show what was there in place of the expected view.
  QStringList names;
  for (QWidget* w : holder->findChildren<QWidget*>()) names << w->objectName() + "/" + w->metaObject()->className();
  EXPECT_TRUE(holder->findChild<QWidget*>(QStringLiteral("web-web-2"))) << names.join(", ").toStdString();
}

TEST_F(BrowserViewTest, ConsoleLevelsMissingImagesAndA404DocumentReachThePage) {
  server.serve("/img.html",
               "<html><head><title>Img</title></head><body><img src='/missing.png'><img src='/red.png'>"
               "<script>console.warn('w'); console.error('e'); console.log('l');</script></body></html>");
  server.serve("/red.png", png(), "image/png");
  const auto page = tabs().newTab(true, server.url("/img.html"));
  ASSERT_TRUE(loaded(*page, "/img.html"));
  // The missing image is looked for among the page's resources, where its failure is noted on its
  // own entry. That note can come after the load has finished, hence the wait.
  const auto markedMissing = [&] {
    for (const ResourceEntry& e : page->resources.value()) {
      if (e.url.endsWith(QLatin1String("/missing.png")) && e.error) return true;
    }
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor(markedMissing, 5000));
  for (const ResourceEntry& e : page->resources.value()) {
    if (e.url.endsWith(QLatin1String("/red.png"))) {
      EXPECT_EQ(e.error, std::nullopt);
    }
  }
  EXPECT_EQ(page->error.value(), std::nullopt);  // a sub-resource never sets the page's error
  QList<std::pair<ConsoleLevel, QString>> lines;
  for (const ConsoleEntry& e : page->console.value()) lines.append({e.level, e.message});
  EXPECT_TRUE(lines.contains(std::pair(ConsoleLevel::warn, QStringLiteral("w"))));
  EXPECT_TRUE(lines.contains(std::pair(ConsoleLevel::error, QStringLiteral("e"))));
  EXPECT_TRUE(lines.contains(std::pair(ConsoleLevel::log, QStringLiteral("l"))));

  // Here the document itself is missing, so unlike the image above it must set the page's error.
  page->open(server.url("/nothing.html"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->error.value().has_value(); }, 10000));
  EXPECT_FALSE(page->loading.value());
}

TEST_F(BrowserViewTest, StorageKeysWithQuotesBackslashesAndScriptEndsRoundTrip) {
  server.serve("/s.html", "<html><head><title>S</title></head><body>s</body></html>");
  const auto page = tabs().newTab(true, server.url("/s.html"));
  ASSERT_TRUE(loaded(*page, "/s.html"));
  // The characters that could break out of a script string: both quotes, a backslash and a closing
  // script tag. Unless they are escaped on the way in and restored on the way out, the map read
  // back would differ.
  const QString key = QStringLiteral("k\"'\\</script><b>");
  // Holds a backslash followed by the letter n, not a line break; a missing escape would turn the
  // pair into one.
  const QString value = QStringLiteral("v\"\\n</script>");
  runTask(page->setStorage(WebStorageKind::local, key, value));
  runTask(page->setStorage(WebStorageKind::session, QStringLiteral("plain"), QStringLiteral("1")));
  EXPECT_EQ(runTask(page->storage(WebStorageKind::local)), (QMap<QString, QString>{{key, value}}));
  EXPECT_EQ(runTask(page->storage(WebStorageKind::session)), (QMap<QString, QString>{{"plain", "1"}}));
  runTask(page->removeStorage(WebStorageKind::local, key));
  EXPECT_TRUE(runTask(page->storage(WebStorageKind::local)).isEmpty());
}

// The page counts the change events of its own media query, so the test sees what a site would
// hear and not only what the query answers.
TEST_F(BrowserViewTest, AColourSchemeListenerHearsTheThemeFlipUnderAutomaticOnly) {
  server.serve("/m.html",
               "<html><head><title>M</title><script>window.changes = 0;"
               "window.q = matchMedia('(prefers-color-scheme: dark)');"
               "q.addEventListener('change', function () { window.changes++; });</script></head>"
               "<body>m</body></html>");
  const auto page = tabs().newTab(true, server.url("/m.html"));
  ASSERT_TRUE(loaded(*page, "/m.html"));
  // Reads the counter and the query in one script, giving for example "1 true" after a single
  // change to dark.
  const auto seen = [&] { return eval(*page, QStringLiteral("String(window.changes) + ' ' + window.q.matches")); };
  // Settles the page on light first. That step may itself cause a change, so later counts are
  // taken relative to the number read after it.
  runTask(page->setAppDark(false));
  const int before = seen().section(QLatin1Char(' '), 0, 0).toInt();
  // Builds the text seen() should give: with before at 0, expect(1, true) is "1 true".
  const auto expect = [&](int more, bool dark) {
    return QStringLiteral("%1 %2").arg(before + more).arg(dark ? QStringLiteral("true") : QStringLiteral("false"));
  };
  EXPECT_EQ(seen(), expect(0, false));
  runTask(page->setAppDark(true));  // under automatic: the page hears it once
  EXPECT_EQ(seen(), expect(1, true)) << consoleOf(*page);
  // Setting the same value again must not count as a change, so the total stays one above the
  // start.
  runTask(page->setAppDark(true));
  EXPECT_EQ(seen(), expect(1, true));
  runTask(page->setColorScheme(WebColorScheme::light));  // the tab's own choice: one change back
  EXPECT_EQ(seen(), expect(2, false));
  // The tab's own choice now outranks the app's theme: flipping the theme both ways leaves the
  // count at two and the query at false.
  runTask(page->setAppDark(false));
  runTask(page->setAppDark(true));  // under light: the page hears nothing
  EXPECT_EQ(seen(), expect(2, false));
}

TEST_F(BrowserViewTest, TheMobileAgentReachesOnlyItsTabAndLeavingThePreviewReloadsOnce) {
  server.serve("/u1.html", "<html><head><title>U1</title></head><body>1</body></html>");
  server.serve("/u2.html", "<html><head><title>U2</title></head><body>2</body></html>");
  const auto other = tabs().newTab(true, server.url("/u2.html"));
  const auto page = tabs().newTab(true, server.url("/u1.html"));
  ASSERT_TRUE(loaded(*page, "/u1.html"));
  ASSERT_TRUE(loaded(*other, "/u2.html"));
  BrowserScreenModel& model = screen->model();
  runTask(model.setResponsive(true));
  // Changing the agent reloads the page by itself, so the page goes out again with the new agent
  // and no reload is asked for here.
  ASSERT_TRUE(loads(*page, "/u1.html", [&] { runTask(model.setMobileUa(true, page)); }));
  // The other tab is reloaded by hand, so that its latest request is made while the first tab has
  // the mobile agent; its first load, made before the switch, would prove nothing.
  ASSERT_TRUE(loads(*other, "/u2.html", [&] { other->reload(); }));
  EXPECT_EQ(server.hits("/u1.html"), 2);
  EXPECT_EQ(server.hits("/u2.html"), 2);
  EXPECT_TRUE(server.agentOf("/u1.html").contains("iPhone"));
  EXPECT_FALSE(server.agentOf("/u2.html").contains("iPhone"));
  // The script's view of the agent is checked as well as the request header, since a site can look
  // at either.
  EXPECT_TRUE(eval(*page, QStringLiteral("navigator.userAgent")).contains(QLatin1String("iPhone")));
  EXPECT_FALSE(eval(*other, QStringLiteral("navigator.userAgent")).contains(QLatin1String("iPhone")));

  ASSERT_TRUE(loads(*page, "/u1.html", [&] { runTask(model.setResponsive(false)); }));
  // Leaves time for a second reload to reach the server, so that the count of 3 (first load, agent
  // on, preview left) really means one reload.
  QTest::qWait(300);
  EXPECT_EQ(server.hits("/u1.html"), 3);
  EXPECT_FALSE(server.agentOf("/u1.html").contains("iPhone"));
  EXPECT_FALSE(model.flags().value().mobileUa);
}

// A page from disk tries to fetch a picture from the web server, to open a web address that
// carries data, and to open a neighbouring file. Only the last may succeed.
TEST_F(BrowserViewTest, ALocalFileReachesNoOtherOriginAndOpensOnlyLocalFilesInNewTabs) {
  server.serve("/beacon.png", png(), "image/png");
  QTemporaryDir dir;
  QFile other(dir.filePath("other.html"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("<html><head><title>Other</title></head><body>o</body></html>");
  other.close();
  QFile start(dir.filePath("start.html"));
  ASSERT_TRUE(start.open(QIODevice::WriteOnly));
  // The page reports through its title, which the image's handlers set to reached or blocked. The
  // two window.open calls run from the page's script without a click.
  start.write(QStringLiteral("<html><head><title>start</title></head><body>"
                             "<img src='%1' onload=\"document.title='reached'\" onerror=\"document.title='blocked'\">"
                             "<script>window.open('%2'); window.open('other.html');</script></body></html>")
                  .arg(server.url("/beacon.png"), server.url("/leak?d=secret"))
                  .toUtf8());
  start.close();
  const auto page = tabs().newTab(true, QUrl::fromLocalFile(dir.filePath("start.html")).toString());
  QStringList titles;
  QObject::connect(&page->title, &NotifierSignals::changed, [&] { titles << page->title.value(); });
  // The title first reads start, so the wait is for one of the two answers and not for just any
  // title.
  const auto answered = [&] {
    return page->title.value() == QLatin1String("blocked") || page->title.value() == QLatin1String("reached");
  };
  ASSERT_TRUE(QTest::qWaitFor(answered, 10000)) << titles.join(" | ").toStdString() << consoleOf(*page);
  EXPECT_EQ(page->title.value(), QStringLiteral("blocked")) << titles.join(" | ").toStdString();
  // The title alone would not show whether a request had gone out before the image failed; the
  // server's count does.
  EXPECT_EQ(server.hits("/beacon.png"), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().state().value().pages.size() >= 2; }, 5000));
  // Gives a wrongly opened third tab time to appear before the tabs are counted.
  QTest::qWait(300);
  QStringList opened;
  for (const auto& p : tabs().state().value().pages) opened << p->requestedUrl;
  ASSERT_EQ(opened.size(), 2) << opened.join(", ").toStdString();
  // The relative name other.html must have been resolved against the folder of the opening page,
  // which gives a file: address.
  EXPECT_TRUE(opened[1].startsWith(QLatin1String("file:")) && opened[1].endsWith(QLatin1String("/other.html")));
  EXPECT_EQ(server.hits("/leak"), 0);
}

}  // namespace
}  // namespace quorindal::test
