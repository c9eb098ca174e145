// Pictures of the editor for a person to look at, light and dark, wide and narrow: a session
// with its tree, a Python tab with the find bar, the link-down notice, a run that failed, a
// read-only file, the invitation without a folder, and the sidebar's sources and servers.
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/local_file_browser.h"
#include "ui/app/editor_providers.h"
#include "ui/app/editor_sidebar_state.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/editor/editor_session_view.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Renders the editor in shell windows over a temporary folder and saves each window as a PNG; the
// pictures are not compared with anything. Each of the two themes gets its own ShellState and one
// session, which windows of two widths then show in turn. A picture comes from changing the state,
// letting Qt handle its events and grabbing the window. Since the windows share the session and
// the container, a step that changes them is undone before the next size begins.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(EditorScreenshots, SessionFindLinkDownReadOnlyAndNoFolder) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("app/src");
  QDir(dir.path()).mkpath("app/docs");
  // The sample holds a comment, strings, numbers and keywords for the highlighter. The later
  // search for "port" also has a match inside "import".
  write(
      dir.filePath("app/main.py"),
      "#!/usr/bin/env python3\n\"\"\"Serve the status page.\"\"\"\nimport os\n\n\ndef main(port: int = 8080) -> int:\n"
      "    # Read the port from the environment\n    port = int(os.environ.get(\"PORT\", port))\n"
      "    print(f\"listening on {port}\")\n    return 0\n\n\nif __name__ == \"__main__\":\n"
      "    raise SystemExit(main())\n");
  write(dir.filePath("app/README.md"), "# App\n");
  // The byte E9 followed by a newline is not valid UTF-8; this is the file behind the read-only
  // picture.
  write(dir.filePath("app/old.txt"), "caf\xe9\n");
  // The theme service is one instance for the whole process, so its theme is kept here and put
  // back at the end for the tests that follow.
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    ShellState state;
    auto terminal = std::make_shared<HostSession>("t1");
    terminal->setLink(LinkState::connected);
    const EditorSessionPtr session =
        state.container->read(editorSessionsProvider)
            ->open(dir.filePath("app"), true, terminal, filesOver(std::make_shared<LocalFileBrowser>()));
    runTask(session->workspace()->open(dir.filePath("app/README.md")));
    // Opened last, so main.py is the active tab that gets the edit below and appears in the
    // pictures.
    runTask(session->workspace()->open(dir.filePath("app/main.py")));
    // Appends a line in the tab only, so it shows unsaved changes while the file on disk stays as
    // written.
    session->workspace()->active()->controller()->replaceText(session->workspace()->active()->controller()->text() +
                                                              "\n# changed\n");
    // Both widths show the same session and tabs. The find bar, link, palette and run panel
    // therefore go back to their starting state within each pass, or the narrow pictures would
    // begin with what the wide ones left.
    for (const QSize size : {QSize(1280, 760), QSize(700, 760)}) {
      ShellWindow window(*state.container, size);
      auto* view = window.put(new EditorSessionView(session->id(), &window));
      const auto save = [&](const QString& name) {
        // Handling one event can post others, such as a layout followed by a repaint, so one round
        // may not be enough before the grab.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        // The name carries step, width and theme, as in editor-find-700-graphite.png, so no
        // picture replaces another of the same run.
        window.grab().save(
            QDir(folder).filePath(QStringLiteral("editor-%1-%2-%3.png").arg(name).arg(size.width()).arg(themeId)));
      };
      save("session");
      view->screen()->controller().activeTab()->findController()->open(true);
      view->screen()->controller().activeTab()->findController()->setQuery("port");
      save("find");
      view->screen()->controller().activeTab()->findController()->close();
      terminal->setLink(LinkState::reconnecting);
      save("link-down");
      terminal->setLink(LinkState::connected);
      // Changes the palette of the editor only; the app theme around it stays, and "app" below
      // returns to following it.
      view->screen()->controller().setTheme("dracula");
      save("palette");
      view->screen()->controller().setTheme("app");
      // A run whose command cannot run here: the panel with its error.
      runTask(view->screen()->controller().runFile(view->screen()->controller().activeTab()));
      save("run");
      view->screen()->controller().closeRunOutcome();
    }
    // Comes after the loop over the sizes, which needs main.py to be the active tab.
    runTask(session->workspace()->open(dir.filePath("app/old.txt")));
    {
      ShellWindow window(*state.container, {1280, 500});
      window.put(new EditorSessionView(session->id(), &window));
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      window.grab().save(QDir(folder).filePath(QStringLiteral("editor-read-only-%1.png").arg(themeId)));
    }
    {
      ShellWindow window(*state.container, {900, 500});
      // Without a session id the view has no folder to show and gives its invitation.
      window.put(new EditorSessionView(std::nullopt, &window));
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      window.grab().save(QDir(folder).filePath(QStringLiteral("editor-no-folder-%1.png").arg(themeId)));
    }
    // The sources with recent folders, hosts and favourites; the servers by group.
    state.addHost("h1", {.label = "web-1", .address = "10.0.0.5"});
    state.addHost("h2", {.label = "db", .address = "db.internal"});
    runTask(state.container->read(editorLocalRecentsProvider)->add(dir.filePath("app")));
    // A favourite is pinned under its host's id; the next one has nullopt and belongs to this
    // computer.
    runTask(state.container->read(editorFavoritesProvider)->pin(QString("h1"), "/var/www"));
    runTask(state.container->read(editorFavoritesProvider)->pin(std::nullopt, dir.filePath("app/src")));
    for (const QSize size : {QSize(1280, 600), QSize(700, 600)}) {
      ShellWindow window(*state.container, size);
      window.put(new EditorSessionView(std::nullopt, &window));
      const auto save = [&](const QString& name) {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        window.grab().save(
            QDir(folder).filePath(QStringLiteral("editor-%1-%2-%3.png").arg(name).arg(size.width()).arg(themeId)));
      };
      save("sources");
      // The chosen sidebar tab lives in the container and not in the window, so without the call
      // after the picture it would carry over into the next width.
      state.container->read(editorSidebarTabProvider)->set(EditorSidebarTab::servers);
      save("servers");
      showEditorExplorer(*state.container);
    }
    // Ends the session while this round's ShellState still exists; the next theme starts with a
    // new one.
    state.container->read(editorSessionsProvider)->closeAll();
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
