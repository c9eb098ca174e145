/*
 * Runs the vault export, vault import and SSH config import controllers against vaults from
 * VaultFixture, with the file dialogs replaced by coroutines that answer at once. An export is
 * checked, encrypted and offered to a recording saver, and can be offered again without another
 * passphrase. An import takes a chosen file or pasted text and, for vault exports, a passphrase.
 * Refusals show up in current(), successes as a signal that carries the item count for imports, so
 * the tests watch both sides.
 */
#include "ui/screens/transfer/export_controller.h"
#include "ui/screens/transfer/import_controller.h"
#include "ui/screens/transfer/ssh_config_import_controller.h"
#include "ui/screens/vault/vault_fixture.h"
#include "vault/vault_items.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const QString kPassphrase = QStringLiteral("a long export passphrase");

struct SaveCall {
  QByteArray bytes;
  QString name;
  QString mimeType;
};

// Answers the save dialog as told and records what was offered.
struct FakeSaver {
  QList<SaveCall> calls;
  bool answer = true;
  bool fail = false;
  // The returned saver holds a pointer to this object, so the FakeSaver must outlive the
  // controller using it. It reads answer and fail at call time, which lets a test change them
  // between two saves.
  FileSaver saver() {
    return [this](QByteArray bytes, QString name, QString mimeType) -> QCoro::Task<bool> {
      // Recorded before the throw, so a failed save still counts as a call.
      calls.append({bytes, name, mimeType});
      if (fail) throw PickedFileException("cannot write");
      co_return answer;
    };
  }
};

// Ignores the name filters and the size limit it is handed. An empty file stands for a cancelled
// dialog, while fail throws as an unreadable file would.
FilePicker pickerOf(std::optional<PickedTextFile> file, bool fail = false) {
  return [file, fail](QStringList, qint64) -> QCoro::Task<std::optional<PickedTextFile>> {
    if (fail) throw PickedFileException("file too large");
    co_return file;
  };
}

// The label also yields the address: "web" gets "web.example".
HostItemPtr host(LocalVault& vault, const QString& label) {
  return std::make_shared<const HostItem>(vault.newId(), Timestamp::epoch(),
                                          HostItem::Fields{.label = label, .address = label + ".example"});
}

TEST(ExportController, RefusesAWeakOrMismatchedPassphraseThenExportsAndSaves) {
  VaultFixture vaults;
  vaults.create();
  runTask(vaults.vault->upsert(host(*vaults.vault, "web")));
  FakeSaver saver;
  // A fixed day makes the suggested file name predictable.
  ExportController exporter(*vaults.vault, saver.saver(), [] { return QDate(2026, 3, 5); });
  QSignalSpy saved(&exporter, &ExportController::saved);

  // Both entries match, so only the strength can be refused here. The next call uses a strong
  // passphrase with one character more in the second entry, so only the comparison can fail.
  runTask(exporter.exportVault("short", "short"));
  EXPECT_EQ(exporter.current().error, ScreenMessage(VaultMessage::passwordTooWeak));
  runTask(exporter.exportVault(kPassphrase, kPassphrase + "!"));
  EXPECT_EQ(exporter.current().error, ScreenMessage(VaultMessage::entriesDiffer));
  EXPECT_TRUE(saver.calls.isEmpty());

  saver.answer = false;  // the user cancels the save dialog
  runTask(exporter.exportVault(kPassphrase, kPassphrase));
  ASSERT_EQ(saver.calls.size(), 1);
  EXPECT_EQ(saver.calls[0].name, "quorindal-2026-03-05.qd");
  EXPECT_EQ(saver.calls[0].mimeType, "application/vnd.quorindal.vault+json");
  EXPECT_TRUE(saved.isEmpty());
  // A cancelled dialog keeps the encrypted bytes, which is what lets save() run below without the
  // passphrase.
  ASSERT_TRUE(exporter.current().readyBytes);
  EXPECT_EQ(*exporter.current().readyBytes, saver.calls[0].bytes.size());

  exporter.setExtension("quorindal");
  saver.fail = true;
  runTask(exporter.save());
  ASSERT_TRUE(exporter.current().error);
  EXPECT_EQ(exporter.current().error->id, VaultMessage::somethingWentWrong);
  saver.fail = false;
  saver.answer = true;
  runTask(exporter.save());
  EXPECT_EQ(saver.calls.last().name, "quorindal-2026-03-05.quorindal");
  // Three dialogs were offered, one cancelled, one failed and one accepted: only the last emits
  // saved.
  EXPECT_EQ(saved.size(), 1);
}

// Exports a source vault holding two hosts and gives each test a separate, freshly created target
// vault to import into.
class ImportControllerTest : public ::testing::Test {
 protected:
  ImportControllerTest() {
    source.create();
    runTask(source.vault->upsert(host(*source.vault, "web")));
    runTask(source.vault->upsert(host(*source.vault, "db")));
    exported = runTask(source.vault->exportEncrypted(kPassphrase));
    target.create();
  }

  VaultFixture source;
  VaultFixture target;
  QByteArray exported;
};

TEST_F(ImportControllerTest, AChosenExportImportsIntoAFreshVaultAndReportsTheCount) {
  ImportController importer(*target.vault, pickerOf(PickedTextFile{"backup.qd", exported}));
  QSignalSpy imported(&importer, &ImportController::imported);
  runTask(importer.chooseFile());
  EXPECT_EQ(importer.current().fileName, "backup.qd");

  // The empty first argument means nothing was pasted, so the chosen file is used. It stays chosen
  // after a wrong passphrase: the next call succeeds without another pick.
  runTask(importer.importVault({}, "not the passphrase at all"));
  EXPECT_EQ(importer.current().error, ScreenMessage(VaultMessage::wrongExportPassphrase));
  runTask(importer.importVault({}, kPassphrase));
  ASSERT_EQ(imported.size(), 1);
  // Compared with the whole source vault, not with the two hosts, because the count covers items
  // of every type.
  EXPECT_EQ(imported.first().first().toInt(), source.vault->all().size());
  EXPECT_EQ(target.vault->all(VaultItemType::host).size(), 2);

  // Everything is already there and no newer: nothing is taken, and that is said the same way.
  runTask(importer.importVault({}, kPassphrase));
  EXPECT_EQ(imported.last().first().toInt(), 0);
}

TEST_F(ImportControllerTest, WhatIsNoExportIsRefusedBeforeThePassphrase) {
  // The third argument hands over a file at construction, without the picker. It is checked right
  // away, and a refused file is not kept.
  ImportController fromSystem(*target.vault, pickerOf(std::nullopt),
                              PickedTextFile{"notes.qd", R"({"format": "something-else"})"});
  EXPECT_EQ(fromSystem.current().fileName, std::nullopt);
  EXPECT_EQ(fromSystem.current().fileMessage, ScreenMessage(VaultMessage::notAnExport));
  runTask(fromSystem.importVault({}, kPassphrase));
  EXPECT_EQ(fromSystem.current().error, ScreenMessage(VaultMessage::required)) << "no file and nothing pasted";

  ImportController unreadable(*target.vault, pickerOf(std::nullopt, true));
  runTask(unreadable.chooseFile());
  EXPECT_EQ(unreadable.current().fileMessage, ScreenMessage(VaultMessage::fileUnreadable));

  ImportController pasted(*target.vault, pickerOf(std::nullopt));
  QByteArray versionTwo = exported;
  // Relies on the export writing this field without a space. If the text did not match, nothing
  // would be replaced and the import would not be refused for its version.
  versionTwo.replace("\"version\":1", "\"version\":2");
  runTask(pasted.importVault(QString::fromUtf8(versionTwo), kPassphrase));
  EXPECT_EQ(pasted.current().error, ScreenMessage(VaultMessage::unsupportedFileVersion));
  runTask(pasted.importVault(QString::fromUtf8(exported), kPassphrase));
  EXPECT_EQ(target.vault->all(VaultItemType::host).size(), 2);
}

TEST(SshConfigImportController, PlainHostBlocksBecomeHostsAndPatternsAreSkipped) {
  VaultFixture vaults;
  vaults.create();
  // Two blocks, but "Host *" is a pattern and names no machine, so the expected count is 1.
  const QByteArray config = "Host *\n  ServerAliveInterval 30\n\nHost web\n  HostName 10.0.0.5\n  User deploy\n";
  SshConfigImportController importer(*vaults.vault, pickerOf(PickedTextFile{"config", config}));
  QSignalSpy imported(&importer, &SshConfigImportController::imported);
  // The controller hands the text back, and the caller passes it on to importConfig.
  const std::optional<QString> text = runTask(importer.chooseFile());
  ASSERT_TRUE(text);
  EXPECT_EQ(importer.current().fileName, "config");
  runTask(importer.importConfig(*text));
  ASSERT_EQ(imported.size(), 1);
  EXPECT_EQ(imported.first().first().toInt(), 1);
  const QList<HostItemPtr> hosts = vaults.vault->allOf<HostItem>();
  ASSERT_EQ(hosts.size(), 1);
  EXPECT_EQ(hosts[0]->label(), "web");
  EXPECT_EQ(hosts[0]->address(), "10.0.0.5");
}

}  // namespace
}  // namespace quorindal::test
