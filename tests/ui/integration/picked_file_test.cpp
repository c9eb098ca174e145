/*
 * Runs the open and save helpers against a stub in place of the real dialogs, so no window is
 * shown. A test sets the stub's answer, runs the helper's coroutine to its end with runTask, and
 * then checks the result, what the stub recorded, or the file on disk. An unset answer plays a
 * cancelled dialog, and a set one serves every later call until it is changed.
 */
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/integration/file_dialogs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorindal {
namespace {

using test::runTask;

// Answers the dialogs with the paths a test gives it.
class AnsweringDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget*, QStringList extensions) override {
    offered = extensions;
    std::optional<QString> given = answer;  // co_return moves from an lvalue
    co_return given;
  }
  QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget*, QString name, QString) override {
    suggested = name;
    std::optional<QString> given = answer;
    co_return given;
  }
  QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, std::optional<QString>) override {
    co_return std::nullopt;
  }
  std::optional<QString> answer;
  QStringList offered;
  QString suggested;
};

TEST(PickedFile, AFileIsReadWholeUnlessItIsLargerThanAllowed) {
  test::TempSupportDir dir;
  const QString path = dir.filePath("id_ed25519");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(100, 'k'));
  file.close();

  AnsweringDialogs dialogs;
  EXPECT_EQ(runTask(pickOneFile(dialogs, nullptr, {"qd"}, 100)), std::nullopt) << "cancelled";
  EXPECT_EQ(dialogs.offered, QStringList{"qd"});
  dialogs.answer = path;
  // The limit is inclusive: the 100 bytes written above pass at 100 and throw at 99. An oversized
  // file is refused, not cut short.
  const std::optional<PickedTextFile> picked = runTask(pickOneFile(dialogs, nullptr, {}, 100));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, "id_ed25519");
  EXPECT_EQ(picked->bytes.size(), 100);
  EXPECT_THROW(runTask(pickOneFile(dialogs, nullptr, {}, 99)), PickedFileException);
  dialogs.answer = dir.path();
  EXPECT_THROW(runTask(pickOneFile(dialogs, nullptr, {}, 100)), PickedFileException) << "a folder";
}

TEST(PickedFile, SavedBytesReplaceTheFileOwnerOnly) {
  test::TempSupportDir dir;
  AnsweringDialogs dialogs;
  // Cancelling is an ordinary outcome and gives false; a path that cannot be written throws, as
  // the last lines check.
  EXPECT_FALSE(runTask(saveBytesToFile(dialogs, nullptr, "x", "ssh_config", "text/plain")));
  const QString path = dir.filePath("export.qd");
  dialogs.answer = path;
  // The first text is longer on purpose: if the second save only wrote over the start, "new" would
  // be followed by the tail of "old and longer".
  EXPECT_TRUE(runTask(saveBytesToFile(dialogs, nullptr, "old and longer", "export.qd", "application/json")));
  EXPECT_TRUE(runTask(saveBytesToFile(dialogs, nullptr, "new", "export.qd", "application/json")));
  EXPECT_EQ(dialogs.suggested, "export.qd");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "new");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  dialogs.answer = dir.filePath("no/such/folder/export.qd");
  EXPECT_THROW(runTask(saveBytesToFile(dialogs, nullptr, "x", "export.qd", "application/json")), PickedFileException);
}

}  // namespace
}  // namespace quorindal
