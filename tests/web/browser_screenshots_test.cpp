// Pictures of the browser on a page, light and dark, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "browser_fixture.h"

#include "ui/app/browser_prefs.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_screen_model.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "web/inspector/web_inspector.h"

#include <QDir>

namespace quorindal::test {
namespace {

const QByteArray kPage =
    "<html><head><title>Quorindal docs</title><style>"
    "body{font-family:sans-serif;margin:32px;background:#fff;color:#222}"
    "@media (prefers-color-scheme: dark){body{background:#1b1d22;color:#e6e6e6}}"
    "h1{font-size:28px} code{background:rgba(127,127,127,.2);padding:2px 4px}"
    "</style></head><body><h1>Local development server</h1>"
    "<p>Served on <code>127.0.0.1</code>, reached from the browser's address bar.</p>"
    "<ul><li>Tabs stay loaded</li><li>History and bookmarks</li><li>Responsive preview</li></ul></body></html>";

class BrowserScreenshots : public BrowserFixture {};

TEST_F(BrowserScreenshots, APageInALightAndADarkThemeAndThePhonePreview) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  server.serve("/docs.html", kPage);
  for (const char* themeId : {"papier", "graphite"}) {
    Vo vo = Vo::of(window.get());
    vo.colors = colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::dark);
    VoThemeScope::install(window.get(), vo);
    const auto page = tabs().newTab(true, server.url("/docs.html"));
    ASSERT_TRUE(loaded(*page, "/docs.html"));
    tabs().newTab(false, server.url("/docs.html"));
    QTest::qWait(1500);
    window->grab().save(folder + QStringLiteral("/browser-%1.png").arg(QString::fromLatin1(themeId)));
    runTask(screen->model().setResponsive(true));
    QTest::qWait(1500);
    window->grab().save(folder + QStringLiteral("/browser-phone-%1.png").arg(QString::fromLatin1(themeId)));
    runTask(screen->model().setResponsive(false));
  }
}

TEST_F(BrowserScreenshots, TheDeveloperToolsBelowAndRightOfAPageLightAndDark) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  server.serve("/docs.html", kPage);
  window->resize(1280, 860);
  for (const char* themeId : {"papier", "graphite"}) {
    Vo vo = Vo::of(window.get());
    vo.colors = colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::dark);
    VoThemeScope::install(window.get(), vo);
    const auto page = tabs().newTab(true, server.url("/docs.html"));
    ASSERT_TRUE(loaded(*page, "/docs.html"));
    browserPrefs().setDock(DevToolsDock::bottom);
    screen->model().toggleDevTools(false);
    QTest::qWait(1500);
    const QString code = runTask(page->inspector().search(QStringLiteral("code"))).value(0).id;
    runTask(page->inspector().select(code));
    QTest::qWait(1000);
    window->grab().save(folder + QStringLiteral("/devtools-bottom-%1.png").arg(QString::fromLatin1(themeId)));
    browserPrefs().setDock(DevToolsDock::right);
    screen->dockedTools()->choose(DevTool::console);
    runTask(page->evaluate(QStringLiteral("document.title")));
    page->addConsole(ConsoleLevel::warn, QStringLiteral("A warning from the page"));
    page->addConsole(ConsoleLevel::error, QStringLiteral("TypeError: x is undefined"));
    QTest::qWait(1000);
    window->grab().save(folder + QStringLiteral("/devtools-right-%1.png").arg(QString::fromLatin1(themeId)));
    screen->dockedTools()->choose(DevTool::source);
    QTest::qWait(1000);
    window->grab().save(folder + QStringLiteral("/devtools-source-%1.png").arg(QString::fromLatin1(themeId)));
    screen->model().setDevToolsOpen(false);
    tabs().close(page->id());
  }
}

}  // namespace
}  // namespace quorindal::test
