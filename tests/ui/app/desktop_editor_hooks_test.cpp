// What the desktop's quit flow and tray take from the editor: its dirty tabs, its sessions,
// and the way back to the editor session a tray entry names.
#include "desktop_harness.h"
#include "ssh/editor/editor_fixtures.h"
#include "ui/app/desktop_quit_gate.h"
#include "ui/app/device_interface_reset.h"
#include "ui/app/editor_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

class DesktopEditorHooks : public testing::Test {
 protected:
  void SetUp() override { h.install(); }
  EditorSessions& editors() { return *h.container->read(editorSessionsProvider); }
  NavController& nav() { return *h.container->read(navProvider); }
  EditorSessionPtr openEditor(const QString& terminalId, const QString& root) {
    auto terminal = std::make_shared<HostSession>(terminalId, "web-" + terminalId);
    terminals_ << terminal;
    return editors().open(root, std::nullopt, terminal, std::make_shared<DisposalCounter>());
  }
  void settle() { h.vaults.clock.advance(200ms); }

  DesktopHarness h;
  QList<std::shared_ptr<HostSession>> terminals_;
};

TEST_F(DesktopEditorHooks, ADirtyTabOfASessionMakesTheQuitDialogAskDraftsWithoutOneDoNot) {
  const EditorTabPtr kept = h.container->read(editorWorkspacesProvider)->drafts()->newDraft("notes.txt");
  kept->controller()->replaceText("kept while no session is open");
  runTask(h.lifecycle().requestQuit(false));
  EXPECT_EQ(h.pending(), std::nullopt);
  EXPECT_TRUE(h.lifecycle().quitting());

  DesktopHarness second;
  second.install();
  auto terminal = std::make_shared<HostSession>("t1");
  const EditorSessionPtr session = second.container->read(editorSessionsProvider)
                                       ->open("/srv", std::nullopt, terminal, std::make_shared<DisposalCounter>());
  const EditorTabPtr tab = session->workspace()->newDraft("app.py");
  tab->controller()->replaceText("print()\n");
  session->workspace()->newDraft("clean.txt");
  runTask(second.lifecycle().requestQuit(false));
  ASSERT_EQ(second.pending(), (QuitRequest{1, 0, false}));
  EXPECT_EQ(quitMessageLines(AppLocalizations::ofLocale(QLocale("en")), *second.pending()),
            QStringList{"One modified file is not saved."});
}

TEST_F(DesktopEditorHooks, TheTrayListsEditorSessionsAndFollowsTheirList) {
  const EditorSessionPtr app = openEditor("t1", "/srv/app");
  openEditor("t2", "/");
  settle();
  QList<DesktopMenuEntry> entries;
  for (const DesktopMenuEntry& entry : h.desktop.tray) {
    if (entry.kind == DesktopMenuKind::editor) entries << entry;
  }
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].title, "Editor · app");
  EXPECT_EQ(entries[0].subtitle, "web-t1");
  EXPECT_EQ(entries[0].key(), "editor:ed-1");
  EXPECT_EQ(entries[1].title, "Editor · /");

  editors().close(app->id());
  settle();
  const auto editorEntries = std::count_if(h.desktop.tray.begin(), h.desktop.tray.end(),
                                           [](const DesktopMenuEntry& e) { return e.kind == DesktopMenuKind::editor; });
  EXPECT_EQ(editorEntries, 1);
}

TEST_F(DesktopEditorHooks, ATrayEntryMakesItsSessionTheLastUsedAndShowsIt) {
  openEditor("t1", "/a");
  openEditor("t2", "/b");
  EXPECT_EQ(editors().lastId(), "ed-2");
  h.desktop.calls.clear();
  h.desktop.events->onMenuKey("editor:ed-1");
  ASSERT_TRUE(waitUntil([&] { return !h.desktop.calls.isEmpty(); }, 2s));
  EXPECT_EQ(editors().lastId(), "ed-1");
  EXPECT_EQ(editors().last()->id(), "ed-1");
  EXPECT_EQ(nav().current().target, WorkspaceTarget(EditorTarget{"ed-1"}));
  EXPECT_EQ(h.desktop.calls, QStringList{"show"});
}

TEST_F(DesktopEditorHooks, ClosingTheShownSessionLeavesTheEditorForTheLastTerminal) {
  h.open("s1", ActivePersistence::tmux);
  h.open("s2", ActivePersistence::tmux);
  const EditorSessionPtr shown = openEditor("s1", "/a");
  const EditorSessionPtr other = openEditor("s2", "/b");
  nav().openEditor(shown->id());
  editors().close(other->id());  // not shown: navigation stays
  EXPECT_EQ(nav().current().target, WorkspaceTarget(EditorTarget{shown->id()}));
  editors().close(shown->id());
  EXPECT_EQ(nav().current().target, WorkspaceTarget(SessionTarget{"s2"}));
}

}  // namespace

// The sign-out's reset of the interface: editor sessions always close (dirty tabs too); the
// device's editor folders and notices go only with a wipe, and their holders read them again.
TEST_F(DesktopEditorHooks, TheDeviceResetClosesEditorSessionsAndAWipeErasesTheEditorsPreferences) {
  const QStringList wiped{"editorLocalRecents", "editorLocalFavorites", "editorFavoritesOrder", "notifications"};
  for (const QString& name : wiped) h.prefs.values.insert(LocalPrefs::keyOf(name), R"(["/srv"])");
  h.prefs.values.insert(LocalPrefs::keyOf("editorSidebarWidth"), "300");
  EditorLocalRecents* recentsBefore = h.container->read(editorLocalRecentsProvider).get();
  ASSERT_TRUE(waitUntil([&] { return recentsBefore->loaded(); }));
  ASSERT_EQ(recentsBefore->value(), QStringList{"/srv"});

  for (const bool wipe : {false, true}) {
    const EditorSessionPtr session = openEditor(wipe ? "t2" : "t1", "/srv");
    session->workspace()->newDraft("a.txt")->controller()->replaceText("unsaved");
    runTask(resetDeviceInterface(*h.container, wipe));
    EXPECT_TRUE(editors().value().isEmpty()) << "wipe " << wipe;
    EXPECT_EQ(h.prefs.values.contains(LocalPrefs::keyOf("notifications")), !wipe);
  }
  for (const QString& name : wiped)
    EXPECT_FALSE(h.prefs.values.contains(LocalPrefs::keyOf(name))) << name.toStdString();
  EXPECT_TRUE(h.prefs.values.contains(LocalPrefs::keyOf("editorSidebarWidth"))) << "only the four go";
  EditorLocalRecents& recents = *h.container->read(editorLocalRecentsProvider);
  ASSERT_TRUE(waitUntil([&] { return recents.loaded(); }));
  EXPECT_TRUE(recents.value().isEmpty()) << "the recent folders were read again";
  EXPECT_TRUE(h.container->read(editorFavoritesProvider)->value().isEmpty());
  Notifications& notices = *h.container->read(notificationsProvider);
  ASSERT_TRUE(waitUntil([&] { return notices.loaded(); }));
  EXPECT_TRUE(notices.list().isEmpty());
}
