// The pane over a real host: its home, a file the host's trash refuses, and desktop files
// dropped beside a name that exists.
#include "ssh/files/sftp_ops.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_transport.h"
#include "ui/screens/files/files_drop_area.h"
#include "ui/screens/files/files_fixture.h"
#include "ui/widgets/vo_modal_route.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Runs the pane against a test SSH server through a real SFTP session. The constructor writes the
// home files before it opens the browser and mounts the pane, so the first listing already holds
// them. A test waits with listedAt() for a folder to load, acts through the driver, then checks
// the outcome on the host, past the pane, through the browser or the server's home.
class FilesPaneSshdTest : public ::testing::Test {
 protected:
  FilesPaneSshdTest() {
    sshd.writeHomeFile("notes.txt", "remote notes");
    sshd.writeHomeFile("app/config.yml", "port: 80");
    browser = runTask(transport->openSftp(), 30s);
    service = serviceOver(browser);
    harness = std::make_unique<PaneHarness>(service);
    harness->mount();
    driver = std::make_unique<PaneDriver>(*harness);
  }
  // The scratch folder lies outside the server's home, so it is deleted here. Errors are swallowed
  // because an exception that leaves a destructor ends the program.
  ~FilesPaneSshdTest() override {
    if (!shm.isEmpty()) {
      try {
        runTask(SftpOps::deleteRecursive(*browser, shm), 30s);
      } catch (...) {
      }
    }
  }
  // The path alone is not enough: entries is optional, and a folder without its listing yet has a
  // path but no rows to act on.
  bool listedAt(const QString& path) {
    return waitUntil(
        [&] {
          return driver->controller().current().path == path && driver->controller().current().entries.has_value();
        },
        30s);
  }

  // Declaration order matters: transport is built from sshd. Destruction runs in reverse, so the
  // driver and the harness go before the service, the browser, the transport and the server.
  TestSshServer sshd;
  std::unique_ptr<SshTransport> transport = connectTo(sshd, passwordOf(sshd));
  std::shared_ptr<SftpBrowser> browser;
  std::shared_ptr<EngineSftpBrowser> service;
  std::unique_ptr<PaneHarness> harness;
  std::unique_ptr<PaneDriver> driver;
  QString shm;
};

TEST_F(FilesPaneSshdTest, ListsTheHomeAndOffersDeletionWhenTheTrashRefuses) {
  ASSERT_TRUE(listedAt(sshd.home()));
  QStringList names;
  for (const FileItem& e : driver->controller().visible()) names.append(e.name);
  EXPECT_EQ(names, QStringList({"app", "notes.txt"}));
  ASSERT_TRUE(harness->find("crumb-" + sshd.home()));

  // /dev/shm is another file system: the host cannot rename into the trash.
  shm = "/dev/shm/quorindal-pane-" + QUuid::createUuid().toString(QUuid::Id128);
  runTask(browser->mkdir(shm, 0700), 30s);
  runTask(browser->upload(shm + "/x.log", "log"), 30s);
  runTask(driver->controller().go(shm), 30s);
  ASSERT_TRUE(listedAt(shm));
  QCoreApplication::processEvents();
  driver->menu(shm + "/x.log", "trash");
  // The dialog opens only once the host has answered, hence the long wait.
  ASSERT_TRUE(waitUntil([&] { return driver->route() != nullptr; }, 30s));
  EXPECT_EQ(driver->confirm(false),
            "Trash unavailable | The server refuses to move “x.log” to the trash (another file system or "
            "permissions). Nothing was changed. Delete permanently?");
  ASSERT_TRUE(listedAt(shm));
  EXPECT_TRUE(runTask(browser->stat(shm + "/x.log", false), 30s).has_value()) << "declined: left";
}

TEST_F(FilesPaneSshdTest, DroppedFilesSkipANameThatExists) {
  ASSERT_TRUE(listedAt(sshd.home()));
  QTemporaryDir desktop;
  QList<QUrl> urls;
  for (const QString name : {"notes.txt", "new.txt"}) {
    // The QFile closes at the end of each pass, so its bytes are on disk before the upload reads
    // them.
    QFile file(desktop.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("from the desktop");
    urls.append(QUrl::fromLocalFile(file.fileName()));
  }
  QMimeData mime;
  mime.setUrls(urls);
  auto* area = harness->find<FilesDropArea>("files-drop-area");
  // Twenty pixels above the bottom edge, clear of the two rows, so the drop targets the folder
  // shown and not app.
  const QPoint below(area->width() / 2, area->height() - 20);
  QDragEnterEvent enter(below, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(area, &enter);
  QDropEvent drop(below, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(area, &drop);
  ASSERT_TRUE(waitUntil([&] { return driver->route() != nullptr; }, 30s));
  driver->click(driver->route()->findChild<QWidget*>("drop-send"));
  ASSERT_TRUE(waitUntil([&] { return driver->toast() == "1 file(s) already there, skipped."; }, 30s))
      << driver->toast().toStdString();
  EXPECT_EQ(sshd.readHomeFile("notes.txt"), "remote notes");
  EXPECT_EQ(sshd.readHomeFile("new.txt"), "from the desktop");
  ASSERT_EQ(service->transfers().value().size(), 1);
  // "from the desktop" is 16 bytes, and the skipped notes.txt made no transfer.
  EXPECT_EQ(service->transfers().value()[0].done, 16);
}

}  // namespace
}  // namespace quorindal::test
