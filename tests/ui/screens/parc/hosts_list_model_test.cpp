// What the hosts list shows for a vault, without a window: the filter, the groups, the sort
// keys, the identity cell and what a selection does to the inspector.
#include "ui/screens/parc/hosts/hosts_list_model.h"

#include "l10n/app_localizations.h"
#include "vault/identity_item.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Builds the item directly, without a vault. The update time is a fixed one because nothing tested
// here depends on it.
HostItemPtr listedHost(const QString& id, HostItem::Fields fields) {
  return std::make_shared<const HostItem>(id, Timestamp::fromMicros(1), std::move(fields));
}
GroupItemPtr group(const QString& id, const QString& label) {
  return std::make_shared<const GroupItem>(id, Timestamp::fromMicros(1), GroupItem::Fields{.label = label});
}

// The ids of each group shown, "group: host host".
QStringList groupsShape(const std::vector<HostGroupRows>& groups) {
  QStringList lines;
  for (const HostGroupRows& g : groups) {
    QStringList ids;
    for (const HostRow& row : g.rows) ids << row.host->id();
    lines << g.id + ": " + ids.join(' ');
  }
  return lines;
}

class HostsCatalogueTest : public ::testing::Test {
 protected:
  HostsCatalogueTest() {
    // Each host covers a different case: "web" has tags, "db" takes its user from an identity and
    // has its own port, "orphan" names a group that is not in the list, "lab" has its own user and
    // "loose" has no group at all.
    const QList<HostItemPtr> hosts{
        listedHost("web", {.label = "web-prod", .address = "10.0.0.5", .groupId = "g-prod", .tags = {"nginx", "eu"}}),
        listedHost("db", {.label = "db-main",
                          .address = "db.example.org",
                          .port = 2222,
                          .groupId = "g-prod",
                          .identityId = "i-ops"}),
        listedHost("orphan", {.label = "old box", .address = "192.168.1.9", .groupId = "g-gone"}),
        listedHost("lab", {.label = "lab", .address = "lab.local", .groupId = "g-lab", .username = "pi"}),
        listedHost("loose", {.label = "scratch", .address = "127.0.0.1"}),
    };
    const QList<IdentityItemPtr> identities{std::make_shared<const IdentityItem>(
        "i-ops", Timestamp::fromMicros(1), IdentityItem::Fields{.label = "ops", .username = "deploy"})};
    // Display order: lab before prod.
    catalogue = HostsCatalogue(hosts, {group("g-lab", "Lab"), group("g-prod", "Prod")}, identities);
  }
  HostsCatalogue catalogue;
};

// Groups follow the order of the group list, so Lab comes first although "web" is the first host.
// Within a group the hosts keep their input order. "orphan" joins "loose" under "__none", after
// the real groups, so a host whose group is gone stays visible.
TEST_F(HostsCatalogueTest, HostsFallIntoTheirGroupsInDisplayOrderAndTheRestUnderUngrouped) {
  EXPECT_EQ(groupsShape(catalogue.grouped("")), (QStringList{"g-lab: lab", "g-prod: web db", "__none: orphan loose"}));
}

TEST_F(HostsCatalogueTest, TheQueryKeepsHostsByLabelEndpointAndTagsAndHidesEmptyGroups) {
  // "WEBPROD" matches "web-prod" because the letters need to appear in order but not side by side.
  // "deploy@" finds "db" through its identity, as that host has no user of its own. A query
  // without any match gives an empty list, not groups without rows.
  const struct {
    const char* query;
    QStringList shape;
  } cases[] = {
      {"nginx", {"g-prod: web"}},      // a tag
      {"  nginx  ", {"g-prod: web"}},  // blanks around the word
      {"deploy@", {"g-prod: db"}},     // the identity's user in the endpoint
      {":2222", {"g-prod: db"}},       // the port in the endpoint
      {"pi@lab", {"g-lab: lab"}},      // the host's own user
      {"WEBPROD", {"g-prod: web"}},    // letters in order, any case
      {"scratch", {"__none: loose"}}, {"zzz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(groupsShape(catalogue.grouped(c.query)), c.shape) << c.query;
}

TEST(HostsListModelTest, SortKeysOfEachColumn) {
  const auto identity = std::make_shared<const IdentityItem>("i", Timestamp::fromMicros(1),
                                                             IdentityItem::Fields{.label = "ops", .username = "x"});
  // The rows are built by hand: the host, then its identity. A null identity means either that the
  // host names none or, as in missingIdentity below, that the one it names cannot be found, and
  // the two must sort differently.
  const HostRow never{listedHost("a", {.label = "Web", .address = "b.example"}), nullptr, nullptr};
  const HostRow once{listedHost("b", {.label = "web",
                                      .address = "a.example",
                                      .username = "root",
                                      .lastConnectedAt = Timestamp::fromMicros(5'000'000)}),
                     nullptr, nullptr};
  const HostRow withIdentity{listedHost("c", {.label = "c", .identityId = "i", .username = "root"}), identity, nullptr};
  const HostRow missingIdentity{listedHost("d", {.label = "d", .identityId = "gone", .username = "root"}), nullptr,
                                nullptr};

  // The label is "Web" and its key "web": names are compared in lower case, so capitals do not
  // split the order.
  EXPECT_EQ(hostSortKey("name", never), VoSortKey(QString("web")));
  EXPECT_EQ(hostSortKey("address", never), VoSortKey(QString("b.example")));
  EXPECT_EQ(hostSortKey("last", never), VoSortKey(qint64(0))) << "never connected sorts first";
  // The key is in milliseconds: 5,000,000 microseconds become 5000. A host that never connected
  // gets 0, so it still has a key to sort by.
  EXPECT_EQ(hostSortKey("last", once), VoSortKey(qint64(5000)));
  EXPECT_EQ(hostSortKey("identity", once), VoSortKey(QString("root")));
  // The identity's label wins over the host's own user "root". When the identity is missing the
  // key does not fall back to "root" either; it stays empty.
  EXPECT_EQ(hostSortKey("identity", withIdentity), VoSortKey(QString("ops")));
  EXPECT_EQ(hostSortKey("identity", missingIdentity), VoSortKey(QString())) << "a missing identity sorts as empty";
  // The tags column has no sort key at all, which is not the same as an empty key.
  EXPECT_EQ(hostSortKey("tags", once), std::nullopt);

  const AppLocalizationsEn en;
  EXPECT_EQ(hostIdentityCell(en, never), "");
  // The cell and the sort key differ on purpose here: the row shows a general text but sorts by
  // the user name "root".
  EXPECT_EQ(hostIdentityCell(en, once), "Host specific credentials");
  EXPECT_EQ(hostIdentityCell(en, withIdentity), "ops");
}

TEST(HostsListModelTest, ASingleSelectionOpensTheEditorExceptInTheMediumClass) {
  // The effect depends on the number of selected ids first. None clears the panel, even in the
  // medium class; exactly one opens the editor if the host still exists and the class is not
  // medium; two or more change nothing.
  const struct {
    QSet<QString> selection;
    bool exists;
    WidthClass widthClass;
    HostSelectionEffect effect;
  } cases[] = {
      {{"a"}, true, WidthClass::wide, HostSelectionEffect::openEditor},
      {{"a"}, true, WidthClass::narrow, HostSelectionEffect::openEditor},
      {{"a"}, true, WidthClass::medium, HostSelectionEffect::nothing},
      {{"a"}, false, WidthClass::wide, HostSelectionEffect::nothing},  // deleted elsewhere
      {{"a", "b"}, true, WidthClass::wide, HostSelectionEffect::nothing},
      {{}, false, WidthClass::medium, HostSelectionEffect::emptyPanel},
  };
  for (const auto& c : cases) {
    // The size and the class are printed on failure because the loop gives no other hint of which
    // case went wrong.
    EXPECT_EQ(hostSelectionEffect(c.selection, c.exists, c.widthClass), c.effect)
        << c.selection.size() << " " << int(c.widthClass);
  }
}

}  // namespace
}  // namespace quorindal::test
