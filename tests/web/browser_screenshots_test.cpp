// Pictures of the browser on a page, light and dark, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "browser_fixture.h"

#include "ui/app/browser_prefs.h"
#include "ui/screens/browser/browser_color_dialog.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/screens/browser/browser_screen_model.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_tabs.h"
#include "web/inspector/web_inspector.h"

#include <QDir>

namespace quorindal::test {
namespace {

// The prefers-color-scheme rule gives the page a dark background of its own, so a picture also
// shows whether the page was told of a dark theme, and not only whether the window around it
// changed.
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
    // Starts from the theme already installed and replaces only its colours, then installs the
    // result on the window again so that the views below it pick it up.
    Vo vo = Vo::of(window.get());
    vo.colors = colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::dark);
    VoThemeScope::install(window.get(), vo);
    const auto page = tabs().newTab(true, server.url("/docs.html"));
    ASSERT_TRUE(loaded(*page, "/docs.html"));
    // Opened unselected, so the tab strip has another tab to show while the loaded page stays in
    // front. These tabs are not closed, so the second theme's pictures show four of them.
    tabs().newTab(false, server.url("/docs.html"));
    // A finished load does not mean the page is painted, and grab() takes whatever is drawn at
    // that moment, so each picture is preceded by a fixed wait.
    QTest::qWait(1500);
    window->grab().save(folder + QStringLiteral("/browser-%1.png").arg(QString::fromLatin1(themeId)));
    runTask(screen->model().setResponsive(true));
    QTest::qWait(1500);
    window->grab().save(folder + QStringLiteral("/browser-phone-%1.png").arg(QString::fromLatin1(themeId)));
    // Back to the full-width page, or the next theme's first picture would show the phone preview.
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
    // Searches the page for the code element and takes the first match, whose id is what select()
    // needs to show that element in the inspector.
    const QString code = runTask(page->inspector().search(QStringLiteral("code"))).value(0).id;
    runTask(page->inspector().select(code));
    QTest::qWait(1000);
    window->grab().save(folder + QStringLiteral("/devtools-bottom-%1.png").arg(QString::fromLatin1(themeId)));
    // Changing the preference moves the tools that are already open, so they need no closing and
    // reopening between the two docks.
    browserPrefs().setDock(DevToolsDock::right);
    screen->dockedTools()->choose(DevTool::console);
    runTask(page->evaluate(QStringLiteral("document.title")));
    // These lines go straight into the page's console, so the picture has a warning and an error
    // to show although the page itself raises neither.
    page->addConsole(ConsoleLevel::warn, QStringLiteral("A warning from the page"));
    page->addConsole(ConsoleLevel::error, QStringLiteral("TypeError: x is undefined"));
    QTest::qWait(1000);
    window->grab().save(folder + QStringLiteral("/devtools-right-%1.png").arg(QString::fromLatin1(themeId)));
    screen->dockedTools()->choose(DevTool::source);
    QTest::qWait(1000);
    window->grab().save(folder + QStringLiteral("/devtools-source-%1.png").arg(QString::fromLatin1(themeId)));
    // The next round opens the tools with a toggle, so they have to be closed here; left open,
    // that toggle would close them instead.
    screen->model().setDevToolsOpen(false);
    tabs().close(page->id());
  }
}

TEST_F(BrowserScreenshots, TheStyleAndReadingTabsAndTheColourDialogLightAndDark) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  // The page gives the detail tabs something to show: --brand for the variables, a grid for the
  // layout, keyframes for the animations, an onclick for the listeners and an aria-label for
  // accessibility. The later .cards rule has the same specificity as the first, so its #333 beats
  // var(--brand) and the rules tab has an overridden declaration to show, next to an !important
  // one and an inline style.
  server.serve("/styled.html",
               "<html><head><style>:root{--brand:#1e88e5}"
               "body{font-family:sans-serif;margin:24px;color:#222}"
               ".cards{display:grid;grid-template-columns:repeat(3,1fr);gap:12px;padding:8px;margin:4px 0 12px;"
               "border:1px solid var(--brand);color:var(--brand);background:rgba(30,136,229,.08) !important}"
               ".cards{color:#333}"
               "@keyframes pulse{from{opacity:.4}to{opacity:1}} .cards div{animation:pulse 2s infinite alternate}"
               "</style></head><body><div class='cards' style='border-radius:6px' onclick='void 0' "
               "aria-label='Cards'><div>One</div><div>Two</div>"
               "<div>Three</div></div></body></html>");
  window->resize(1280, 860);
  for (const char* themeId : {"papier", "graphite"}) {
    Vo vo = Vo::of(window.get());
    vo.colors = colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::dark);
    VoThemeScope::install(window.get(), vo);
    const auto page = tabs().newTab(true, server.url("/styled.html"));
    ASSERT_TRUE(loaded(*page, "/styled.html"));
    browserPrefs().setDock(DevToolsDock::bottom);
    screen->model().toggleDevTools(false);
    QTest::qWait(1000);
    // The inner task finds the element by its selector and the outer one selects it; the detail
    // tabs then describe that element.
    runTask(page->inspector().select(runTask(page->inspector().search(QStringLiteral(".cards"))).value(0).id));
    // The cast works only while the inspector is the tool in view, as it is expected to be after
    // opening; with another tool in front it gives null and the test stops here.
    auto* panel = qobject_cast<BrowserInspectorPanel*>(screen->dockedTools()->view());
    ASSERT_TRUE(panel);
    VoTabs* detailTabs = panel->details()->findChild<VoTabs*>();
    // Each number is a position in the row of detail tabs, while the name only goes into the file
    // name. Reordering the tabs without changing this list would save pictures under the wrong
    // names.
    const QList<std::pair<int, const char*>> shots{{0, "rules"},      {1, "computed"}, {2, "box"},
                                                   {3, "variables"},  {4, "layout"},   {5, "fonts"},
                                                   {6, "animations"}, {7, "a11y"},     {8, "listeners"}};
    for (const auto& [index, name] : shots) {
      detailTabs->tab(index)->activate();
      QTest::qWait(1200);
      window->grab().save(
          folder + QStringLiteral("/devtools-%1-%2.png").arg(QString::fromLatin1(name), QString::fromLatin1(themeId)));
    }
    // The first tab comes back to the front, so the dialog is pictured over the rules and not over
    // the listeners, where the loop ended.
    detailTabs->tab(0)->activate();
    // The task is kept and not run to its end here, because it ends only when the dialog closes,
    // and the picture has to be taken while the dialog is open.
    auto asking = showColorDialog(window.get(), QStringLiteral("rgba(30, 136, 229, 0.6)"), {});
    QTest::qWait(800);
    window->grab().save(folder + QStringLiteral("/devtools-colour-%1.png").arg(QString::fromLatin1(themeId)));
    // Escape goes to whichever widget has the focus, which the open dialog is expected to hold. It
    // dismisses the dialog, and only then can the task below finish.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    runTask(std::move(asking));
    screen->model().setDevToolsOpen(false);
    tabs().close(page->id());
  }
}

}  // namespace
}  // namespace quorindal::test
