// Groups: the manager's order dragged and stored, deleting a group with its hosts moved out, and
// the editor's name and marker.
#include "parc_fixture.h"
#include "ui/screens/parc/hosts/group_editor.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/screens/parc/reorder_column.h"
#include "ui/shell/host_context_menu.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text.h"
#include "vault/group_ops.h"

namespace quorindal::test {
namespace {

// Works the groups manager, the group editor and the host menu the way a user does, through
// clicks, drags and menu choices, then checks what reached the vault. The dialogs and menus are
// coroutines that stay open across the test's steps, so their tasks are held in variables until
// they finish. Steps that end in a vault write are waited for before the result is read. Groups
// and hosts are mostly seeded before the screen is mounted.
class GroupsTest : public ParcFixture {
 protected:
  GroupItemPtr addGroup(const QString& id, const QString& label, std::optional<int> sortOrder = std::nullopt,
                        std::optional<GroupColor> color = std::nullopt) {
    // The write is run to its end, so the group can be read back on the next line.
    runTask(state.vault().upsert(std::make_shared<const GroupItem>(
        id, Timestamp::fromMicros(1), GroupItem::Fields{.label = label, .color = color, .sortOrder = sortOrder})));
    return state.vault().byId<GroupItem>(id);
  }
  GroupsManager* openManager() {
    mount(WidthClass::wide);
    // The task is still running when this returns; the events processed next give the dialog a
    // chance to appear before it is looked up.
    managing = showGroupsManager(screen);
    QCoreApplication::processEvents();
    return find<GroupsManager>("groups-manager");
  }
  QStringList labels(const QList<GroupItemPtr>& groups) {
    QStringList out;
    for (const GroupItemPtr& g : groups) out << g->label();
    return out;
  }
  // Holds the manager's task beyond openManager(), since the dialog stays open while the test
  // works in it. It is empty in tests that do not open the manager.
  std::optional<QCoro::Task<void>> managing;
};

TEST_F(GroupsTest, DraggingTheFirstGroupToTheEndStoresEachPosition) {
  // Added out of label order and without a position, so the order shown can only come from
  // sorting.
  addGroup("b", "beta");
  addGroup("a", "Alpha");
  addGroup("g", "gamma");
  GroupsManager* manager = openManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(labels(manager->shownGroups()), (QStringList{"Alpha", "beta", "gamma"})) << "unordered: by label";
  ReorderColumn* list = manager->list();
  // The drop point is 2 pixels above the bottom edge of the list, in window coordinates, which
  // puts the group after the last row.
  drag(find("group-handle-a"), list->mapTo(window.get(), QPoint(10, list->height() - 2)));
  // No group had a position before. The drop numbers all three from 0: beta 0, gamma 1, Alpha 2.
  ASSERT_TRUE(waitUntil([&] { return state.vault().byId<GroupItem>("a")->sortOrder() == 2; }));
  EXPECT_EQ(state.vault().byId<GroupItem>("b")->sortOrder(), 0);
  EXPECT_EQ(state.vault().byId<GroupItem>("g")->sortOrder(), 1);
  // The manager's list follows the vault, so it may show the new order a little after the write.
  ASSERT_TRUE(waitUntil([&] { return labels(manager->shownGroups()) == QStringList{"beta", "gamma", "Alpha"}; }));

  // Every group at its place: a drop where a group was writes nothing.
  const qint64 revision = state.vault().revision().value();
  drag(find("group-handle-g"), find("group-handle-g")->mapTo(window.get(), QPoint(4, 4)));
  // Hands over the order that is already stored, and runs to its end before the revision is
  // compared.
  runTask(GroupOps(state.vault(), state.vaults.clock).reorderGroups(manager->shownGroups()));
  EXPECT_EQ(state.vault().revision().value(), revision);
}

TEST_F(GroupsTest, DeletingAGroupMovesItsHostsToUngrouped) {
  addGroup("p", "prod", 0);
  state.addHost("h1", {.label = "web", .address = "a", .groupId = "p"});
  state.addHost("h2", {.label = "db", .address = "b", .groupId = "p", .tags = {"sql"}});
  // Names a group that does not exist, so it is already counted as ungrouped before anything is
  // deleted.
  state.addHost("h3", {.label = "old", .address = "c", .groupId = "gone"});
  GroupsManager* manager = openManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->ungroupedCount()->text(), "1 host") << "a host of a missing group counts as ungrouped";
  click("group-row-menu-p");
  // The divider takes an index too: Rename is 0, Marker 1, the divider 2 and Delete group 3.
  chooseInMenu(3);  // Rename, Marker…, divider, Delete group
  ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<VoButton*>("confirm-ok"); }));
  QStringList texts;
  for (VoText* text : window->route()->findChildren<VoText*>()) texts << text->text();
  EXPECT_TRUE(texts.contains("Delete group \"prod\"?")) << texts.join('|').toStdString();
  // The count covers h1 and h2 only; h3 was never in this group.
  EXPECT_TRUE(texts.contains("2 hosts will move to Ungrouped. No host is deleted."));
  ASSERT_TRUE(confirm());
  ASSERT_TRUE(waitUntil([&] { return state.vault().byId<GroupItem>("p") == nullptr; }));
  EXPECT_EQ(hosts().size(), 3);
  EXPECT_EQ(state.vault().byId<HostItem>("h1")->groupId(), std::nullopt);
  EXPECT_EQ(state.vault().byId<HostItem>("h2")->groupId(), std::nullopt);
  EXPECT_EQ(state.vault().byId<HostItem>("h2")->tags(), QStringList{"sql"}) << "the rest of the host is kept";
  // The two hosts moved out join h3, which was counted from the start.
  ASSERT_TRUE(waitUntil([&] { return manager->ungroupedCount()->text() == "3 hosts"; }));
  EXPECT_TRUE(manager->shownGroups().isEmpty());
}

TEST_F(GroupsTest, TheEditorStoresATrimmedNameAndAMarkerAndRefusesABlankOne) {
  mount(WidthClass::wide);
  // The task finishes only when the dialog closes, and its result is the group, so it is kept for
  // runTask below.
  QCoro::Task<GroupItemPtr> creating = showGroupEditor(screen);
  QCoreApplication::processEvents();
  // Nothing has been typed yet, so this save is refused and the same dialog is used for the rest.
  click("group-save");
  auto* dialog = find<GroupEditorDialog>("group-editor");
  ASSERT_NE(dialog, nullptr) << "a blank name keeps the dialog open";
  type("group-label", "  Ops  ");
  QTest::mouseClick(dialog->picker()->swatch(GroupColor::teal), Qt::LeftButton);
  click("group-save");
  const GroupItemPtr created = runTask(std::move(creating));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->label(), "Ops");
  EXPECT_EQ(created->color(), GroupColor::teal);
  // A new group gets no position of its own; only reordering gives it one.
  EXPECT_EQ(created->sortOrder(), std::nullopt);
  EXPECT_EQ(window->toast(), "Ops");

  // The first swatch clears the marker; an unchanged name is not written again.
  QCoro::Task<GroupItemPtr> editing = showGroupEditor(screen, created);
  QCoreApplication::processEvents();
  click("group-color-none");
  click("group-save");
  const GroupItemPtr edited = runTask(std::move(editing));
  EXPECT_EQ(edited->color(), std::nullopt);
  EXPECT_EQ(state.vault().byId<GroupItem>(created->id())->color(), std::nullopt);
  EXPECT_EQ(state.vault().byId<GroupItem>(created->id())->label(), "Ops");
}

TEST_F(GroupsTest, NewGroupInTheHostMenuMovesTheHostIntoTheGroupItCreates) {
  // The host starts without a group, so the id found at the end can only come from the menu.
  const HostItemPtr web = state.addHost("h", {.label = "web", .address = "10.0.0.5"});
  mount(WidthClass::wide);
  QCoro::Task<std::optional<HostMenuAction>> menu =
      showHostContextMenu(screen, web, window->mapToGlobal(QPoint(300, 300)));
  // The index is looked up in the menu's own action list instead of being fixed here. Entries can
  // be empty optionals, which still take an index but cannot match the action searched for.
  const std::vector<std::optional<HostMenuAction>> actions = hostMenuActions(*web, false, false);
  const auto move =
      std::find(actions.begin(), actions.end(), std::optional<HostMenuAction>(HostMenuAction::moveToGroup));
  ASSERT_NE(move, actions.end());
  chooseInMenu(int(move - actions.begin()));
  ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<VoMenuPanel*>("menu-panel"); }));
  chooseInMenu(2);  // Ungrouped, divider, New group…
  ASSERT_TRUE(waitUntil([&] { return find("group-label") != nullptr; }));
  type("group-label", "ops");
  click("group-save");
  // The menu's task covers the whole chain of submenu, editor and move, so the vault is read only
  // once it is done.
  ASSERT_TRUE(waitUntil([&] { return menu.isReady(); }));
  const QList<GroupItemPtr> groups = state.vault().allOf<GroupItem>();
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(state.vault().byId<HostItem>("h")->groupId(), groups.first()->id());
}

}  // namespace
}  // namespace quorindal::test
