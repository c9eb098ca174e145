/*
 * Covers how a vault file opened from outside the application reaches the import. The first tests
 * read real files through readVaultFile. The fixture tests then send addresses through
 * VaultFileOpens to a VaultFileOpenController whose reader and dialog are fakes, and check what is
 * offered, announced or left pending as the vault status and the dialog change.
 */
#include "core/notifier.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/screens/transfer/vault_file_open_controller.h"
#include "ui/screens/transfer/vault_file_reader.h"
#include "vault/vault_export_file.h"

#include <QCoroSignal>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The file is closed when it goes out of scope, so its bytes are written out before the caller
// uses the path.
QString writeFile(const TempSupportDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

TEST(ReadVaultFile, ReadsFileAddressesOnlyAndNamesThemFromTheirPath) {
  TempSupportDir dir;
  // The space becomes %20 in the address, which shows whether the name is decoded.
  const QString path = writeFile(dir, "my backup.qd", "{}");
  const std::optional<PickedTextFile> file = runTask(readVaultFile(QUrl::fromLocalFile(path)));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, "my backup.qd") << "percent-encoded names are shown decoded";
  EXPECT_EQ(file->bytes, "{}");

  QUrl upper = QUrl::fromLocalFile(path);
  upper.setScheme("FILE");
  EXPECT_TRUE(runTask(readVaultFile(upper)));
  // An address of another scheme gives an empty result, while a missing local file throws, so
  // callers can tell the two apart.
  EXPECT_EQ(runTask(readVaultFile(QUrl("content://downloads/backup.qd"))), std::nullopt);
  EXPECT_THROW(runTask(readVaultFile(QUrl::fromLocalFile(dir.filePath("missing.qd")))), PickedFileException);
}

// A wrong pick of a huge file is refused from its size, before a byte is read.
TEST(ReadVaultFile, RefusesAFileAboveTheExportLimitFromItsSize) {
  TempSupportDir dir;
  const QString path = dir.filePath("huge.qd");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // One byte above the limit, the smallest size that must be refused.
  ASSERT_TRUE(file.resize(kMaxExportFileBytes + 1));  // sparse: costs no disk
  file.close();
  EXPECT_THROW(runTask(readVaultFile(QUrl::fromLocalFile(path))), PickedFileException);
  // A device like this reports a size of 0, so comparing sizes with the limit of 16 would not stop
  // it.
  EXPECT_THROW(readPickedFile("/dev/zero", 16), PickedFileException) << "no device is read";
}

// Feeds the controller with opened addresses and records what it reads, offers and announces.
// Unless holdDialog is set, the fakes finish without waiting, so tests can check right after
// open().
class VaultFileOpenTest : public ::testing::Test {
 protected:
  VaultFileOpenTest()
      : listener(
            opens,
            [this](QUrl url) -> QCoro::Task<std::optional<PickedTextFile>> {
              read << url;
              if (url.scheme() != "file") co_return std::nullopt;
              co_return PickedTextFile{url.fileName(), "{}"};
            },
            [this](PickedTextFile file) -> QCoro::Task<void> {
              offered << file.name;
              // Keeps the dialog open until dialogClosed changes, and with it the controller's
              // handling of the file.
              if (holdDialog) co_await qCoro(&this->dialogClosed, &NotifierSignals::changed);
            }) {
    QObject::connect(&listener, &VaultFileOpenController::toast,
                     [this](const ScreenMessage& message) { toasts << message; });
    listener.start();
  }
  void open(const QString& url) { opens.add(QUrl(url)); }

  VaultFileOpens opens;
  QList<QUrl> read;
  QStringList offered;
  QList<ScreenMessage> toasts;
  bool holdDialog = false;
  Notifier<bool> dialogClosed{false};
  // Declared last: it is built after the members its callbacks use and destroyed before them.
  VaultFileOpenController listener;
};

TEST_F(VaultFileOpenTest, FilesOpenedWhileLockedWaitAndOnlyTheLastIsOfferedAfterUnlock) {
  listener.setVaultStatus(VaultStatus::locked);
  open("file:///home/me/first.qd");
  // Replaces the first file while waiting and causes no second announcement.
  open("file:///home/me/second.qd");
  EXPECT_EQ(toasts, QList<ScreenMessage>{ScreenMessage(VaultMessage::exportWaiting)}) << "announced once";
  EXPECT_TRUE(offered.isEmpty());

  listener.setVaultStatus(VaultStatus::unlocking);
  listener.setVaultStatus(VaultStatus::unlocked);
  EXPECT_EQ(offered, QStringList{"second.qd"});
  EXPECT_FALSE(opens.pending());
}

TEST_F(VaultFileOpenTest, AnotherSchemeIsTakenAndReportedUnreadable) {
  listener.setVaultStatus(VaultStatus::unlocked);
  open("content://downloads/backup.qd");
  EXPECT_EQ(toasts, QList<ScreenMessage>{ScreenMessage(VaultMessage::fileUnreadable)});
  EXPECT_FALSE(opens.pending()) << "it is not offered again";
  EXPECT_FALSE(listener.handling());
}

TEST_F(VaultFileOpenTest, AFileOpenedWhileADialogIsOpenWaitsForTheNextTrigger) {
  listener.setVaultStatus(VaultStatus::unlocked);
  holdDialog = true;
  open("file:///home/me/first.qd");
  EXPECT_TRUE(listener.handling());
  open("file:///home/me/second.qd");
  EXPECT_EQ(offered, QStringList{"first.qd"});
  // Cleared before the dialog closes, so the third file's dialog ends at once instead of waiting
  // for another change.
  holdDialog = false;
  dialogClosed.set(true);  // the first dialog closes
  ASSERT_TRUE(waitUntil([this] { return !listener.handling(); }));
  EXPECT_EQ(offered, QStringList{"first.qd"}) << "nothing until the next trigger";
  // The third file takes the place of the waiting second one, which is therefore never offered.
  open("file:///home/me/third.qd");
  EXPECT_EQ(offered, (QStringList{"first.qd", "third.qd"}));
}

}  // namespace
}  // namespace quorindal::test
