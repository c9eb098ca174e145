// Showing an entry in the file manager, on a private session bus: a file manager there is
// asked to show the entry itself; without one (or with one that fails) the entry's folder is
// opened instead.
#include "ui/integration/file_manager_reveal.h"

#include "support/private_session_bus.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Stands for the desktop's file manager on the bus.
class StubFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QList<QStringList> shown;
  bool failing = false;

 public Q_SLOTS:
  void ShowItems(const QStringList& uris, const QString& startupId, const QDBusMessage& message) {
    Q_UNUSED(startupId);
    if (failing) {
      message.setDelayedReply(true);
      QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no")));
      return;
    }
    shown << uris;
  }
};

TEST(FileManagerReveal, TheFileManagerOnTheBusShowsTheEntryElseItsFolderOpens) {
  if (!inPrivateSessionChild()) {
    const QString missing = missingPrivateSessionTools(false);
    if (!missing.isEmpty()) GTEST_SKIP() << "no private session bus: missing " << missing.toStdString();
    TempSupportDir dir;
    const ChildRun run = runInPrivateSession(dir, false);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  QList<QUrl> opened;
  const OpenFolder openFolder = [&opened](QUrl url) -> QCoro::Task<bool> {
    opened << url;
    co_return true;
  };
  const QString path = QStringLiteral("/tmp/some folder/a b.txt");

  // Nobody answers on the bus: the folder opens.
  runTask(revealInFileManager(path, openFolder, bus));
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/some folder")}));

  StubFileManager manager;
  ASSERT_TRUE(bus.registerObject(QLatin1String(kFileManagerPath), &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(QLatin1String(kFileManagerService)));
  opened.clear();
  runTask(revealInFileManager(path, openFolder, bus));
  EXPECT_EQ(manager.shown, (QList<QStringList>{{"file:///tmp/some%20folder/a%20b.txt"}}));
  EXPECT_TRUE(opened.isEmpty());

  // One that answers with an error: the folder opens.
  manager.failing = true;
  runTask(revealInFileManager(path, openFolder, bus));
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/some folder")}));
  bus.unregisterService(QLatin1String(kFileManagerService));
}

}  // namespace
}  // namespace quorindal::test

#include "file_manager_reveal_test.moc"
