// The local side of transfers through the toolkit's own file dialog (non-native under offscreen),
// answered with keystrokes as a user would.
#include "engine/file_picker_local_files.h"
#include "engine/stock_file_dialog.h"
#include "support/file_bytes.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::runTask;
using test::TempSupportDir;
using test::waitUntil;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The file dialog that is open now, shown and active, or null.
QFileDialog* openDialog() {
  QFileDialog* found = nullptr;
  waitUntil([&found] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog && dialog->isVisible()) found = dialog;
    }
    return found != nullptr;
  });
  if (!found) return nullptr;
  QApplication::setActiveWindow(found);
  (void)QTest::qWaitForWindowActive(found);
  return found;
}

// The dialog's file name field, where the keyboard is when it opens.
QLineEdit* nameField(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Replaces the name field's text by typing, then presses Enter or Escape.
void type(QFileDialog* dialog, const QString& typed, int key) {
  QLineEdit* field = nameField(dialog);
  ASSERT_NE(field, nullptr);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  // Key by key; a printable character's key code is its upper-case code point.
  for (const QChar c : typed) QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), {});
  QTest::keyClick(field, Qt::Key(key));
}

// The same from the event loop, as a user's keys arrive: the dialog closes while the loop runs.
void answer(QFileDialog* dialog, const QString& typed, int key = Qt::Key_Return) {
  QTimer::singleShot(0, dialog, [dialog, typed, key] { type(dialog, typed, key); });
}

class FilePickerLocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
  }
  QString local(const QString& name) const { return folder_.filePath(name); }

  TempSupportDir home_;  // HOME points into it
  QTemporaryDir folder_;
  FilePickerLocalFiles picker_;
};

TEST_F(FilePickerLocalFilesTest, PickGivesTheFilesChosenInTheDialog) {
  writeFile(local("a.txt"), "A");
  writeFile(local("b.txt"), "B");
  QCoro::Task<QList<LocalPickedFile>> picking = picker_.pick();
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->setDirectory(folder_.path());
  answer(dialog, R"("a.txt" "b.txt")");
  const QList<LocalPickedFile> picked = runTask(std::move(picking));
  ASSERT_EQ(picked.size(), 2);
  EXPECT_EQ(picked[0].name, "a.txt");
  EXPECT_EQ(picked[0].path, local("a.txt"));
  EXPECT_EQ(picked[1].name, "b.txt");
  EXPECT_EQ(picked[1].path, local("b.txt"));
}

TEST_F(FilePickerLocalFilesTest, SavePlacesTheReceivedFileWhereTheUserTyped) {
  const QString received = local("received.part");
  writeFile(received, "payload");
  QCoro::Task<bool> saving = picker_.save(QStringLiteral("report.txt"), received);
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(nameField(dialog)->text(), "report.txt");  // the name proposed
  answer(dialog, local("report.txt"));
  EXPECT_TRUE(runTask(std::move(saving)));
  EXPECT_EQ(test::fileBytes(local("report.txt")), "payload");
  EXPECT_FALSE(QFile::exists(received));
}

TEST_F(FilePickerLocalFilesTest, EscapeIsNoChoice) {
  writeFile(local("a.txt"), "A");
  QCoro::Task<QList<LocalPickedFile>> picking = picker_.pick();
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  answer(dialog, local("a.txt"), Qt::Key_Escape);
  EXPECT_TRUE(runTask(std::move(picking)).isEmpty());

  const QString received = local("received.part");
  writeFile(received, "payload");
  QCoro::Task<bool> saving = picker_.save(QStringLiteral("report.txt"), received);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  answer(dialog, local("report.txt"), Qt::Key_Escape);
  EXPECT_FALSE(runTask(std::move(saving)));
  EXPECT_FALSE(QFile::exists(local("report.txt")));
  EXPECT_EQ(test::fileBytes(received), "payload");
}

// Not the folder the program was started from: home, then wherever the user last went.
TEST_F(FilePickerLocalFilesTest, DialogsStartAtHomeThenInTheLastFolderUsed) {
  writeFile(local("a.txt"), "A");
  QCoro::Task<QList<LocalPickedFile>> picking = picker_.pick();
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->directory().absolutePath(), QDir(QDir::homePath()).absolutePath());
  answer(dialog, local("a.txt"));
  EXPECT_EQ(runTask(std::move(picking)).size(), 1);

  QCoro::Task<bool> saving = picker_.save(QStringLiteral("report.txt"), local("a.txt"));
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder_.path()).absolutePath());
  answer(dialog, QString(), Qt::Key_Escape);
  EXPECT_FALSE(runTask(std::move(saving)));
}

// The server named the file: an override that turns "gpj.exe" around and a line break are not
// proposed as the name on this computer.
TEST_F(FilePickerLocalFilesTest, TheSaveDialogProposesTheServersNameCleaned) {
  const QString received = local("received");
  writeFile(received, "R");
  QCoro::Task<bool> saving = picker_.save(QString::fromUtf8("photo\u202Egpj.exe\n"), received);
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  QLineEdit* name = nameField(dialog);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "photogpj.exe");
  dialog->reject();
  EXPECT_FALSE(runTask(std::move(saving)));
  EXPECT_TRUE(QFile::exists(received)) << "a declined save leaves the file where it was";
}

}  // namespace
}  // namespace quorindal
