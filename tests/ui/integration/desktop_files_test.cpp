// The desktop's entry and the export files' type, checked the way the desktop reads them.

#include "support/temp_support_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Checks the Linux desktop integration by running the real tools on it: the MIME definition
// through update-mime-database, the desktop entry through QSettings, and the install script end to
// end. Files come from the source tree named by QUORINDAL_SOURCE_DIR at compile time, and output
// goes to temporary folders, so the user's own desktop data stays untouched. The last test is the
// helper process of the install test and hands its result back on standard output.
QString sourceFile(const QString& name) { return QStringLiteral(QUORINDAL_SOURCE_DIR "/runner/linux/") + name; }

TEST(DesktopFiles, TheMimeDatabaseLearnsBothExportExtensions) {
  const QString tool = QStandardPaths::findExecutable("update-mime-database");
  if (tool.isEmpty()) GTEST_SKIP() << "update-mime-database is not installed";
  quorindal::test::TempSupportDir dir;
  const QString mime = dir.root() + "/mime";
  // QFile::copy() doesn't create folders, and the tool reads its definitions from "packages" below
  // the folder it is given.
  QDir().mkpath(mime + "/packages");
  ASSERT_TRUE(QFile::copy(sourceFile("quorindal-mime.xml"), mime + "/packages/quorindal-mime.xml"));
  QProcess update;
  update.start(tool, {mime});
  // False on a timeout and also when the tool could not start; the exit code means something only
  // after this has passed.
  ASSERT_TRUE(update.waitForFinished(30000));
  ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

  QFile globs(mime + "/globs2");
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  const QByteArray text = globs.readAll();
  // Lines in globs2 have the form weight:type:glob. Matching from the type onwards leaves the
  // weight free to change.
  EXPECT_TRUE(text.contains("application/vnd.quorindal.vault+json:*.qd")) << text.toStdString();
  EXPECT_TRUE(text.contains("application/vnd.quorindal.vault+json:*.quorindal")) << text.toStdString();
}

TEST(DesktopFiles, TheEntryOpensExportFilesWithTheProgram) {
  QSettings entry(sourceFile("quorindal.desktop"), QSettings::IniFormat);
  entry.beginGroup("Desktop Entry");
  EXPECT_EQ(entry.value("Type").toString(), "Application");
  EXPECT_EQ(entry.value("Exec").toString(), "quorindal %F") << "files are handed over as paths";
  EXPECT_TRUE(entry.value("MimeType").toString().contains("application/vnd.quorindal.vault+json"));
}

// The install step of run.sh, into a folder of the test's own: the desktop then knows the export
// files' type by their extensions, and the program's entry declares it.
TEST(DesktopFiles, TheInstallStepRegistersTheTypeAndTheEntry) {
  if (QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
    GTEST_SKIP() << "update-mime-database is not installed";
  }
  quorindal::test::TempSupportDir dir;
  const QString data = dir.root() + "/data";
  QProcess install;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Set for the started processes only; this process keeps its own environment.
  environment.insert("XDG_DATA_HOME", data);
  install.setProcessEnvironment(environment);
  // The space in the path is deliberate test input: the Exec line must quote the program, or the
  // desktop would split it into two arguments.
  install.start(QStringLiteral(QUORINDAL_SOURCE_DIR "/scripts/install-desktop-entry.sh"), {"/opt/q b/quorindal"});
  ASSERT_TRUE(install.waitForFinished(60000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

  QFile entry(data + "/applications/quorindal.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
  EXPECT_TRUE(lines.contains("Exec=\"/opt/q b/quorindal\" %F")) << lines.join(" | ").toStdString();
  EXPECT_TRUE(lines.contains("MimeType=application/vnd.quorindal.vault+json;"));

  // The MIME database is read once per process: a child process looks with the new folder.
  QProcess child;
  child.setProgram(QCoreApplication::applicationFilePath());
  // Both arguments are needed: the filter picks the one test, and the second lets a DISABLED_ test
  // run at all.
  child.setArguments({"--gtest_filter=DesktopFilesChild.DISABLED_NameTypes", "--gtest_also_run_disabled_tests"});
  // XDG_DATA_HOME is still set from the install step, so the child sees the new type along with
  // the system folders named here, whatever the caller's own value was.
  environment.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  child.setProcessEnvironment(environment);
  child.start();
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  // One type per file name in the child's list, so an extension that isn't registered would break
  // the run of four.
  EXPECT_TRUE(
      out.contains("types: application/vnd.quorindal.vault+json application/vnd.quorindal.vault+json "
                   "application/vnd.quorindal.vault+json application/vnd.quorindal.vault+json"))
      << out.toStdString();
}

// Runs only as the child of the test above.
TEST(DesktopFilesChild, DISABLED_NameTypes) {
  QMimeDatabase types;
  QStringList names;
  for (const char* file : {"backup.qd", "backup.quorindal", "old.mirabelt", "old.pellacor"}) {
    // Matching by extension alone means the files need not exist.
    names << types.mimeTypeForFile(QString::fromLatin1(file), QMimeDatabase::MatchExtension).name();
  }
  // Printed as a single line, since the parent searches for it among the test runner's other
  // output.
  std::printf("types: %s\n", names.join(' ').toUtf8().constData());
}

}  // namespace
