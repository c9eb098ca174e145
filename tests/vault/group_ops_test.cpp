#include "local_vault_fixture.h"

#include "vault/group_ops.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

class GroupOpsTest : public LocalVaultTest {
 protected:
  GroupOpsTest() { runTask(vault->create(kPassword)); }

  GroupItemPtr putGroup(const QString& label, std::optional<int> sortOrder = std::nullopt,
                        std::optional<GroupColor> color = std::nullopt,
                        std::optional<QString> parentId = std::nullopt) {
    auto group = std::make_shared<const GroupItem>(vault->newId(), Timestamp::epoch(),
                                                   GroupItem::Fields{label, parentId, color, sortOrder});
    runTask(vault->upsert(group));
    return vault->byId<GroupItem>(group->id());
  }

  HostItemPtr putHost(const QString& label, std::optional<QString> groupId) {
    HostItem::Fields f;
    f.label = label;
    f.address = label + ".example";
    f.groupId = std::move(groupId);
    f.identityId = "identity-1";
    f.sshKeyId = "key-1";
    f.tags = {"prod", "identityfile=~/.ssh/a"};
    f.paths = {HostPath("", f.address), HostPath("VPN", "10.8.0.2", 2222)};
    auto host = std::make_shared<const HostItem>(vault->newId(), Timestamp::epoch(), std::move(f));
    runTask(vault->upsert(host));
    return vault->byId<HostItem>(host->id());
  }

  QStringList sortedLabels() const {
    QStringList labels;
    for (const GroupItemPtr& group : ops.sortedGroups()) labels.append(group->label());
    return labels;
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  GroupOps ops{*vault, clock};
};

}  // namespace

TEST_F(GroupOpsTest, SortsOrderedGroupsFirstThenByLowerCasedLabel) {
  struct Case {
    const char* what;
    QList<std::pair<QString, std::optional<int>>> groups;
    QStringList expected;
  };
  const Case cases[] = {
      {"ordered before unordered", {{"B", 1}, {"a", {}}, {"C", 0}, {"b2", {}}}, {"C", "B", "a", "b2"}},
      {"equal orders fall back to the label", {{"beta", 1}, {"Alpha", 1}, {"zed", 0}}, {"zed", "Alpha", "beta"}},
      {"labels compare without case", {{"Zed", {}}, {"apple", {}}, {"Mango", {}}}, {"apple", "Mango", "Zed"}},
      {"negative and large orders", {{"x", 100}, {"y", -1}, {"z", 7}}, {"y", "z", "x"}},
  };
  for (const auto& c : cases) {
    for (const GroupItemPtr& group : ops.sortedGroups()) runTask(vault->remove(group->id()));
    for (const auto& [label, order] : c.groups) putGroup(label, order);
    EXPECT_EQ(sortedLabels(), c.expected) << c.what;
  }
}

TEST_F(GroupOpsTest, CreateRenameAndRecolourKeepWhatTheyDoNotChange) {
  clock.advance(5s);
  const GroupItemPtr created = runTask(ops.createGroup("  Prod servers \t", GroupColor::teal));
  EXPECT_TRUE(VaultIds::isUuid(created->id()));
  EXPECT_EQ(created->label(), "Prod servers");
  EXPECT_EQ(created->color(), GroupColor::teal);
  EXPECT_EQ(created->parentId(), std::nullopt);
  EXPECT_EQ(created->sortOrder(), std::nullopt);
  EXPECT_EQ(created->updatedAt(), now());
  EXPECT_EQ(vault->byId<GroupItem>(created->id())->label(), "Prod servers");
  EXPECT_EQ(runTask(ops.createGroup("plain", std::nullopt))->color(), std::nullopt);

  const GroupItemPtr ordered = putGroup("old", 4, GroupColor::rose, QString("parent-1"));
  clock.advance(1min);
  const GroupItemPtr renamed = runTask(ops.renameGroup(ordered, " new "));
  EXPECT_EQ(renamed->id(), ordered->id());
  EXPECT_EQ(renamed->label(), "new");
  EXPECT_EQ(renamed->color(), GroupColor::rose);
  EXPECT_EQ(renamed->sortOrder(), 4);
  EXPECT_EQ(renamed->parentId(), "parent-1");
  EXPECT_EQ(renamed->updatedAt(), now());

  const GroupItemPtr recoloured = runTask(ops.recolorGroup(renamed, GroupColor::slate));
  EXPECT_EQ(recoloured->color(), GroupColor::slate);
  const GroupItemPtr plain = runTask(ops.recolorGroup(recoloured, std::nullopt));
  EXPECT_EQ(plain->color(), std::nullopt);
  EXPECT_EQ(plain->label(), "new");
  EXPECT_EQ(plain->sortOrder(), 4);

  // What the operations return is what a restart reads back.
  restart();
  runTask(vault->unlock(kPassword));
  const auto stored = vault->byId<GroupItem>(plain->id());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->color(), std::nullopt);
  EXPECT_EQ(stored->label(), "new");
}

TEST_F(GroupOpsTest, ReorderWritesOnlyGroupsWhosePositionChanged) {
  const GroupItemPtr a = putGroup("a", 0);
  const GroupItemPtr b = putGroup("b", 1);
  const GroupItemPtr c = putGroup("c");

  qint64 revision = vault->revision().value();
  runTask(ops.reorderGroups({a, b}));
  EXPECT_EQ(vault->revision().value(), revision);

  runTask(ops.reorderGroups(ops.sortedGroups()));  // c gets its place at the end
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_EQ(vault->byId<GroupItem>(c->id())->sortOrder(), 2);

  revision = vault->revision().value();
  runTask(ops.reorderGroups(ops.sortedGroups()));
  EXPECT_EQ(vault->revision().value(), revision);

  clock.advance(1s);
  runTask(ops.reorderGroups({vault->byId<GroupItem>(c->id()), a, b}));
  EXPECT_EQ(vault->revision().value(), revision + 3);
  EXPECT_EQ(sortedLabels(), QStringList({"c", "a", "b"}));
  for (const GroupItemPtr& group : ops.sortedGroups()) EXPECT_EQ(group->updatedAt(), now());
}

TEST_F(GroupOpsTest, DeleteMovesItsHostsToUngroupedAndLeavesATombstone) {
  const GroupItemPtr doomed = putGroup("doomed", 0, GroupColor::blue);
  const GroupItemPtr other = putGroup("other");
  const GroupItemPtr child = putGroup("child", std::nullopt, std::nullopt, doomed->id());
  const QList<HostItemPtr> members = {putHost("a", doomed->id()), putHost("b", doomed->id()),
                                      putHost("c", doomed->id())};
  const HostItemPtr elsewhere = putHost("d", other->id());
  const HostItemPtr loose = putHost("e", std::nullopt);

  clock.advance(1min);
  EXPECT_EQ(runTask(ops.deleteGroup(doomed->id())), 3);

  for (const HostItemPtr& before : members) {
    const auto after = vault->byId<HostItem>(before->id());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->groupId(), std::nullopt);
    EXPECT_EQ(after->label(), before->label());
    EXPECT_EQ(after->identityId(), before->identityId());
    EXPECT_EQ(after->sshKeyId(), before->sshKeyId());
    EXPECT_EQ(after->tags(), before->tags());
    EXPECT_EQ(after->paths(), before->paths());
    EXPECT_EQ(after->updatedAt(), now());
  }
  EXPECT_EQ(vault->byId<HostItem>(elsewhere->id())->groupId(), other->id());
  EXPECT_EQ(vault->byId<HostItem>(loose->id())->updatedAt(), loose->updatedAt());
  EXPECT_EQ(vault->byId<GroupItem>(doomed->id()), nullptr);
  EXPECT_EQ(vault->byId<GroupItem>(child->id())->parentId(), doomed->id());

  const VaultDocument document = readDocument();
  const StoredItem* row = document.items.find(doomed->id());
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->deleted);
  EXPECT_TRUE(row->dirty);

  // A group no host uses is deleted all the same.
  EXPECT_EQ(runTask(ops.deleteGroup(other->id())), 1);
  EXPECT_EQ(runTask(ops.deleteGroup(child->id())), 0);
  EXPECT_EQ(vault->byId<GroupItem>(child->id()), nullptr);
  EXPECT_TRUE(ops.sortedGroups().isEmpty());
}

TEST_F(GroupOpsTest, ALockedVaultRefusesEveryChange) {
  const GroupItemPtr group = putGroup("g");
  putHost("a", group->id());
  runTask(vault->lock());
  EXPECT_TRUE(ops.sortedGroups().isEmpty());
  EXPECT_EQ(vaultError(ops.createGroup("x", std::nullopt)).code(), "locked");
  EXPECT_EQ(vaultError(ops.renameGroup(group, "y")).code(), "locked");
  EXPECT_EQ(vaultError(ops.reorderGroups({group})).code(), "locked");
  EXPECT_EQ(vaultError(ops.deleteGroup(group->id())).code(), "locked");

  runTask(vault->unlock(kPassword));
  EXPECT_EQ(sortedLabels(), QStringList({"g"}));
  EXPECT_EQ(vault->allOf<HostItem>().first()->groupId(), group->id());
}
