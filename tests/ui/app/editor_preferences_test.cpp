// The editor's recent local folders and favourites, kept in this device's preferences (and the
// host favourites in the synced settings), in the order the user gives them.
#include "desktop_harness.h"
#include "ui/app/editor_providers.h"
#include "ui/app/editor_sidebar_state.h"
#include "ui/app/settings_controller.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// For a name that is not stored this is an invalid QVariant, whose text is empty.
QVariant stored(DesktopHarness& h, const QString& name) { return h.prefs.values.value(LocalPrefs::keyOf(name)); }

TEST(EditorLocalRecents, FiveFoldersNewestFirstAddedBeforeTheReadComeFirst) {
  DesktopHarness h;
  h.prefs.values.insert(LocalPrefs::keyOf("editorLocalRecents"), R"(["/old/a","/old/b","/x"])");
  EditorLocalRecents& recents = *h.container->read(editorLocalRecentsProvider);
  // The trailing slashes are cut, so "/x//" is the stored "/x". After the merge it appears once,
  // at the front, ahead of the older folders.
  runTask(recents.add("/x//"));  // may run before the stored list is read
  ASSERT_TRUE(waitUntil([&] { return recents.loaded(); }));
  EXPECT_EQ(recents.value(), (QStringList{"/x", "/old/a", "/old/b"}));
  // At most five are kept. Adding /3 makes six and pushes out /old/b; adding "/old/b/" puts it
  // back in front and pushes out /old/a, leaving /old/b, /3, /2, /1, /x.
  for (const char* path : {"/1", "/2", "/3", "/old/b/"}) runTask(recents.add(path));
  EXPECT_EQ(recents.value(), (QStringList{"/old/b", "/3", "/2", "/1", "/x"}));
  EXPECT_EQ(stored(h, "editorLocalRecents").toString(), R"(["/old/b","/3","/2","/1","/x"])");
  // A copy, because each removal changes the list that would otherwise be walked. Removing the
  // last folder deletes the preference instead of storing an empty array.
  const QStringList all = recents.value();
  for (const QString& path : all) runTask(recents.remove(path));
  EXPECT_FALSE(h.prefs.values.contains(LocalPrefs::keyOf("editorLocalRecents")));

  // Invalidated, it reads the preferences again.
  h.prefs.values.insert(LocalPrefs::keyOf("editorLocalRecents"), "not json");
  h.container->invalidate(editorLocalRecentsProvider);
  // The container is asked again after the invalidation; the earlier reference is not used past
  // that point. Text that is no JSON still ends the load, with an empty list.
  EditorLocalRecents& again = *h.container->read(editorLocalRecentsProvider);
  ASSERT_TRUE(waitUntil([&] { return again.loaded(); }));
  EXPECT_TRUE(again.value().isEmpty());
}

// Shows each pin as its host id, or "local", then a colon and the path, the same form the stored
// order uses.
QStringList keys(const EditorFavorites& favorites) {
  QStringList out;
  for (const EditorPin& pin : favorites.value()) out << pin.key();
  return out;
}

TEST(EditorFavorites, PinsReorderAndTheirTwoStores) {
  DesktopHarness h;
  // One preference says which local folders are pinned, the other in what order all pins show. The
  // two disagree here, and the order preference wins.
  h.prefs.values.insert(LocalPrefs::keyOf("editorLocalFavorites"), R"(["/srv","/etc"])");
  h.prefs.values.insert(LocalPrefs::keyOf("editorFavoritesOrder"), R"(["local:/etc","local:/srv"])");
  EditorFavorites& favorites = *h.container->read(editorFavoritesProvider);
  ASSERT_TRUE(waitUntil([&] { return favorites.value().size() == 2; }));
  EXPECT_EQ(keys(favorites), (QStringList{"local:/etc", "local:/srv"}));

  // A new pin goes to the front. Host pins are kept in the synced settings instead of the local
  // preference, and only their place is stored on this device.
  runTask(favorites.pin(QString("h1"), "/srv/"));  // the same path on a host is another pin
  runTask(favorites.pin(std::nullopt, "/srv//"));  // already there
  EXPECT_EQ(keys(favorites), (QStringList{"h1:/srv", "local:/etc", "local:/srv"}));
  EXPECT_TRUE(favorites.contains(QString("h1"), "/srv/"));
  EXPECT_EQ(h.container->read(settingsProvider)->settings().editorFavorites, (QList<EditorFavorite>{{"h1", "/srv"}}));
  EXPECT_EQ(favorites.value().first().name(), "srv");

  // The target is an index in the list before the move. Going from 0 to 2 means in front of the
  // third pin, and taking the pin out first makes that index 1. A move upwards, as 2 to 0, needs
  // no such shift.
  runTask(favorites.reorder(0, 2));  // one place down: swapped with the next
  EXPECT_EQ(keys(favorites), (QStringList{"local:/etc", "h1:/srv", "local:/srv"}));
  runTask(favorites.reorder(2, 0));  // the last to the top
  EXPECT_EQ(keys(favorites), (QStringList{"local:/srv", "local:/etc", "h1:/srv"}));
  // With three pins there is no index 7, so the order stays as it was.
  runTask(favorites.reorder(7, 0));
  EXPECT_EQ(stored(h, "editorFavoritesOrder").toString(), R"(["local:/srv","local:/etc","h1:/srv"])");

  // A host favourite from another device, not in this device's order, shows first.
  runTask(h.container->read(settingsProvider)->setEditorFavorites({{"h2", "/var"}, {"h1", "/srv"}}));
  EXPECT_EQ(keys(favorites).first(), "h2:/var");

  // Unpinning changes the list, so the loop walks a copy.
  const QList<EditorPin> all = favorites.value();
  for (const EditorPin& pin : all) runTask(favorites.unpin(pin));
  EXPECT_TRUE(favorites.value().isEmpty());
  EXPECT_FALSE(h.prefs.values.contains(LocalPrefs::keyOf("editorLocalFavorites")));
  EXPECT_TRUE(h.container->read(settingsProvider)->settings().editorFavorites.isEmpty());
}

TEST(EditorFavorites, ThirtyOfEachKindAtMost) {
  DesktopHarness h;
  EditorFavorites& favorites = *h.container->read(editorFavoritesProvider);
  // The 31st pin of a kind pushes out that kind's oldest, /l0 and /h0, leaving 30 and 30. The host
  // pins are spread over h0, h1 and h2 to show that the limit counts all hosts together. The last,
  // i = 30, belongs to h0 as 30 % 3 is 0.
  for (int i = 0; i < 31; ++i) {
    runTask(favorites.pin(std::nullopt, QString("/l%1").arg(i)));
    runTask(favorites.pin(QString("h%1").arg(i % 3), QString("/h%1").arg(i)));
  }
  EXPECT_EQ(favorites.value().size(), 60);
  EXPECT_FALSE(favorites.contains(std::nullopt, "/l0"));
  EXPECT_FALSE(favorites.contains(QString("h0"), "/h0"));
  EXPECT_TRUE(favorites.contains(std::nullopt, "/l1"));
  EXPECT_EQ(keys(favorites).first(), "h0:/h30");
}

TEST(EditorProviders, LocalEditingIsSupported) {
  DesktopHarness h;
  EXPECT_TRUE(*h.container->read(localEditorSupportedProvider));
}

TEST(EditorProviders, TheMachineNameDropsOnlyAnExactLocalEnding) {
  const struct {
    // The ending is compared with its case, so "build.LOCAL" stays whole. An empty host name
    // becomes "Local".
    const char* host;
    const char* name;
  } cases[] = {{"build.local", "build"}, {"build.LOCAL", "build.LOCAL"}, {"", "Local"}, {"box", "box"}};
  for (const auto& c : cases) EXPECT_EQ(machineNameFrom(c.host), c.name) << c.host;
}

// The stored sidebar width, as this device's preferences may hold it.
TEST(EditorSidebarWidth, StoredWidthIsClampedAndAnythingElseKeepsTheDefault) {
  // Numbers are held between 220 and 480, and 264 is the default. An infinite width gives the
  // default and not the nearest bound, so it has to be refused before the clamping. Spaces around
  // a number do no harm.
  const struct {
    const char* stored;
    double width;
  } cases[] = {{"", 264},    {"900", 480}, {"100", 220},  {"300.5", 300.5}, {"wide", 264},
               {"nan", 264}, {"inf", 264}, {"-inf", 264}, {"NaN", 264},     {" 250 ", 250}};
  for (const auto& c : cases) {
    DesktopHarness h;
    // The empty text stands for a width that was never stored.
    if (*c.stored) h.prefs.values.insert(LocalPrefs::keyOf("editorSidebarWidth"), QString(c.stored));
    EditorSidebarWidth& width = *h.container->read(editorSidebarWidthProvider);
    ASSERT_TRUE(waitUntil([&] { return width.loaded(); }));
    EXPECT_EQ(width.value(), c.width) << c.stored;
  }
}

TEST(EditorSidebarWidth, DragStopsAtTheBoundsAndTheCommittedWidthComesBack) {
  DesktopHarness h;
  h.prefs.values.insert(LocalPrefs::keyOf("editorSidebarWidth"), "450");
  EditorSidebarWidth& width = *h.container->read(editorSidebarWidthProvider);
  ASSERT_TRUE(waitUntil([&] { return width.loaded(); }));
  // 450 + 50 stops at 480, and the next step counts from there: 480 - 0.4 is 479.6. Were the
  // overshoot remembered, 500 - 0.4 would still show 480. The commit rounds to whole pixels and
  // stores "480".
  EXPECT_EQ(width.dragBy(50), 480);
  EXPECT_EQ(width.dragBy(-0.4), 479.6);
  runTask(width.commit());
  EXPECT_EQ(stored(h, "editorSidebarWidth").toString(), "480");
  // This drag is not committed, so the reload below must bring back 480 and not 220.
  EXPECT_EQ(width.dragBy(-1000), 220);

  h.container->invalidate(editorSidebarWidthProvider);  // as after a restart
  EditorSidebarWidth& again = *h.container->read(editorSidebarWidthProvider);
  ASSERT_TRUE(waitUntil([&] { return again.loaded(); }));
  EXPECT_EQ(again.value(), 480);
}

TEST(EditorSidebarTab, StartsOnExplorerAndOpeningAFolderBringsItBack) {
  DesktopHarness h;
  Notifier<EditorSidebarTab>& tab = *h.container->read(editorSidebarTabProvider);
  EXPECT_EQ(tab.value(), EditorSidebarTab::explorer);
  tab.set(EditorSidebarTab::github);
  // Gets only the container, so it has to reach the same notifier through the provider.
  showEditorExplorer(*h.container);
  EXPECT_EQ(tab.value(), EditorSidebarTab::explorer);
}

}  // namespace
