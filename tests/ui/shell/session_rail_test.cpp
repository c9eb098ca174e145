/*
 * Mounts the session rail in a window and checks what it lists, how its entries react to clicks,
 * hovering and keys, and how it follows changes in the state behind it. The tests change the
 * vault, the sessions, the editors or the navigation through a shared ShellState, then read the
 * rail's widgets, the navigation target or the calls that the fakes recorded. For the list itself,
 * the rail's items are turned into short text lines, so one comparison covers headers, entries and
 * their order. Several tests mount the rail before they change the state, which makes them depend
 * on the rail updating itself.
 */
#include "ui/shell/session_rail.h"

#include "shell_window.h"
#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/local_file_browser.h"
#include "ui/app/editor_providers.h"
#include "ui/app/remembered_sessions.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/rail_editor_entry.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/rail_kept_entry.h"
#include "ui/shell/rail_remembered_entry.h"
#include "ui/shell/rail_session_entry.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"
#include "vault/vault_items.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// The casts are tried in turn and the first match wins. A widget of none of these types counts as
// a header if it contains a VoText, and the first text found becomes its title. An empty string
// means there is nothing to list, and lines() leaves such items out.
QString describe(QWidget* item) {
  if (auto* entry = qobject_cast<RailSessionEntry*>(item)) return "entry " + entry->title();
  if (auto* entry = qobject_cast<RailEditorEntry*>(item)) return "editor " + entry->label();
  if (auto* row = qobject_cast<RememberedSessionRow*>(item)) return "previous " + row->displayName();
  if (auto* kept = qobject_cast<KeptSessionRow*>(item)) return "kept " + kept->kept().record->title();
  if (auto* tile = qobject_cast<KeptTile*>(item)) return "kept tile " + QString::number(tile->count());
  if (auto* tile = qobject_cast<PreviousTile*>(item)) return "previous tile " + tile->displayName();
  const QList<VoText*> texts = item->findChildren<VoText*>();
  if (!texts.isEmpty()) return "# " + texts.first()->text();
  return {};
}

QStringList lines(SessionRail* rail) {
  QStringList result;
  for (QWidget* item : rail->listItems()) {
    if (const QString text = describe(item); !text.isEmpty()) result << text;
  }
  return result;
}

class SessionRailTest : public ::testing::Test {
 protected:
  SessionRailTest() : window(*state.container, {800, 700}) {}
  // Mounting does not take an earlier rail away, so the tests that mount again delete the old one
  // first.
  SessionRail* mount(bool collapsed) { return window.put(new SessionRail(collapsed, true)); }
  // web and db share the group Prod while lone has none, which gives both a named and an ungrouped
  // section.
  void groups() {
    runTask(state.vault().upsert(std::make_shared<const GroupItem>(
        "g-prod", Timestamp(), GroupItem::Fields{.label = "Prod", .color = GroupColor::teal})));
    state.addHost("web", {.label = "web", .address = "10.0.0.5", .groupId = QString("g-prod")});
    state.addHost("db", {.label = "db", .address = "10.0.0.6", .groupId = QString("g-prod")});
    state.addHost("lone", {.label = "lone", .address = "10.0.0.7"});
  }
  // Must stay above window, whose constructor takes this state's container. Members are destroyed
  // in reverse order, so the window also goes while the container is still there.
  ShellState state;
  ShellWindow window;
};

TEST_F(SessionRailTest, GroupsSessionsLikeTheirHosts) {
  groups();
  SessionRail* rail = mount(false);
  EXPECT_TRUE(rail->findChild<QWidget*>("rail-empty")->isVisible());
  state.open("s1", "web", "web");
  state.open("s2", "lone", "lone");
  state.open("s3", "db", "db");
  state.open("s4", std::nullopt, "root@10.0.0.9");
  state.manager.add(std::make_shared<FakeLocalTerminal>("l1", true));
  // db was opened after lone but is listed straight after web, because the group decides before
  // the order of opening. s4 has no host id and goes under Hosts.
  EXPECT_EQ(lines(rail), QStringList({"# Prod", "entry web", "entry db", "# Ungrouped", "entry lone", "# Hosts",
                                      "entry root@10.0.0.9", "# Local", "entry This device"}));
  EXPECT_FALSE(rail->findChild<QWidget*>("rail-empty")->isVisible());
}

TEST_F(SessionRailTest, TheLibraryEntrySitsAboveTheSessionsAndLeadsToTheHosts) {
  state.open("s1", std::nullopt, "alpha");
  state.nav().openSession("s1");
  for (const bool collapsed : {false, true}) {
    SessionRail* rail = mount(collapsed);
    RailFixedEntry* library = rail->fixedEntry("rail-parc");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->label(), "Library");
    EXPECT_EQ(library->toolTip().contains("Library: hosts, keys, snippets"), collapsed) << "the hint only collapsed";
    auto* open = rail->findChild<QWidget*>("rail-open-menu");
    // Both positions are mapped to the rail, because y() on its own is relative to each widget's
    // own parent.
    EXPECT_LT(library->mapTo(rail, QPoint()).y(), open->mapTo(rail, QPoint()).y()) << "above the sessions";
    EXPECT_FALSE(library->isSelected());
    QTest::mouseClick(library, Qt::LeftButton);
    EXPECT_TRUE(std::holds_alternative<ParcTarget>(state.nav().current().target));
    EXPECT_TRUE(library->isSelected());
    // Leaving the library has to clear the selection, and it also puts the next round back at its
    // starting point.
    state.nav().openSession("s1");
    EXPECT_FALSE(library->isSelected());
    delete rail;
  }
}

TEST_F(SessionRailTest, TheCollapsedRailShowsInitialsAndGroupMarkers) {
  groups();
  state.open("s1", "web", "web-prod");
  SessionRail* rail = mount(true);
  EXPECT_EQ(rail->width(), 56);
  auto* entry = rail->findChild<RailSessionEntry*>("rail-session-s1");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->collapsed());
  EXPECT_TRUE(entry->toolTip().contains("web-prod (root@10.0.0.5:22)"));
  // web-prod gives wp and Staging box gives sb: the first letters of two parts, split at a hyphen
  // or a space and put in lower case.
  EXPECT_EQ(initials(entry->title()), "wp");
  entry->session()->rename(QStringLiteral("Staging box"));
  EXPECT_EQ(initials(entry->title()), "sb") << "the initials follow a rename";
}

TEST_F(SessionRailTest, TheVaultEntryTellsTheVaultsStatus) {
  SessionRail* rail = mount(false);
  EXPECT_EQ(rail->vaultEntry()->subtitle(), QString("Vault unlocked"));
  // The rail is not mounted again after the lock, so the subtitle has to follow the vault's status
  // by itself.
  state.vaults.lock();
  EXPECT_EQ(rail->vaultEntry()->subtitle(), QString("Vault locked"));
}

TEST_F(SessionRailTest, ALabelThatLooksLikeMarkupIsShownAsItIs) {
  state.addHost("h", {.label = "<b>x</b>", .address = "10.0.0.5"});
  state.open("s1", "h", "<b>x</b>");
  SessionRail* rail = mount(true);
  auto* entry = rail->findChild<RailSessionEntry*>("rail-session-s1");
  EXPECT_EQ(entry->title(), "<b>x</b>");
  EXPECT_EQ(entry->semanticLabel(), "<b>x</b>");
  // Qt tooltips detect rich text on their own, so an unescaped label would be rendered as bold
  // text instead of being shown with its angle brackets. The title and the semantic label keep the
  // raw text.
  EXPECT_TRUE(entry->toolTip().contains("&lt;b&gt;x&lt;/b&gt;")) << "the tooltip escapes it";
}

TEST_F(SessionRailTest, EditorSessionsSitUnderTheirTerminalsGroupAndOpenAndCloseThere) {
  groups();
  SessionRail* rail = mount(false);
  auto s1 = state.open("s1", "web", "web");
  EditorSessions& editors = *state.container->read(editorSessionsProvider);
  // This editor is tied to the terminal s1 and so lands in Prod with the host web. The next one is
  // opened with a machine name instead of a terminal and lands under Local.
  const EditorSessionPtr onWeb = editors.open("/srv/app", true, s1, filesOver(std::make_shared<LocalFileBrowser>()));
  const EditorSessionPtr here = editors.openLocal(filesOver(std::make_shared<LocalFileBrowser>()), "box", "/");
  // Delivers pending events, so that the rail can take up the two editors before its list is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(lines(rail), QStringList({"# Prod", "entry web", "editor Editor · app", "# Local", "editor Editor · /"}))
      << "a group with only an editor session still has its header";

  auto* entry = rail->findChild<RailEditorEntry*>("rail-editor-" + onWeb->id());
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton);
  // Points into the navigation's current target, so it has to be read before anything navigates
  // again.
  const auto* shown = std::get_if<EditorTarget>(&state.nav().current().target);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->id, onWeb->id());
  EXPECT_EQ(editors.lastId(), onWeb->id()) << "the rail's Editor entry comes back to it";
  EXPECT_TRUE(entry->isSelected());
  // The same entry pointer is read after the change, so a new root has to update the widget in
  // place. The label shows the last part of the path: /srv/app gave app, and /etc gives etc.
  onWeb->setRoot("/etc");
  EXPECT_EQ(entry->label(), "Editor · etc");

  hoverEnter(entry);
  ASSERT_TRUE(entry->closeButton()->isVisible());
  QTest::mouseClick(entry->closeButton(), Qt::LeftButton);
  // The editor may not be gone as soon as the click returns, so the test polls until its id is no
  // longer known.
  ASSERT_TRUE(waitUntil([&] { return editors.byId(onWeb->id()) == nullptr; }));
  EXPECT_EQ(lines(rail), QStringList({"# Prod", "entry web", "# Local", "editor Editor · /"}));
  EXPECT_TRUE(s1->calls.isEmpty()) << "the terminal stays open";
}

TEST_F(SessionRailTest, EntriesOpenAndCloseTheirSession) {
  auto s1 = state.open("s1", std::nullopt, "alpha");
  SessionRail* rail = mount(false);
  auto* entry = rail->findChild<RailSessionEntry*>("rail-session-s1");
  EXPECT_FALSE(entry->closeButton()->isVisible()) << "only while the pointer is over the entry";
  QTest::mouseClick(entry, Qt::LeftButton);
  EXPECT_EQ(state.shown(), QString("s1"));
  EXPECT_TRUE(entry->isSelected());
  hoverEnter(entry);
  ASSERT_TRUE(entry->closeButton()->isVisible());
  QTest::mouseClick(entry->closeButton(), Qt::LeftButton);
  // Comparing the whole list also proves that the session was closed once and received no other
  // call.
  EXPECT_EQ(s1->calls, QStringList({"close"})) << "no confirmation";
}

TEST_F(SessionRailTest, PreviousAndKeptSessionsAreOfferedOnce) {
  state.addHost("web", {.label = "web", .address = "10.0.0.5"});
  // Stored before the remembered sessions are read from the container, so that they find this list
  // when they load.
  state.prefs.values.insert("vo.rememberedSessions",
                            QStringLiteral(R"([{"id":"rs-1","host":"web","title":"web","session":"aaaabbbbcccc"},
                         {"id":"rs-2","local":true,"title":"shell"}])"));
  // The record times are counted from the harness's clock, not the system's: each session was last
  // seen ten minutes ago and detached five minutes ago.
  const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
  // live-1 has the same session id as the remembered rs-1, aaaabbbbcccc, so it must not appear
  // again under the kept sessions. live-2 and live-3 match nothing and stay.
  for (const auto& [id, session] : {std::pair{"live-1", "aaaabbbbcccc"}, std::pair{"live-2", "ddddeeeeffff"},
                                    std::pair{"live-3", "gggghhhhiiii"}}) {
    runTask(state.vault().upsert(
        std::make_shared<const LiveSessionItem>(id, Timestamp(),
                                                LiveSessionItem::Fields{.hostId = "web",
                                                                        .sessionId = session,
                                                                        .deviceName = "laptop",
                                                                        .title = id,
                                                                        .lastSeenAt = now.addSecs(-600),
                                                                        .detachedAt = now.addSecs(-300)})));
  }
  auto remembered = state.container->read(rememberedSessionsProvider);
  // Loading may finish later than the read, and the rail is mounted only after it, so the first
  // list already holds the previous sessions.
  ASSERT_TRUE(waitUntil([&] { return remembered->loaded(); }));
  SessionRail* rail = mount(false);
  EXPECT_EQ(lines(rail), QStringList({"# Previous sessions", "previous web", "previous shell", "# Kept sessions",
                                      "kept live-2", "kept live-3"}));
  auto* local = rail->findChild<RememberedSessionRow*>("remembered-rs-2");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->place(), "This device");
  EXPECT_EQ(rail->findChild<RememberedSessionRow*>("remembered-rs-1")->place(), "web");

  QTest::mouseClick(rail->findChild<QWidget*>("remembered-forget-rs-2"), Qt::LeftButton);
  // Forgetting removes the row itself, so the test looks it up again each time instead of keeping
  // the old pointer.
  ASSERT_TRUE(waitUntil([&] { return rail->findChild<RememberedSessionRow*>("remembered-rs-2") == nullptr; }));

  QTest::mouseClick(rail->findChild<QWidget*>("kept-resume-live-2"), Qt::LeftButton);
  // The call names the record's id, live-2, and not the session id stored in it.
  EXPECT_TRUE(waitUntil([&] { return state.manager.calls.contains("openLiveSession live-2"); }));

  // The expanded rail leaves the layout and is deleted before the collapsed one is mounted, so the
  // lookups below can only meet the new widgets.
  window.layout()->removeWidget(rail);
  delete rail;
  SessionRail* collapsed = mount(true);
  auto* tile = collapsed->findChild<KeptTile*>("rail-kept-tile");
  ASSERT_NE(tile, nullptr);
  // Three records less live-1, which is still listed as a previous session, leaves 2. Resuming
  // live-2 in the fake manager did not remove its record.
  EXPECT_EQ(tile->count(), 2);
  EXPECT_TRUE(tile->toolTip().contains("2 kept sessions"));
}

TEST_F(SessionRailTest, TheOpenMenuOffersWhatThisDeviceCanOpen) {
  for (const bool local : {true, false}) {
    state.manager.localSupported = local;
    // Makes the provider work out its value again, so that the rail mounted next sees the flag set
    // just above.
    state.container->invalidate(localTerminalSupportedProvider);
    SessionRail* rail = mount(false);
    QTest::mouseClick(rail->findChild<QWidget*>("rail-open-menu"), Qt::LeftButton);
    // The menu opens as a route of the window. Without a route the panel is null, and the
    // assertion below reports that instead of the test crashing.
    auto* panel = window.route() ? window.route()->findChild<VoMenuPanel*>("menu-panel") : nullptr;
    ASSERT_NE(panel, nullptr);
    // The editor's two items come last (a new session, a local folder): the item before them.
    QTest::keyClick(panel, Qt::Key_End);
    QTest::keyClick(panel, Qt::Key_Up);
    QTest::keyClick(panel, Qt::Key_Up);
    QTest::keyClick(panel, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The same keys reach a different item in each round: a new local terminal where that is
    // supported, and otherwise the connection item, which opens the palette.
    if (local) {
      EXPECT_TRUE(waitUntil([&] { return state.manager.calls.contains("openLocalTerminal new"); }));
    } else {
      EXPECT_TRUE(waitUntil([&] { return openPalette(&window) != nullptr; })) << "the only item: New connection…";
      // Closes the palette before the rail underneath it is taken away.
      window.route()->dismiss();
    }
    window.layout()->removeWidget(rail);
    delete rail;
  }
}

TEST_F(SessionRailTest, TheOpenMenusNewEditorSessionShowsTheEditorWithoutASession) {
  // Starts from the library, so that ending at the editor can only come from the menu.
  state.nav().openParc();
  SessionRail* rail = mount(false);
  QTest::mouseClick(rail->findChild<QWidget*>("rail-open-menu"), Qt::LeftButton);
  auto* panel = window.route() ? window.route()->findChild<VoMenuPanel*>("menu-panel") : nullptr;
  ASSERT_NE(panel, nullptr);
  QTest::keyClick(panel, Qt::Key_End);  // a local folder in the editor
  // One step up from the last item, the local folder, is the new editor session.
  QTest::keyClick(panel, Qt::Key_Up);
  QTest::keyClick(panel, Qt::Key_Return);
  // Equality with a default EditorTarget is stricter than checking the target's type: an editor
  // target that carries a session id would not match.
  EXPECT_TRUE(waitUntil([&] { return state.nav().current().target == WorkspaceTarget(EditorTarget{}); }));
}

}  // namespace
}  // namespace quorindal::test
