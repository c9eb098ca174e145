// The desktop's entry and the export files' type, checked the way the desktop reads them.

#include "support/temp_support_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QString sourceFile(const QString& name) { return QStringLiteral(QUORINDAL_SOURCE_DIR "/runner/linux/") + name; }

TEST(DesktopFiles, TheMimeDatabaseLearnsBothExportExtensions) {
  const QString tool = QStandardPaths::findExecutable("update-mime-database");
  if (tool.isEmpty()) GTEST_SKIP() << "update-mime-database is not installed";
  quorindal::test::TempSupportDir dir;
  const QString mime = dir.root() + "/mime";
  QDir().mkpath(mime + "/packages");
  ASSERT_TRUE(QFile::copy(sourceFile("quorindal-mime.xml"), mime + "/packages/quorindal-mime.xml"));
  QProcess update;
  update.start(tool, {mime});
  ASSERT_TRUE(update.waitForFinished(30000));
  ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

  QFile globs(mime + "/globs2");
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  const QByteArray text = globs.readAll();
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

}  // namespace
