// The editor sidebar in a shown window (its tabs, the places to open, the servers by group, the
// favourites and its width) and the ways into the editor it offers: a vault host, whose
// terminal is reused or opened, and a folder of this computer.
#include "ui/screens/editor/editor_sidebar.h"

#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/local_file_browser.h"
#include "ui/app/editor_providers.h"
#include "ui/app/local_prefs.h"
#include "ui/app/providers.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_row_list.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/editor/editor_session_view.h"
#include "ui/screens/editor/editor_sources_model.h"
#include "ui/shell/shell_support.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_text_field.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The first test checks the grouping, filtering and subtitle functions on plain values, without a
// window. The others use a fixture that shares a container, a shown window, a temporary folder and
// a fake folder picker, and they find widgets by object name. The functions that open a host or a
// folder are coroutines: runTask hands back the session or null, and their side effects are read
// from the session list, the navigation, the toast and the recent folders. Stored values load
// asynchronously, so tests that change the width or the recents first wait until they are loaded.
QStringList titles(const QList<HostItemPtr>& hosts) {
  QStringList out;
  for (const HostItemPtr& h : hosts) out << h->label();
  return out;
}

TEST(EditorServerSections, AFilterKeepsLabelsAndAddressesUnderTheGroupsInDisplayOrder) {
  const auto group = [](const QString& id, const QString& label, std::optional<int> order) {
    return std::make_shared<const GroupItem>(id, Timestamp(), GroupItem::Fields{.label = label, .sortOrder = order});
  };
  // Zeta has sort order 0 and Alpha has none, so Zeta comes first although its name sorts later.
  // That shows an explicit order wins over the label.
  const QList<GroupItemPtr> groups{group("g2", "Zeta", 0), group("g1", "Alpha", std::nullopt)};
  // The hosts cover the cases: h3 names a group that doesn't exist and h4 has none, so both land
  // under "none"; h3 also matches "web" through its address alone, in capitals.
  const QList<HostItemPtr> hosts{
      host("h1", {.label = "Web-1", .address = "10.0.0.1", .groupId = QString("g2")}),
      host("h2", {.label = "mail", .address = "10.0.0.3", .groupId = QString("g1")}),
      host("h3", {.label = "old", .address = "old.WEB.example", .groupId = QString("deleted")}),
      host("h4", {.label = "DB", .address = "db.internal"}),
      host("h5", {.label = "api", .address = "10.0.0.9", .groupId = QString("g2")}),
  };
  const auto layout = [&](const QString& filter) {
    QStringList lines;
    for (const ServerSection& s : serverSections(hosts, groups, filter)) {
      lines << (s.group ? s.group->label() : QString("none")) + ": " + titles(s.hosts).join(",");
    }
    return lines;
  };
  // Inside a section the labels sort without regard to case: "api" before "Web-1", "DB" before
  // "old". The section without a group comes last.
  EXPECT_EQ(layout(""), (QStringList{"Zeta: api,Web-1", "Alpha: mail", "none: DB,old"}));
  // The filter is trimmed and ignores case. "web" keeps Web-1 by its label and old by its address
  // old.WEB.example; Alpha has no match left, so its section disappears instead of staying empty.
  EXPECT_EQ(layout(" web "), (QStringList{"Zeta: Web-1", "none: old"}));
  EXPECT_TRUE(layout("nothing").isEmpty());

  const EditorPin gone{"/srv", QString("deleted-host")};
  // hostOfPin finds no host for the deleted id, and the subtitle then shows "?" in place of the
  // label. A pin without a host id shows just its path, so the two cases stay distinct.
  EXPECT_EQ(pinSubtitle(gone, hostOfPin(gone, hosts)), "? · /srv");
  const EditorPin onWeb{"/srv", QString("h1")};
  EXPECT_EQ(pinSubtitle(onWeb, hostOfPin(onWeb, hosts)), "Web-1 · /srv");
  EXPECT_EQ(pinSubtitle(EditorPin{"/etc", std::nullopt}, nullptr), "/etc");
}

// Answers the folder picker with what the test put in.
class FolderDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget*, QStringList) override { co_return std::nullopt; }
  QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget*, QString, QString) override { co_return std::nullopt; }
  // The suggestion is kept so that a test can check which folder the picker would start from. An
  // answer that was never set stands for a cancelled dialog.
  QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, std::optional<QString> suggested) override {
    offered = suggested;
    ++asked;
    std::optional<QString> given = answer;
    co_return given;
  }
  std::optional<QString> answer;
  std::optional<QString> offered;
  int asked = 0;
};

class EditorSidebarTest : public testing::Test {
 protected:
  // Terminals of hosts get their files from the local disk, so opening a host in the editor works
  // without a connection, and a remote root is a folder of the machine running the test.
  void SetUp() override {
    state_.container->read(engineProvider)->sftpFactory = [](TerminalSession&) {
      return filesOver(std::make_shared<LocalFileBrowser>());
    };
  }
  template <class W = QWidget>
  W* find(const QString& name) const {
    return window_.findChild<W*>(name);
  }
  // A missing widget and a hidden one both give false, so a negative check holds whether the
  // sidebar removes a part or hides it.
  bool shows(const QString& name) const {
    QWidget* w = find(name);
    return w && w->isVisible();
  }
  // The marker text keeps a missing row apart from a row with an empty title and shows up readably
  // in a failed comparison.
  QString title(const QString& name) const {
    auto* row = find<EditorSourceRow>(name);
    return row ? row->spec().title : QString("<none>");
  }
  // There are three outcomes: the session's id, an empty optional when the editor is shown without
  // a session, and the marker text when the navigation is somewhere else.
  std::optional<QString> editorShown() {
    const auto* editor = std::get_if<EditorTarget>(&state_.nav().current().target);
    return editor ? editor->id : std::optional<QString>(QString("<not the editor>"));
  }
  EditorSessions& sessions() { return *state_.container->read(editorSessionsProvider); }
  QString machine() { return *state_.container->read(localMachineNameProvider); }

  // dialogs_ is declared before state_ because state_'s initialiser reads it, and state_ before
  // window_ for the same reason. Reordering these members would use one before it is built.
  std::shared_ptr<FolderDialogs> dialogs_ = std::make_shared<FolderDialogs>();
  ShellState state_{
      nullptr,
      {ProviderContainer::overrideWithValue(fileDialogsProvider, std::static_pointer_cast<FileDialogs>(dialogs_))}};
  ShellWindow window_{*state_.container, {1000, 700}};
  QTemporaryDir dir_;
};

TEST_F(EditorSidebarTest, WithoutASessionTheSourcesListThisComputerItsRecentFoldersAndTheHosts) {
  state_.addHost("h2", {.label = "web", .address = "10.0.0.2"});
  state_.addHost("h1", {.label = "Api", .address = "10.0.0.1"});
  runTask(state_.container->read(editorLocalRecentsProvider)->add("/"));
  auto* view = window_.put(new EditorSessionView(std::nullopt, &window_));
  EXPECT_TRUE(shows("editor-no-folder"));
  EXPECT_TRUE(shows("editor-sidebar-handle"));
  EXPECT_EQ(title("editor-source-local"), machine() + ": open a folder…");
  EXPECT_EQ(title("editor-recent-/"), "/");
  QStringList hostRows;
  auto* sources = qobject_cast<EditorRowList*>(find<QScrollArea>("editor-sources")->widget());
  ASSERT_NE(sources, nullptr);
  for (EditorSourceRow* row : sources->rows()) {
    // The prefix leaves out the rows for this computer and the recent folders. The hosts were
    // added as web, Api and are expected as Api, web, so the list is sorted and doesn't follow
    // insertion.
    if (row->objectName().startsWith("editor-source-host-")) hostRows << row->spec().title;
  }
  EXPECT_EQ(hostRows, (QStringList{"Api", "web"}));

  // Narrow, the sidebar alone fills the view.
  window_.resize(600, 700);
  QCoreApplication::processEvents();
  EXPECT_FALSE(shows("editor-no-folder"));
  EXPECT_FALSE(shows("editor-sidebar-handle"));
  EXPECT_TRUE(shows("editor-sources"));
  EXPECT_EQ(view->screen(), nullptr);
}

TEST_F(EditorSidebarTest, TheServersTabFiltersByGroupAndForgetsItsFilterWhenLeft) {
  state_.addHost("h1", {.label = "Web-1", .address = "10.0.0.1"});
  state_.addHost("h2", {.label = "db", .address = "web.internal"});
  state_.addHost("h3", {.label = "mail", .address = "10.0.0.3"});
  window_.put(new EditorSessionView(std::nullopt, &window_));
  EXPECT_TRUE(shows("editor-new-file"));
  find<VoInteractive>("editor-sidebar-servers")->activate();
  QCoreApplication::processEvents();
  EXPECT_FALSE(shows("editor-new-file")) << "the Explorer's actions belong to the Explorer";
  ASSERT_TRUE(shows("editor-servers-filter"));
  EXPECT_TRUE(shows("editor-servers-local"));
  EXPECT_EQ(title("editor-servers-group-"), "None");
  // The keys go to the line edit inside the text field. "WEB" keeps h1 by its label Web-1 and h2
  // by its address web.internal; h3 matches in neither, and the row for this computer goes away
  // while a filter is set.
  QTest::keyClicks(find<VoTextField>("editor-servers-filter")->findChild<QLineEdit*>(), "WEB");
  QCoreApplication::processEvents();
  EXPECT_FALSE(shows("editor-servers-local"));
  EXPECT_TRUE(shows("editor-server-h1"));
  EXPECT_TRUE(shows("editor-server-h2"));
  EXPECT_FALSE(shows("editor-server-h3"));

  showEditorExplorer(*state_.container);
  // processEvents does not carry out deleteLater by itself, so deferred deletions are flushed
  // here. Otherwise the old servers panel could still be found by name, and the later check would
  // read it instead of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shows("editor-new-file"));
  state_.container->read(editorSidebarTabProvider)->set(EditorSidebarTab::servers);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shows("editor-server-h3")) << "a new servers panel starts without a filter";
}

TEST_F(EditorSidebarTest, DraggingTheHandleStopsAtTheBoundsAndStoresTheWidthOnRelease) {
  window_.put(new EditorSessionView(std::nullopt, &window_));
  auto* sidebar = find("editor-sidebar");
  auto* handle = find("editor-sidebar-handle");
  // The drag waits for the stored width to load, since a value arriving later could replace the
  // one being dragged.
  ASSERT_TRUE(waitUntil([&] { return state_.container->read(editorSidebarWidthProvider)->loaded(); }));
  // The widget is 6 pixels wider than the width that gets stored: it measures 264 + 6 here, and
  // after the drag 486 while "480" is stored.
  EXPECT_EQ(sidebar->width(), 264 + 6);
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 100));
  // The event is built by hand so that it carries the held left button. Moving by 400 asks for 264
  // + 400 = 664, which is cut to the upper bound of 480.
  QMouseEvent move(QEvent::MouseMove, QPointF(3 + 400, 100), handle->mapToGlobal(QPointF(3 + 400, 100)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QCoreApplication::processEvents();
  EXPECT_EQ(sidebar->width(), 480 + 6);
  EXPECT_FALSE(state_.prefs.values.contains(LocalPrefs::keyOf("editorSidebarWidth"))) << "stored only on release";
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(403, 100));
  ASSERT_TRUE(waitUntil([&] { return state_.prefs.values.contains(LocalPrefs::keyOf("editorSidebarWidth")); }));
  EXPECT_EQ(state_.prefs.values.value(LocalPrefs::keyOf("editorSidebarWidth")).toString(), "480");
}

TEST_F(EditorSidebarTest, FavouritesShowMutedForAHostThatWentAndADragPutsAPinWhereItIsDropped) {
  window_.put(new EditorSessionView(std::nullopt, &window_));
  EXPECT_FALSE(shows("editor-favorites")) << "no room without a favourite";
  state_.addHost("h1", {.label = "web", .address = "10.0.0.1"});
  EditorFavorites& favorites = *state_.container->read(editorFavoritesProvider);
  // A new pin goes to the front, so these three calls give the order gone, h1, local. The first
  // one pinned ends up last, and that is the row dragged below.
  runTask(favorites.pin(std::nullopt, "/srv"));
  runTask(favorites.pin(QString("h1"), "/var/www"));
  runTask(favorites.pin(QString("gone"), "/etc"));
  QCoreApplication::processEvents();
  ASSERT_TRUE(shows("editor-favorites"));
  auto* gone = find<EditorSourceRow>("editor-pin-gone:/etc");
  ASSERT_NE(gone, nullptr);
  // A pin whose host no longer exists keeps its row and is muted rather than removed.
  EXPECT_TRUE(gone->spec().muted);
  EXPECT_EQ(gone->spec().subtitle, "? · /etc");
  EXPECT_EQ(find<EditorSourceRow>("editor-pin-h1:/var/www")->spec().subtitle, "web · /var/www");

  // The last pin dragged to the top.
  auto* last = find<EditorSourceRow>("editor-pin-local:/srv");
  auto* first = find<EditorSourceRow>("editor-pin-gone:/etc");
  const QPoint from = last->rect().center();
  QTest::mousePress(last, Qt::LeftButton, {}, from);
  // The pressed row receives the whole drag, so the target is converted through global coordinates
  // into that row's own; its y is negative, as the target lies above. Two pixels below the top
  // edge of the first row means a drop before it.
  const QPoint to = last->mapFromGlobal(first->mapToGlobal(QPoint(first->width() / 2, 2)));
  QMouseEvent move(QEvent::MouseMove, QPointF(to), last->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(last, &move);
  QTest::mouseRelease(last, Qt::LeftButton, {}, to);
  QCoreApplication::processEvents();
  QStringList keys;
  for (const EditorPin& pin : favorites.value()) keys << pin.key();
  // Only the dragged pin changes its place: gone, h1, local becomes local, gone, h1.
  EXPECT_EQ(keys, (QStringList{"local:/srv", "gone:/etc", "h1:/var/www"}));

  // A host that went opens nothing.
  gone->activate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(sessions().value().isEmpty());
}

TEST_F(EditorSidebarTest, AHostOpensOnItsLiveTerminalOrANewOneButNeverOnOneThatFailedForGood) {
  const HostItemPtr web = state_.addHost("h1", {.label = "web", .address = "10.0.0.1"});
  window_.put(new EditorSessionView(std::nullopt, &window_));
  // Two terminals that must not be picked: one of the right host whose link has failed, and a
  // local one that belongs to no host. Taking either would leave the list of calls below empty.
  auto failed = std::make_shared<FakeTerminalSession>("dead", QString("h1"), "web");
  failed->setState(LinkState::failed);
  state_.manager.add(failed);
  state_.manager.add(std::make_shared<FakeLocalTerminal>("l1", true));

  const EditorSessionPtr opened = runTask(openHostInEditor(&window_, *state_.container, web));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(state_.manager.calls, QStringList{"openHost h1"});
  EXPECT_NE(opened->terminal()->id(), "dead");
  EXPECT_EQ(window_.toast(), "A terminal session was opened on host h1 to carry the editor.");
  EXPECT_EQ(editorShown(), opened->id());
  // With no folder given, a new session starts in the home directory, which here is the one of
  // this machine because of the fixture's file factory.
  EXPECT_EQ(opened->root().value(), QDir::homePath());

  // Again without a folder: the same editor session, its root kept, no new terminal.
  opened->setRoot(dir_.path());
  const EditorSessionPtr again = runTask(openHostInEditor(&window_, *state_.container, web));
  // The pointers are compared, so this must be the same session object and not an equal new one.
  // The single recorded call shows that its terminal was reused too.
  EXPECT_EQ(again, opened);
  EXPECT_EQ(again->root().value(), dir_.path());
  EXPECT_EQ(state_.manager.calls.size(), 1);
  // With a folder it becomes the root.
  runTask(openHostInEditor(&window_, *state_.container, web, QString("/tmp")));
  EXPECT_EQ(opened->root().value(), "/tmp");
  EXPECT_EQ(sessions().value().size(), 1);
}

TEST_F(EditorSidebarTest, ALocalFolderOpensOnceWhateverItsSpellingAndOneThatWentIsDropped) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("proj"));
  const QString proj = dir_.filePath("proj");
  EditorLocalRecents& recents = *state_.container->read(editorLocalRecentsProvider);
  // The recents must be loaded before anything is added, or the stored list could arrive
  // afterwards and replace the entry.
  ASSERT_TRUE(waitUntil([&] { return recents.loaded(); }));

  // The picker, from the most recent folder; cancelled, nothing opens.
  state_.nav().openEditor();
  auto* view = window_.put(new EditorSessionView(std::nullopt, &window_));
  runTask(recents.add(dir_.path()));
  // The fake picker has no answer yet, so this is the cancelled case: the result is null, though
  // the most recent folder was still suggested.
  EXPECT_EQ(runTask(openLocalFolderInEditor(&window_, *state_.container)), nullptr);
  EXPECT_EQ(dialogs_->offered, dir_.path());
  // The trailing slash makes a second spelling of the same folder. The root and the recent entry
  // come out without it, and opening the plain path later finds the session already there.
  dialogs_->answer = proj + "/";
  const EditorSessionPtr picked = runTask(openLocalFolderInEditor(&window_, *state_.container));
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->root().value(), proj);
  EXPECT_EQ(picked->localMachine(), machine());
  EXPECT_EQ(recents.value().first(), proj);
  EXPECT_EQ(editorShown(), picked->id());
  QCoreApplication::processEvents();
  ASSERT_NE(view->screen(), nullptr) << "the view the shell keeps shows the session opened";
  EXPECT_EQ(view->screen()->objectName(), "editor-session-" + picked->id());
  EXPECT_EQ(runTask(openLocalFolderInEditor(&window_, *state_.container, proj)), picked);

  const QString gone = dir_.filePath("gone");
  // This folder is put into the recents but never created. Opening it gives null and a message,
  // takes the entry out of the list and leaves the one existing session alone.
  runTask(recents.add(gone));
  EXPECT_EQ(runTask(openLocalFolderInEditor(&window_, *state_.container, gone)), nullptr);
  EXPECT_EQ(window_.toast(), "This folder no longer exists: " + gone);
  EXPECT_FALSE(recents.value().contains(gone));
  EXPECT_EQ(sessions().value().size(), 1);
}

// A terminal whose link comes up later, noting what was typed into it.
class TypedIntoSession final : public FakeSessionOf<TerminalSession> {
 public:
  // The link starts as connecting, so text offered right after construction has to wait for a
  // later state change.
  TypedIntoSession() : FakeSessionOf(QStringLiteral("slow"), QString("h1"), QStringLiteral("web")) {
    setState(LinkState::connecting);
  }
  void sendText(const QString& text) override { typed << text; }
  QStringList typed;
};

TEST_F(EditorSidebarTest, ADebugCommandIsTypedOnceTheTerminalIsConnected) {
  auto terminal = std::make_shared<TypedIntoSession>();
  const EditorSessionPtr session =
      sessions().open(dir_.path(), true, terminal, filesOver(std::make_shared<LocalFileBrowser>()));
  auto* view = window_.put(new EditorSessionView(session->id(), &window_));
  ASSERT_NE(view->screen(), nullptr);
  view->screen()->typeInto(terminal, "python3 -m pdb 'main.py'");
  EXPECT_TRUE(terminal->typed.isEmpty()) << "a terminal that is not connected drops what is typed";
  terminal->setState(LinkState::connected);
  // The command may be typed once per request, not once per announcement. If the waiting handler
  // stayed attached after the first one, typed would hold two entries here.
  terminal->setState(LinkState::connected);  // announced twice
  // The newline is added by typeInto, so the command also runs. The shell moves to this terminal,
  // where its output can be seen.
  EXPECT_EQ(terminal->typed, QStringList{"python3 -m pdb 'main.py'\n"});
  EXPECT_EQ(state_.shown(), "slow");
}

}  // namespace
}  // namespace quorindal::test
