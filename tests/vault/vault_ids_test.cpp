/*
 * Checks how record ids are made and recognised, and how a list of records is moved from ids of
 * another form to UUIDs. The id tests call the functions directly and compare with literals or
 * with a UUID built by Qt. The migration tests build records in memory, hand the list to remap and
 * read its three results together: the records in their new form, the map from old id to new, and
 * the set of changed ids. Records that must come back untouched are compared as pointers, so an
 * equal copy in their place would fail.
 */
#include "vault/vault_ids.h"
#include "vault/vault_exception.h"
#include "vault/vault_id_migration.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_items.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

// One fixed time for the records below, so that a move can be seen to keep updatedAt and the
// settings records can be put in order by seconds added to it.
const Timestamp kIdsT = *Timestamp::parseIso("2026-09-20T08:15:30Z");

}  // namespace

// Each refused UUID-like row breaks one rule: upper case, braces, no hyphens, a digit short, a
// digit over, an underscore for the last hyphen, a g among the hex digits. The all-zero row is
// taken although its version digit is 0, so the check is of form, not of version.
TEST(VaultIds, RecognisesLowerCaseCanonicalUuidsOnly) {
  struct Case {
    const char* text;
    bool uuid;
  };
  const Case cases[] = {
      {"246697f1-eb0b-5556-ad4e-1f866ef24871", true},
      {"00000000-0000-0000-0000-000000000000", true},
      {"246697F1-EB0B-5556-AD4E-1F866EF24871", false},
      {"{246697f1-eb0b-5556-ad4e-1f866ef24871}", false},
      {"246697f1eb0b5556ad4e1f866ef24871", false},
      {"246697f1-eb0b-5556-ad4e-1f866ef2487", false},
      {"246697f1-eb0b-5556-ad4e-1f866ef248711", false},
      {"246697f1-eb0b-5556-ad4e_1f866ef24871", false},
      {"246697g1-eb0b-5556-ad4e-1f866ef24871", false},
      {"host-1", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(VaultIds::isUuid(c.text), c.uuid) << c.text;
}

TEST(VaultIds, DerivedIdsAreFixedVersion5Uuids) {
  // The constant must stay what the derivation gives for this name; a change to the namespace or
  // to the name would part the two.
  EXPECT_EQ(VaultIds::derived("vault/settings"), VaultIds::kSettingsId);
  EXPECT_EQ(VaultIds::myDevicesGroup(), "35db943d-09d8-545e-8666-d4596ff60116");
  // Addresses are compared: both calls must return a reference to the same object, not a value
  // made per call.
  EXPECT_EQ(&VaultIds::myDevicesGroup(), &VaultIds::myDevicesGroup());

  // The arguments come device first but the derived name puts the host first, so the order matters
  // and swapping them gives another id.
  EXPECT_EQ(VaultIds::devicePresence("dev", "host"), VaultIds::derived("device-presence/host/dev"));
  EXPECT_NE(VaultIds::devicePresence("dev", "host"), VaultIds::devicePresence("host", "dev"));
  EXPECT_EQ(VaultIds::deviceKey("dev"), VaultIds::derived("device-key/dev"));
  // Names are taken as UTF-8.
  EXPECT_EQ(
      VaultIds::derived(QString::fromUtf8("ger\xC3\xA4t")),
      QUuid::createUuidV5(QUuid(VaultIds::kNamespace), QByteArray("ger\xC3\xA4t")).toString(QUuid::WithoutBraces));
  for (const auto& id : {VaultIds::deviceKey("a"), VaultIds::devicePresence("a", "b")}) {
    EXPECT_TRUE(VaultIds::isUuid(id)) << id.toStdString();
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1 characters stand before it),
    // where a UUID keeps its version: 5 for ids hashed from a name, 4 for random ones.
    EXPECT_EQ(id[14], QLatin1Char('5'));
  }
}

TEST(VaultIds, RandomIdsAndReplacements) {
  const QString a = VaultIds::random();
  const QString b = VaultIds::random();
  EXPECT_TRUE(VaultIds::isUuid(a)) << a.toStdString();
  EXPECT_EQ(a[14], QLatin1Char('4'));
  EXPECT_NE(a, b);
  // Settings get the same fixed id at each call, so several settings records moved at once meet at
  // one id; a host gets a new id per call.
  EXPECT_EQ(VaultIds::replacementFor(VaultItemType::settings), VaultIds::kSettingsId);
  EXPECT_EQ(VaultIds::replacementFor(VaultItemType::settings), VaultIds::replacementFor(VaultItemType::settings));
  const QString host1 = VaultIds::replacementFor(VaultItemType::host);
  EXPECT_TRUE(VaultIds::isUuid(host1));
  EXPECT_NE(host1, VaultIds::replacementFor(VaultItemType::host));
}

TEST(VaultIdMigration, ListWithoutLegacyIdsComesBackUnchanged) {
  // The host's groupId is no UUID either, but no record in the list has that id, so there is
  // nothing to map it to and it stays.
  const QList<VaultItemPtr> items = {
      std::make_shared<const HostItem>(VaultIds::random(), kIdsT, HostItem::Fields{.groupId = "not-a-uuid"}),
      std::make_shared<const SettingsItem>(VaultIds::kSettingsId, kIdsT),
  };
  const auto result = VaultIdMigration::remap(items);
  EXPECT_EQ(result.items, items);
  EXPECT_TRUE(result.idMap.isEmpty());
  EXPECT_TRUE(result.changedIds.isEmpty());
}

TEST(VaultIdMigration, LegacyIdsMoveAndReferencesFollow) {
  const QString groupId = VaultIds::random();
  const auto host =
      std::make_shared<const HostItem>("host-1", kIdsT, HostItem::Fields{.label = "web", .groupId = "grp-1"});
  const auto group = std::make_shared<const GroupItem>("grp-1", kIdsT, GroupItem::Fields{.label = "Prod"});
  // This group already has a UUID and keeps it; only its parentId has to follow the moved group.
  const auto subgroup = std::make_shared<const GroupItem>(groupId, kIdsT, GroupItem::Fields{.parentId = "grp-1"});
  const auto forward =
      std::make_shared<const PortForwardItem>(VaultIds::random(), kIdsT, PortForwardItem::Fields{.hostId = "host-1"});
  const auto db = std::make_shared<const DbConnectionItem>(VaultIds::random(), kIdsT,
                                                           DbConnectionItem::Fields{.viaHostId = "host-1"});
  const auto settings = std::make_shared<const SettingsItem>(
      "settings", kIdsT, SettingsItem::Fields{.editorFavorites = {EditorFavorite("host-1", "/srv")}});
  const auto untouched = std::make_shared<const SnippetItem>(VaultIds::random(), kIdsT);

  const auto result = VaultIdMigration::remap({host, group, subgroup, forward, db, settings, untouched});
  ASSERT_EQ(result.items.size(), 7);
  const QString newHost = result.idMap.value("host-1");
  const QString newGroup = result.idMap.value("grp-1");
  EXPECT_TRUE(VaultIds::isUuid(newHost));
  EXPECT_TRUE(VaultIds::isUuid(newGroup));
  EXPECT_EQ(result.idMap.value("settings"), VaultIds::kSettingsId);
  // One entry for each of the three records whose own id moved; references add none.
  EXPECT_EQ(result.idMap.size(), 3);

  const auto movedHost = itemAs<HostItem>(result.items[0]);
  EXPECT_EQ(movedHost->id(), newHost);
  EXPECT_EQ(movedHost->groupId(), newGroup);
  EXPECT_EQ(movedHost->label(), "web");
  EXPECT_EQ(movedHost->updatedAt(), kIdsT);
  EXPECT_EQ(result.items[1]->id(), newGroup);
  EXPECT_EQ(itemAs<GroupItem>(result.items[2])->parentId(), newGroup);
  EXPECT_EQ(result.items[3]->id(), forward->id());
  EXPECT_EQ(itemAs<PortForwardItem>(result.items[3])->hostId(), newHost);
  // Only top-level references among the six keys move.
  EXPECT_EQ(result.items[4], db);
  const auto movedSettings = itemAs<SettingsItem>(result.items[5]);
  EXPECT_EQ(movedSettings->id(), VaultIds::kSettingsId);
  // This reference sits inside an entry of the favourites list, not directly in the record's data,
  // so it keeps the old host id.
  EXPECT_EQ(movedSettings->editorFavorites().first().hostId(), "host-1");
  EXPECT_EQ(result.items[6], untouched);

  // The set holds ids as they are after the move, and counts a record whose reference changed
  // (subgroup, forward) as well as one whose own id did.
  EXPECT_EQ(result.changedIds,
            QSet<QString>({newHost, newGroup, subgroup->id(), forward->id(), VaultIds::kSettingsId}));
}

TEST(VaultIdMigration, TheNewestSettingsRecordKeepsTheSettingsId) {
  auto settings = [](QString id, qint64 secondsLater, QString theme) {
    return std::make_shared<const SettingsItem>(id, kIdsT.addSecs(secondsLater),
                                                SettingsItem::Fields{.appThemeId = theme});
  };
  auto themes = [](const IdRemapResult& result) {
    QStringList out;
    for (const auto& item : result.items) {
      // An EXPECT because the fatal ASSERT macros return without a value and can't be used in a
      // lambda that returns a list.
      EXPECT_EQ(item->id(), VaultIds::kSettingsId);
      out.append(itemAs<SettingsItem>(item)->appThemeId());
    }
    return out;
  };
  struct Case {
    const char* name;
    QList<VaultItemPtr> items;
    QStringList kept;
  };
  // All records of a case end at the one settings id, so a single one is kept. The later time
  // wins; at equal times the first of two legacy records stays, but a record that already has the
  // settings id beats a legacy one even from second place.
  const Case cases[] = {
      {"later legacy wins", {settings("s-old", 0, "old"), settings("s-new", 10, "new")}, {"new"}},
      {"equal times: first wins", {settings("s-a", 0, "a"), settings("s-b", 0, "b")}, {"a"}},
      {"newer legacy replaces the current record",
       {settings(VaultIds::kSettingsId, 0, "current"), settings("s-legacy", 10, "legacy")},
       {"legacy"}},
      {"older legacy is dropped",
       {settings("s-legacy", 0, "legacy"), settings(VaultIds::kSettingsId, 10, "current")},
       {"current"}},
      {"equal to the current record: current stays",
       {settings("s-legacy", 0, "legacy"), settings(VaultIds::kSettingsId, 0, "current")},
       {"current"}},
  };
  for (const auto& c : cases) {
    const auto result = VaultIdMigration::remap(c.items);
    EXPECT_EQ(themes(result), c.kept) << c.name;
  }
}

TEST(VaultIdMigration, RecordsTheCodecCannotRebuildFail) {
  // The id "live-1" has to move, which rebuilds the record through the codec, and that refuses
  // this session id. The whole remap throws instead of leaving the record out.
  const auto live =
      std::make_shared<const LiveSessionItem>("live-1", kIdsT, LiveSessionItem::Fields{.sessionId = "not-valid"});
  EXPECT_THROW(VaultIdMigration::remap({live}), VaultException);
}
