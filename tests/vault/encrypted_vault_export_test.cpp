#include "vault/encrypted_vault_export.h"
#include "core/crypto/bytes.h"
#include "core/crypto/kdf.h"
#include "core/crypto/seal.h"
#include "crafted_export.h"
#include "support/run_task.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

using namespace quorindal;
using quorindal::test::craftedExport;
using quorindal::test::runTask;

namespace {

const Timestamp kWhen = Timestamp::fromMicros(1'780'000'000'123'456);

// Runs the read and returns the VaultException it threw, or a code saying what happened instead.
std::string readFailure(const QByteArray& bytes, const QString& passphrase) {
  try {
    runTask(EncryptedVaultExport::read(bytes, passphrase));
    return "(read succeeded)";
  } catch (const VaultException& error) {
    return (error.code() + (error.message().isEmpty() ? QString() : "|" + error.message())).toStdString();
  } catch (const std::exception& error) {
    return std::string("(other failure) ") + error.what();
  }
}

QList<VaultItemPtr> sampleItems() {
  return {
      std::make_shared<const HostItem>(VaultIds::random(), kWhen,
                                       HostItem::Fields{.label = "db-1",
                                                        .address = "10.0.0.7",
                                                        .port = 2222,
                                                        .password = "hunter2-secret",
                                                        .lastConnectedAt = kWhen}),
      std::make_shared<const GroupItem>(VaultIds::random(), kWhen.addSecs(-5),
                                        GroupItem::Fields{.label = "Production", .color = GroupColor::rose}),
      std::make_shared<const SettingsItem>(
          VaultIds::kSettingsId, kWhen,
          SettingsItem::Fields{.autoLockMinutes = 5, .quickUnlockMode = QuickUnlockMode::automatic}),
      std::make_shared<const SshKeyItem>(
          VaultIds::random(), kWhen,
          SshKeyItem::Fields{.label = "deploy", .privateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret-body"}),
  };
}

}  // namespace

TEST(EncryptedVaultExport, SealsEveryRecordAndReadsThemBackInOrder) {
  const QList<VaultItemPtr> items = sampleItems();
  // "ﬁ" becomes "fi" under NFKC: the same passphrase typed either way opens the file.
  const QByteArray bytes = runTask(EncryptedVaultExport::write(items, QString::fromUtf8("of\uFB01cial pass")));

  const Json file = Json::parse(bytes.constBegin(), bytes.constEnd());
  EXPECT_EQ(bytes.toStdString(), file.dump()) << "the file is compact JSON";
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "kdf", "payload"}));
  EXPECT_EQ(file["format"], "quorindal-export");
  EXPECT_EQ(file["version"], 1);
  const Json& kdf = file["kdf"];
  EXPECT_EQ(Json({{"algo", kdf["algo"]}, {"m", kdf["m"]}, {"t", kdf["t"]}, {"p", kdf["p"]}}),
            KdfParams::forExportFile().toJson());
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(kdf["salt"].get<std::string>())).size(), 16);
  for (const char* secret : {"hunter2-secret", "secret-body", "Production", "10.0.0.7"}) {
    EXPECT_FALSE(bytes.contains(secret)) << secret << " is readable in the file";
  }

  const QList<VaultItemPtr> read = runTask(EncryptedVaultExport::read(bytes, "official pass"));
  ASSERT_EQ(read.size(), items.size());
  for (qsizetype i = 0; i < items.size(); ++i) {
    EXPECT_EQ(read[i]->id(), items[i]->id());
    EXPECT_EQ(read[i]->updatedAt(), items[i]->updatedAt()) << "microseconds survive";
    EXPECT_EQ(VaultItemCodec::encode(*read[i]), VaultItemCodec::encode(*items[i]));
  }
  EXPECT_EQ(itemAs<HostItem>(read[0])->lastConnectedAt(), std::nullopt) << "device-local state left this device";

  EXPECT_EQ(readFailure(bytes, "official pass "), "export_wrong_passphrase");
}

TEST(EncryptedVaultExport, RefusesFilesBeforeDerivingAnyKey) {
  const QByteArray salt = QByteArray(16, 'x').toBase64();
  // Parameters that no test machine could derive: reaching the derivation shows up as a
  // KdfException or a hang, never as the expected VaultException.
  const Json impossibleKdf = {
      {"algo", "argon2id"}, {"m", 4294967295LL}, {"t", 4294967295LL}, {"p", 1}, {"salt", salt.toStdString()}};
  const auto file = [&](Json format, Json version, Json kdf, Json payload = "AAAA") {
    Json map = Json::object();
    if (!format.is_null()) map["format"] = format;
    if (!version.is_null()) map["version"] = version;
    map["kdf"] = kdf;
    map["payload"] = payload;
    return QByteArray::fromStdString(map.dump());
  };
  const auto kdfWith = [&](const char* key, Json value) {
    Json kdf = {{"algo", "argon2id"}, {"m", 65536}, {"t", 3}, {"p", 1}, {"salt", salt.toStdString()}};
    if (value.is_null()) {
      kdf.erase(key);
    } else {
      kdf[key] = value;
    }
    return kdf;
  };
  const auto twoLanes = [&](qint64 m) {
    Json kdf = kdfWith("p", 2);
    kdf["m"] = m;
    return kdf;
  };
  const std::string notExport = "corrupted|not a quorindal export";
  const std::string outOfRange = "corrupted|export kdf parameters out of range";
  const struct {
    const char* name;
    QByteArray bytes;
    std::string expected;
  } cases[] = {
      {"not JSON", "quorindal-export", notExport},
      {"invalid UTF-8", "{\"format\":\"quorindal-export\xc3\"}", notExport},
      {"a list", R"(["quorindal-export"])", notExport},
      {"unknown format", file("quorindal-local-vault", 1, impossibleKdf), notExport},
      {"no format", file(nullptr, 1, impossibleKdf), notExport},
      {"version 2", file("quorindal-export", 2, impossibleKdf), "unsupported_version"},
      {"version as text", file("quorindal-export", "1", impossibleKdf), "unsupported_version"},
      {"version 1.5", file("quorindal-export", 1.5, impossibleKdf), "unsupported_version"},
      {"no version", file("quorindal-export", nullptr, impossibleKdf), "unsupported_version"},
      {"kdf not a map", file("quorindal-export", 1, "argon2id"), "corrupted|export kdf is not an object"},
      {"kdf without m", file("quorindal-export", 1, kdfWith("m", nullptr)),
       "corrupted|export kdf parameters unreadable"},
      {"memory above 1 GiB", file("quorindal-export", 1, kdfWith("m", 1048577)), outOfRange},
      {"eleven passes", file("quorindal-export", 1, kdfWith("t", 11)), outOfRange},
      {"nine lanes", file("quorindal-export", 1, kdfWith("p", 9)), outOfRange},
      {"no pass", file("quorindal-export", 1, kdfWith("t", 0)), outOfRange},
      {"negative memory", file("quorindal-export", 1, kdfWith("m", -1)), outOfRange},
      {"less than 8 KiB a lane", file("quorindal-export", 1, twoLanes(15)), outOfRange},
      {"salt of 15 bytes", file("quorindal-export", 1, kdfWith("salt", QByteArray(15, 's').toBase64().toStdString())),
       "corrupted|export salt is not 16 bytes"},
      {"salt not base64", file("quorindal-export", 1, kdfWith("salt", "!!not base64!!")),
       "corrupted|export salt is not 16 bytes"},
      {"no salt", file("quorindal-export", 1, kdfWith("salt", nullptr)), "corrupted|export salt missing"},
      {"payload not text", file("quorindal-export", 1, kdfWith("t", 1), Json::object()),
       "corrupted|export payload is not text"},
  };
  for (const auto& c : cases) EXPECT_EQ(readFailure(c.bytes, "pass"), c.expected) << c.name;

  EXPECT_THROW(runTask(EncryptedVaultExport::read(file("quorindal-export", 1, kdfWith("algo", "scrypt")), "pass")),
               KdfException);
}

TEST(EncryptedVaultExport, PayloadsThatOpenButDoNotDecodeAreCorrupted) {
  const auto items = [](Json entry) { return Json{{"items", Json::array({entry})}}; };
  const Json group = {{"type", "group"}, {"data", {{"label", "g"}}}, {"updated_at", "2026-01-01T00:00:00.000Z"}};
  Json numericId = group;
  numericId["id"] = 5;
  const struct {
    const char* name;
    QByteArray bytes;
    std::string expected;
  } cases[] = {
      {"plaintext not JSON", craftedExport(QByteArray("items"), "pw"), "corrupted|export payload is not JSON"},
      {"no items", craftedExport(Json{{"records", Json::array()}}, "pw"), "corrupted|export payload has no items"},
      {"items a map", craftedExport(Json{{"items", Json::object()}}, "pw"), "corrupted|export payload has no items"},
      {"entry not a map", craftedExport(items(7), "pw"), "corrupted|export entry is not an object"},
      {"id a number", craftedExport(items(numericId), "pw"), "corrupted|export entry id is not text"},
      {"unknown record type", craftedExport(items({{"type", "spaceship"}, {"data", Json::object()}}), "pw"),
       "corrupted|unknown item type"},
      {"payload for another context", craftedExport("{\"items\":[]}", "pw", "quorindal-export", 1, SealAad::item("x")),
       "export_wrong_passphrase"},
      // 200 KB of brackets: refused before anything walks it.
      {"a record nested 100,000 deep",
       craftedExport("{\"items\":[{\"type\":\"group\",\"data\":{\"x\":" + QByteArray(100000, '[') +
                         QByteArray(100000, ']') + "}}]}",
                     "pw"),
       "corrupted|export payload is not JSON"},
  };
  for (const auto& c : cases) EXPECT_EQ(readFailure(c.bytes, "pw"), c.expected) << c.name;

  // A damaged blob: too short, or another version byte.
  Json file = Json::parse(craftedExport(Json{{"items", Json::array()}}, "pw").toStdString());
  QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(file["payload"].get<std::string>()));
  blob[0] = 0x02;
  file["payload"] = blob.toBase64().toStdString();
  EXPECT_EQ(readFailure(QByteArray::fromStdString(file.dump()), "pw"), "unsupported_version");
  file["payload"] = "AAAA";
  EXPECT_EQ(readFailure(QByteArray::fromStdString(file.dump()), "pw"), "corrupted");
}

TEST(EncryptedVaultExport, ReadsEarlierFilesAndGivesRecordsUuidIds) {
  const Json payload = {{"items", Json::array({
                                      {{"id", "legacy-host"},
                                       {"type", "host"},
                                       {"data",
                                        {{"label", "web"},
                                         {"address", "web.example"},
                                         {"group_id", "legacy-group"},
                                         {"last_connected_at", "2026-01-01T00:00:00.000Z"}}},
                                       {"updated_at", "2026-02-01T10:00:00.000Z"}},
                                      {{"id", "legacy-group"},
                                       {"type", "group"},
                                       {"data", {{"label", "Web"}}},
                                       {"updated_at", "2026-02-01T10:00:00.000Z"}},
                                      {{"type", "snippet"},
                                       {"data", {{"label", "uptime"}, {"script", "uptime"}}},
                                       {"updated_at", "2026-02-01T10:00:00.000Z"}},
                                      {{"id", nullptr},
                                       {"type", "snippet"},
                                       {"data", {{"label", "df"}, {"script", "df -h"}}},
                                       {"updated_at", "2026-02-01T10:00:00.000Z"}},
                                  })}};
  for (const char* format : {"pellacor-export", "mirabelt-export"}) {
    const QByteArray bytes = craftedExport(payload, "pw", format);
    const QList<VaultItemPtr> first = runTask(EncryptedVaultExport::read(bytes, "pw"));
    ASSERT_EQ(first.size(), 4) << format;
    for (const VaultItemPtr& item : first) EXPECT_TRUE(VaultIds::isUuid(item->id())) << item->id().toStdString();
    const auto host = itemAs<HostItem>(first[0]);
    const auto group = itemAs<GroupItem>(first[1]);
    ASSERT_TRUE(host && group);
    EXPECT_EQ(host->groupId(), std::optional<QString>(group->id())) << "the reference follows the new id";
    EXPECT_EQ(host->lastConnectedAt(), std::nullopt);
    EXPECT_EQ(host->updatedAt(), *Timestamp::parseIso("2026-02-01T10:00:00.000Z"));

    // Entries without an id get a new one every time the file is read.
    const QList<VaultItemPtr> second = runTask(EncryptedVaultExport::read(bytes, "pw"));
    EXPECT_NE(second[2]->id(), first[2]->id());
    EXPECT_NE(second[3]->id(), first[3]->id());
  }
}
