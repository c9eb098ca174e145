// Random input for what the vault reads from outside (a picked ssh_config or export file, a
// synced record): nothing crashes, and only the typed errors callers handle come out.
#include "core/bounded_json.h"
#include "support/random_input.h"
#include "vault/ssh_config_codec.h"
#include "vault/vault_exception.h"
#include "vault/vault_export_file.h"
#include "vault/vault_item_codec.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::forEachRandomInput;

TEST(OutsideInputFuzz, SshConfigFiles) {
  const QList<QByteArray> seeds{
      "Host web\n  HostName 10.0.0.3\n  User deploy\n  Port 2222\n  IdentityFile \"~/.ssh/id a\"\n",
      "Host *.corp !x db\r\n\tHostName=db.example\r\nMatch all\nInclude other\n",
      "# comment\nHost a b c\n  Port 65535\nHost d\n  Port 0\n"};
  forEachRandomInput(seeds, 4000, [](const QByteArray& bytes) {
    // The port is taken as written (no range check); a name never holds a wildcard or space.
    for (const ParsedSshHost& host : SshConfigCodec::import(QString::fromUtf8(bytes))) {
      EXPECT_FALSE(host.alias.isEmpty());
      EXPECT_FALSE(host.alias.contains(u'*') || host.alias.contains(u' ')) << bytes.toHex().constData();
    }
  });
}

TEST(OutsideInputFuzz, SyncedAndImportedRecords) {
  const QList<QByteArray> seeds{
      R"({"type":"host","updated_at":"2026-03-01T12:00:00Z","data":{"label":"web","address":"10.0.0.3","port":22,)"
      R"("username":"deploy","tags":["a","b"],"paths":[{"label":"vpn","address":"10.8.0.3"}]}})",
      R"({"type":"port_forward","data":{"host_id":"h1","kind":"local","bind_port":8080,"destination_port":80}})",
      R"({"type":"snippet","data":{"label":"s","script":"echo hi","tags":[]}})",
      R"({"type":"ssh_key","data":{"label":"k","private_key":"x","public_key":"ssh-ed25519 AAAA"}})",
      R"({"type":"group","data":{"label":"g","parent_id":null}})"};
  forEachRandomInput(seeds, 5000, [](const QByteArray& bytes) {
    Json record;
    try {
      record = parseBoundedJson(bytes);
    } catch (const Json::exception&) {
      return;  // not JSON, or nested too deep: refused before any walk
    }
    try {
      VaultItemCodec::decode(QStringLiteral("id-1"), record);
    } catch (const VaultException&) {
    } catch (const Json::exception&) {
    }
  });
}

TEST(OutsideInputFuzz, FilesThatMayBeExports) {
  const QList<QByteArray> seeds{R"({"format":"quorindal-export","version":1,"kdf":{"salt":"AAAA"},"payload":"x"})",
                                R"({"format":"termius","hosts":[]})", "[1,2,3]"};
  forEachRandomInput(seeds, 3000, [](const QByteArray& bytes) { VaultExportFile::looksLikeExport(bytes); });
}

}  // namespace
}  // namespace quorindal
