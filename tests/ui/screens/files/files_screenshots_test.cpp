// Pictures of the pane, its trash view and the drop confirmation in a light and a dark theme,
// for a person to look at: QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the
// test has nothing to do.
#include "ui/screens/files/files_drop_area.h"
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/screens/session/session_workspace.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_route.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Renders the files pane and the screens that host it into PNG files, once per theme, for a person
// to look at. Each test skips unless the environment variable names a folder, puts a service over
// a memory tree, drives the widgets into a state, waits until that state is reached and then grabs
// the window. The first test leads one pane through its listing, French, the trash and a drop; the
// second comes to the pane through the session layouts and the phone page. The theme service is
// shared by the whole process, so each test remembers the theme it found and sets it back at its
// end.
TEST(FilesScreenshots, PaneTrashAndDropDialog) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    // Handling one event can post others, so several rounds run before the grab. The theme id ends
    // the name, as in files-pane-papier.png, which keeps the second round from overwriting the
    // first.
    const auto save = [&](QWidget* widget, const QString& name) {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      widget->grab().save(QDir(folder).filePath(name + "-" + themeId + ".png"));
    };
    auto tree = memoryTree();
    const QDateTime at = MemorySftpBrowser::defaultTime();
    tree->addFile("/srv/deploy.sh", QStringLiteral("#!/bin/sh\necho"), at, {}, 0755);
    tree->addFile("/srv/logo.png", QByteArray(48000, 'x'), at);
    tree->addFile("/srv/data.json", QStringLiteral("{}"), at);
    auto service = serviceOver(tree);
    // Both uploads run to their end here, before the pane exists, so it opens on a service that
    // already has transfers to show; the one into /nowhere is there to fail.
    runTask(service->uploadBytes("/srv", "archive.tar.gz", QByteArray(120000, 'a')));
    runTask(service->uploadBytes("/nowhere", "broken.txt", "x"));
    PaneHarness harness(service, {560, 620});
    harness.mount();
    ASSERT_TRUE(harness.listed());
    PaneDriver driver(harness);
    driver.goTo("/srv");
    // The folder app is not added above, so the selection relies on memoryTree() bringing it, as
    // the trash steps below rely on readme.md and web.
    driver.controller().setSelection({"/srv/app", "/srv/deploy.sh"});
    save(harness.window.get(), "files-pane");
    // The same pane in French, whose words are longer, switched while open.
    static const AppLocalizationsFr french;
    LocalizationScope::install(harness.window.get(), french);
    save(harness.window.get(), "files-pane-fr");
    // Back to English, or the trash and drop pictures would come out in French.
    LocalizationScope::install(harness.window.get(), ShellWindow::english());

    runTask(service->trash("/srv/readme.md"));
    runTask(service->trash("/srv/web"));
    driver.click("files-trash");
    // The items stay unset until the trash has been read; a grab before that would miss the rows.
    ASSERT_TRUE(waitUntil([&] { return harness.pane->trashView()->items().has_value(); }));
    save(harness.window.get(), "files-trash");
    driver.click("trash-back");

    // The dropped URLs name real files, and this folder lives to the end of the round, past the
    // dismissal of the dialog.
    QTemporaryDir desktop;
    QList<QUrl> urls;
    for (const QString name : {"deploy.sh", "notes.md", "photo.jpg"}) {
      QFile file(desktop.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // The size follows from the name: deploy.sh has 9 characters and gets 6300 bytes, notes.md
      // has 8 and gets 5600. The file closes at the end of each pass, so its bytes are on disk
      // before the drop. The name deploy.sh is also taken in /srv already.
      file.write(QByteArray(name.size() * 700, 'z'));
      urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    QMimeData mime;
    mime.setUrls(urls);
    auto* area = harness.find<FilesDropArea>("files-drop-area");
    const QPoint below(area->width() / 2, area->height() - 10);
    // The drag is made of two hand-built events, enter and drop, so the hint can be pictured in
    // between with the files still held over the area.
    QDragEnterEvent enter(below, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area, &enter);
    save(harness.window.get(), "files-drop-hint");
    QDropEvent drop(below, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area, &drop);
    ASSERT_TRUE(waitUntil([&] { return driver.route() != nullptr; }));
    save(harness.window.get(), "files-drop-dialog");
    driver.route()->dismiss();
    QCoreApplication::processEvents();
  }
  VoThemeService::instance().setTheme(before);
}

// The ways to the pane: the session header's Files button with the pane beside the terminal,
// the sheet of the medium layout, the phone's sheet, and the narrowest list with its dates.
TEST(FilesScreenshots, SessionEntryPointsAndSheets) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    // The application's theme, as the running program sets it.
    const auto themed = [&](VoDensity density) {
      for (const VoColors& colors : appThemes()) {
        if (colors.id == themeId)
          VoThemeService::instance().setTheme(buildAppTheme(colors, density, true, true, "Geist"));
      }
    };
    // Waits 50 ms more than the other test does, so that changes driven by timers can move on
    // before the grab.
    const auto save = [&](QWidget* widget, const QString& name) {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      QTest::qWait(50);
      widget->grab().save(QDir(folder).filePath(name + "-" + themeId + ".png"));
    };
    auto tree = memoryTree();
    tree->addFile("/home/demo/deploy-2026-12.tar.gz", QByteArray(64000, 'x'),
                  QDateTime(QDate(2026, 12, 14), QTime(23, 59), Qt::UTC));
    auto service = serviceOver(tree);
    ShellState state;
    // Whatever session asks, the factory hands out this one service, so the wide, medium and phone
    // pictures show the same tree.
    state.container->read(engineProvider)->sftpFactory = [service](TerminalSession&) { return service; };
    auto s1 = state.open("s1", std::nullopt, "web-1");
    // Set before any window is built, so the first build already finds the session connected.
    s1->status.state = LinkState::connected;
    // A null pane counts as not listed: the wait then ends in a failed assertion instead of a
    // crash.
    const auto listed = [&](FilesPane* pane) {
      return waitUntil([&] { return pane && pane->controller() && pane->controller()->current().entries.has_value(); });
    };
    {
      themed(VoDensity::desktop);
      ShellWindow window(*state.container, {1280, 640});
      auto* workspace = window.put(new SessionWorkspace(WidthClass::wide));
      state.nav().openSession("s1");
      state.nav().setSftp(true);
      QCoreApplication::processEvents();
      ASSERT_TRUE(listed(workspace->filesPane()));
      save(&window, "files-beside-terminal");
      // The panel is closed before the layout changes, so setting it again below opens the sheet
      // at the medium size.
      state.nav().setSftp(false);
      workspace->setWidthClass(WidthClass::medium);
      window.resize(900, 640);
      state.nav().setSftp(true);
      ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<FilesPane*>(); }));
      ASSERT_TRUE(listed(window.route()->findChild<FilesPane*>()));
      save(&window, "files-medium-sheet");
      window.route()->dismiss();
      // The sheet has to be gone before the block ends and takes the window with it; the phone
      // window then starts over on the same state.
      ASSERT_TRUE(waitUntil([&] { return window.route() == nullptr; }));
    }
    {
      themed(VoDensity::touch);
      ShellWindow window(*state.container, {390, 780});
      window.put(new PhoneSessionsPage);
      state.nav().openSession("s1");
      state.nav().setSftp(true);
      ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<FilesPane*>(); }));
      ASSERT_TRUE(listed(window.route()->findChild<FilesPane*>()));
      save(&window, "files-phone-sheet");
      window.route()->dismiss();
      ASSERT_TRUE(waitUntil([&] { return window.route() == nullptr; }));
    }
    // Back from the touch density of the phone, for a pane on its own without a session around it.
    themed(VoDensity::desktop);
    PaneHarness narrow(service, {400, 420});
    narrow.mount();
    ASSERT_TRUE(narrow.listed());
    save(narrow.window.get(), "files-pane-400");
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
