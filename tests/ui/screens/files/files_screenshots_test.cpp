// Pictures of the pane, its trash view and the drop confirmation in a light and a dark theme,
// for a person to look at: QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the
// test has nothing to do.
#include "ui/screens/files/files_drop_area.h"
#include "ui/screens/files/files_fixture.h"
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
    runTask(service->uploadBytes("/srv", "archive.tar.gz", QByteArray(120000, 'a')));
    runTask(service->uploadBytes("/nowhere", "broken.txt", "x"));
    PaneHarness harness(service, {560, 620});
    harness.mount();
    ASSERT_TRUE(harness.listed());
    PaneDriver driver(harness);
    driver.goTo("/srv");
    driver.controller().setSelection({"/srv/app", "/srv/deploy.sh"});
    save(harness.window.get(), "files-pane");

    runTask(service->trash("/srv/readme.md"));
    runTask(service->trash("/srv/web"));
    driver.click("files-trash");
    ASSERT_TRUE(waitUntil([&] { return harness.pane->trashView()->items().has_value(); }));
    save(harness.window.get(), "files-trash");
    driver.click("trash-back");

    QTemporaryDir desktop;
    QList<QUrl> urls;
    for (const QString name : {"deploy.sh", "notes.md", "photo.jpg"}) {
      QFile file(desktop.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(name.size() * 700, 'z'));
      urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    QMimeData mime;
    mime.setUrls(urls);
    auto* area = harness.find<FilesDropArea>("files-drop-area");
    const QPoint below(area->width() / 2, area->height() - 10);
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

}  // namespace
}  // namespace quorindal::test
