// Where a received file is kept: the system's save dialog, filled with a name safe to propose.

#include "core/engine/file_picker_local_files.h"
#include "support/run_task.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

QFileDialog* shownFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The server named the file: an override that turns "gpj.exe" around and a line break are not
// proposed as the name on this computer.
TEST(FilePickerLocalFiles, TheSaveDialogProposesTheServersNameCleaned) {
  QTemporaryDir dir;
  const QString received = dir.filePath("received");
  QFile file(received);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  FilePickerLocalFiles files;
  QCoro::Task<bool> saving = files.save(QString::fromUtf8("photo\u202Egpj.exe\n"), received);
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = shownFileDialog()) != nullptr; }));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "photogpj.exe");
  dialog->reject();
  EXPECT_FALSE(runTask(std::move(saving)));
  EXPECT_TRUE(QFile::exists(received)) << "a declined save leaves the file where it was";
}

}  // namespace
}  // namespace quorindal::test
