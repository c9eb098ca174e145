// Pictures of the browser on a page, light and dark, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "browser_fixture.h"

#include "ui/screens/browser/browser_screen_model.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"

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

}  // namespace
}  // namespace quorindal::test
