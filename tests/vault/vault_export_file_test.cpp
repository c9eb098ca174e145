/*
 * Covers the export file helpers: recognising a file by its tag, choosing and reading file names,
 * accepting URIs, reading with a size limit, and handing over files the system asks to open.
 * Recognition is shallow: a broken payload still counts as an export, so a true answer does not
 * mean the file can be imported. Earlier names are accepted when reading, but new file names use
 * the present extensions.
 */
#include "vault/vault_export_file.h"
#include "core/file_exception.h"
#include "support/temp_support_dir.h"
#include "vault/vault_exception.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

using quorindal::VaultException;
using quorindal::VaultExportFile;
using quorindal::VaultFileOpens;

TEST(VaultExportFile, LooksLikeExportOnlyChecksTheTagAndTheSize) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool expected;
  };
  // A valid export padded with trailing white space (which JSON allows) to one byte too many.
  QByteArray tooLarge = R"({"format":"quorindal-export"})";
  // Fills up to kMaxBytes + 1 in total, so the size is the one reason to refuse it. Cutting off
  // the last space below gives a file of exactly the limit, which is accepted.
  tooLarge.append(QByteArray(VaultExportFile::kMaxBytes + 1 - tooLarge.size(), ' '));
  ASSERT_EQ(tooLarge.size(), VaultExportFile::kMaxBytes + 1);
  const Case cases[] = {
      {"empty", QByteArray(), false},
      {"ours", R"({"format":"quorindal-export","version":1})", true},
      {"earlier tag, broken payload", R"({"format":"pellacor-export","payload":"%%%"})", true},
      {"other earlier tag", R"({"format":"mirabelt-export"})", true},
      {"unknown tag", R"({"format":"quorindal-local-vault"})", false},
      {"tag not text", R"({"format":1})", false},
      {"array", R"(["quorindal-export"])", false},
      {"not JSON", "format: quorindal-export", false},
      {"invalid UTF-8 in a text", "{\"format\":\"quorindal-export\",\"x\":\"\xff\"}", false},
      {"one byte above 64 MiB", tooLarge, false},
  };
  for (const Case& c : cases) EXPECT_EQ(VaultExportFile::looksLikeExport(c.bytes), c.expected) << c.name;
  // The same text at 64 MiB exactly is still looked at.
  EXPECT_TRUE(VaultExportFile::looksLikeExport(tooLarge.left(VaultExportFile::kMaxBytes)));
}

TEST(VaultExportFile, NamesAndExtensions) {
  // The extension is trimmed, loses its leading dots and is put in lower case; one that is not a
  // present extension, such as "zip", becomes "qd".
  EXPECT_EQ(VaultExportFile::defaultFileName(QDate(2026, 3, 5), " .QD"), "quorindal-2026-03-05.qd");
  EXPECT_EQ(VaultExportFile::defaultFileName(QDate(2026, 3, 5), "zip"), "quorindal-2026-03-05.qd");
  EXPECT_EQ(VaultExportFile::defaultFileName(QDate(2026, 11, 25), "..Quorindal"), "quorindal-2026-11-25.quorindal");
  // Month and day are padded to two digits, the year is not padded.
  EXPECT_EQ(VaultExportFile::defaultFileName(QDate(987, 1, 2), "qd"), "quorindal-987-01-02.qd");
  // Earlier extensions are read but never written.
  EXPECT_EQ(VaultExportFile::normalizeExtension("pellacor"), "qd");

  // Only the last dot of the last path part counts, and something must stand on both sides of it.
  // Both slashes separate parts, so in the last row the name is ".qd", which has no extension.
  const std::pair<const char*, const char*> extensions[] = {
      {"archive", ""},
      {".qd", ""},
      {"name.", ""},
      {"dir.v2/file", ""},
      {"/home/a/backup.QD", "qd"},
      {R"(C:\Users\a\backup.qd)", "qd"},
      {"a.tar.quorindal", "quorindal"},
      {R"(dir\.qd)", ""},
  };
  for (const auto& [path, expected] : extensions) EXPECT_EQ(VaultExportFile::extensionOf(path), expected) << path;

  for (const char* name : {"backup.pellacor", "backup.mirabelt", "x/backup.Quorindal", "b.qd"}) {
    EXPECT_TRUE(VaultExportFile::isVaultFileName(name)) << name;
  }
  for (const char* name : {"backup.json", ".qd", "qd", "backup.qd.zip"}) {
    EXPECT_FALSE(VaultExportFile::isVaultFileName(name)) << name;
  }
}

// The scheme must be file or content, in any case, and the name must end in a known extension. In
// the last row %2E is a dot, so the extension is zip.
TEST(VaultExportFile, VaultFileUris) {
  const std::pair<const char*, bool> uris[] = {
      {"file:///home/a/my%20backup.qd", true},
      {"FILE:///home/a/backup.pellacor", true},
      {"content://com.android.files/document/backup.quorindal", true},
      {"https://example.com/backup.qd", false},
      {"file:///home/a/backup.txt", false},
      {"file:///home/a/backup.qd%2Ezip", false},
  };
  for (const auto& [uri, expected] : uris) EXPECT_EQ(VaultExportFile::isVaultFileUri(QUrl(uri)), expected) << uri;
}

TEST(VaultFileOpens, KeepsTheLatestVaultFileAndAnnouncesIt) {
  VaultFileOpens opens;
  // Connected before the first add, since a spy records only signals sent after it was made.
  QSignalSpy announced(&opens, &VaultFileOpens::opened);

  EXPECT_FALSE(opens.add(QUrl("https://example.com/backup.qd")));
  EXPECT_EQ(opens.take(), std::nullopt);

  // Two files arrive before anyone takes one. Both are announced, but the second replaces the
  // first, and take hands it out once and leaves nothing behind.
  EXPECT_TRUE(opens.add(QUrl("file:///tmp/first.qd")));
  EXPECT_TRUE(opens.add(QUrl("file:///tmp/second%20copy.qd")));
  ASSERT_EQ(announced.size(), 2);
  EXPECT_EQ(announced.at(1).at(0).toUrl(), QUrl("file:///tmp/second%20copy.qd"));
  EXPECT_EQ(opens.take(), QUrl("file:///tmp/second%20copy.qd"));
  EXPECT_EQ(opens.take(), std::nullopt);

  // After closeStream a file is still accepted and kept for take, but no longer announced, so the
  // count stays at 2.
  opens.closeStream();
  EXPECT_TRUE(opens.add(QUrl("file:///tmp/third.qd")));
  EXPECT_EQ(announced.size(), 2);
  EXPECT_EQ(opens.take(), QUrl("file:///tmp/third.qd"));

  EXPECT_EQ(&VaultFileOpens::instance(), &VaultFileOpens::instance());
}

TEST(VaultExportFile, ReadFileRefusesAFileAbove64MiBWithoutReadingIt) {
  quorindal::test::TempSupportDir dir;
  const QString path = dir.filePath("huge.qd");
  {
    // The inner block closes the file before it is read, so its full size is on disk by then.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format":"quorindal-export")");
    // Sparse: the size is there, the blocks are not.
    ASSERT_TRUE(file.resize(VaultExportFile::kMaxBytes + 1));
  }
  // The time limit backs up the test's name: the size has to be checked before the content is
  // loaded.
  QElapsedTimer timer;
  timer.start();
  try {
    VaultExportFile::readFile(path);
    // Reached only if nothing was thrown. A plain EXPECT_THROW would not let the test check the
    // code and the message.
    ADD_FAILURE() << "a file above 64 MiB was read";
  } catch (const VaultException& error) {
    EXPECT_EQ(error.code(), "corrupted");
    EXPECT_EQ(error.message(), "export file too large");
  }
  EXPECT_LT(timer.elapsed(), 1000);

  const QString small = dir.filePath("small.qd");
  {
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format":"pellacor-export"})");
  }
  // The bytes come back unchanged, earlier tag included. A missing file is a FileException and not
  // a VaultException, so callers must handle both types.
  EXPECT_EQ(VaultExportFile::readFile(small), R"({"format":"pellacor-export"})");
  EXPECT_THROW(VaultExportFile::readFile(dir.filePath("missing.qd")), quorindal::FileException);
}
