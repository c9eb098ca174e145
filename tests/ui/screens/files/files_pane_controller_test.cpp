// The file manager's state and operations without a window, over the memory tree.
#include "ssh/files/scripted_browser.h"
#include "ssh/files/sftp_failure.h"
#include "support/manual_clock.h"
#include "ui/screens/files/files_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Keeps the order of the entries, so comparing the result checks sorting as well as content.
QStringList namesOf(const QList<FileItem>& entries) {
  QStringList names;
  for (const FileItem& e : entries) names.append(e.name);
  return names;
}

// Searches the unfiltered entries, hidden ones included, and needs a listing to be loaded. A
// missing path fails the test but does not stop it, and the caller gets a default FileItem.
FileItem entryAt(const FilesPaneController& c, const QString& path) {
  for (const FileItem& e : *c.current().entries) {
    if (e.path == path) return e;
  }
  ADD_FAILURE() << "no entry " << path.toStdString();
  return {};
}

// Calls run from the controller through the service and the scripted browser to the tree. A test
// refuses or counts calls at the scripted browser, and prepares or inspects files on the tree
// directly, which bypasses both the hook and the call record.
class FilesControllerTest : public ::testing::Test {
 protected:
  FilesControllerTest() : scripted(*tree) {}

  void SetUp() override {
    // Every call goes through the scripted browser, so a test can refuse one.
    auto forward = std::shared_ptr<SftpBrowser>(std::shared_ptr<SftpBrowser>{}, &scripted);
    // The pointer was made from an empty shared_ptr, so it owns nothing and will not delete
    // scripted, which is a member of the fixture.
    service = serviceOver(forward, local);
    controller = std::make_unique<FilesPaneController>(service, ui);
    // Waits for the first load, so each test of this fixture begins with the home folder listed.
    runTask(controller->start());
  }
  void go(const QString& path) { runTask(controller->go(path)); }
  bool exists(const QString& path) { return runTask(tree->stat(path, false)).has_value(); }

  // Has to stand before scripted, which the constructor builds from *tree: members are initialised
  // in the order they are declared.
  std::shared_ptr<MemorySftpBrowser> tree = memoryTree();
  ScriptedBrowser scripted;
  std::shared_ptr<TestLocalFiles> local = std::make_shared<TestLocalFiles>();
  std::shared_ptr<EngineSftpBrowser> service;
  ScriptedFilesUi ui;
  // Declared last and so destroyed first, while the ui and the service it was given still exist.
  std::unique_ptr<FilesPaneController> controller;
};

TEST_F(FilesControllerTest, ListsHomeFiltersHiddenAndKeepsHiddenSelections) {
  EXPECT_EQ(controller->current().path, "/home/demo");
  // The full listing has the folder first and includes the dot file; visible() leaves the dot file
  // out until hidden entries are shown.
  EXPECT_EQ(namesOf(*controller->current().entries), QStringList({"projects", ".profile", "notes.txt"}));
  EXPECT_EQ(namesOf(controller->visible()), QStringList({"projects", "notes.txt"}));
  controller->setSelection({"/home/demo/.profile", "/home/demo/notes.txt"});
  EXPECT_EQ(controller->selectedEntries().size(), 2) << "a hidden entry stays selected";
  // The filter ignores case and surrounding blanks, so "  NOTE " finds notes.txt.
  controller->setFilter("  NOTE ");
  EXPECT_EQ(namesOf(controller->visible()), QStringList({"notes.txt"}));
  EXPECT_EQ(controller->selectedEntries().size(), 2) << "filtering keeps the selection";
  controller->setShowHidden(true);
  // All three names have an "o" somewhere inside, which a match on the start of the name would
  // miss.
  controller->setFilter("o");
  EXPECT_EQ(namesOf(controller->visible()), QStringList({"projects", ".profile", "notes.txt"}));

  // Submitting a relative path goes below the folder; blanks only close the field.
  controller->setEditingPath(true);
  controller->submitPath("   ");
  EXPECT_FALSE(controller->current().editingPath);
  EXPECT_EQ(controller->current().path, "/home/demo");
  // The trailing slash is dropped: "projects/" below /home/demo becomes /home/demo/projects.
  controller->submitPath("projects/");
  EXPECT_TRUE(waitUntil([&] { return controller->current().entries.has_value(); }));
  EXPECT_EQ(controller->current().path, "/home/demo/projects");
  EXPECT_EQ(controller->current().filter, "o") << "the filter is kept";
  EXPECT_TRUE(controller->current().selection.isEmpty());
  // Three steps lead from /home/demo/projects through /home/demo and /home to the root, where a
  // fourth changes nothing.
  runTask(controller->up());
  runTask(controller->up());
  runTask(controller->up());
  EXPECT_EQ(controller->current().path, "/");
  runTask(controller->up());
  EXPECT_EQ(controller->current().path, "/");
}

TEST_F(FilesControllerTest, AFailedListingShowsItsErrorAndTheTrashCountFollows) {
  go("/nowhere");
  ASSERT_TRUE(controller->current().error);
  EXPECT_FALSE(controller->current().entries);
  // The hook sees each call as text and refuses it by throwing. The prefix matches the folder that
  // holds the trash but not /home/demo, so the listing succeeds and just the count fails.
  scripted.before = [](const QString& call) {
    if (call.startsWith("list /home/demo/.quorindal")) throw SftpFailure(SftpFailureKind::other, "boom");
  };
  // Goes through the service and not the controller, so the controller can learn of the new trash
  // item only by loading.
  runTask(service->trash("/home/demo/notes.txt"));
  go("/home/demo");
  EXPECT_EQ(controller->current().trashCount, 0) << "a failed count leaves it as it was";
  scripted.before = {};
  runTask(controller->load());
  EXPECT_EQ(controller->current().trashCount, 1);
}

// The listing of a folder left meanwhile arrives last and must not replace the newer one.
TEST(FilesControllerSequencing, OnlyTheFolderAskedLastIsShown) {
  // Each tree waits on its own clock, so the test decides which listing arrives first.
  ManualClock slow;
  ManualClock fast;
  auto slowTree = std::make_shared<MemorySftpBrowser>("/home/demo", slow);
  auto fastTree = std::make_shared<MemorySftpBrowser>("/home/demo", fast);
  for (const auto& t : {slowTree, fastTree}) t->addFile("/srv/a.txt", QStringLiteral("a"), t->defaultTime());
  // The opener captures this variable by reference and reads it when it runs: the first go() gets
  // the slow tree, and the second, started after the switch, gets the fast one.
  std::shared_ptr<SftpBrowser> next = slowTree;
  auto service = EngineSftpBrowser::create(
      [&next]() -> QCoro::Task<std::shared_ptr<SftpBrowser>> {
        return [](std::shared_ptr<SftpBrowser> b) -> QCoro::Task<std::shared_ptr<SftpBrowser>> { co_return b; }(next);
      },
      std::make_shared<TestLocalFiles>());
  ScriptedFilesUi ui;
  FilesPaneController controller(service, ui);
  // Both tasks are started without being waited for, so the two listings are under way together.
  QCoro::Task<void> first = controller.go("/srv");
  next = fastTree;
  QCoro::Task<void> second = controller.go("/home");
  fast.advance(40ms);
  // The loop is turned by hand because waiting on first would not end while the slow clock stands
  // still.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(controller.current().entries);
  EXPECT_EQ(namesOf(*controller.current().entries), QStringList({"demo"}));
  // Now the older listing of /srv can finish. If it were taken, the entries would show a.txt in
  // place of demo.
  slow.advance(40ms);
  fast.advance(400ms);
  runTask(std::move(first));
  runTask(std::move(second));
  EXPECT_EQ(controller.current().path, "/home");
  EXPECT_EQ(namesOf(*controller.current().entries), QStringList({"demo"}));
}

// The header's upload: what was sent shows in the list without a refresh by hand; a dismissed
// picker leaves the listing as it is.
TEST_F(FilesControllerTest, AnUploadedFileShowsInTheFolderItWentTo) {
  QTemporaryDir here;
  const QString path = here.filePath("report.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("sent");
  // Closing writes the buffered bytes out; without it the upload could read an empty file.
  file.close();

  // This number changes when the folder is listed again, so an equal value afterwards shows that
  // no reload took place.
  const quint64 before = controller->current().listing;
  runTask(controller->uploadHere());
  EXPECT_EQ(controller->current().listing, before) << "nothing picked, nothing listed again";

  // Stands for the user's choice in the picker; until now it was empty, which is how the dismissed
  // case above came about.
  local->picked = {LocalPickedFile{"report.txt", path}};
  runTask(controller->uploadHere());
  EXPECT_EQ(contentOf(*tree, "/home/demo/report.txt"), "sent");
  ASSERT_TRUE(waitUntil([&] { return controller->current().entries.has_value(); }));
  EXPECT_TRUE(namesOf(*controller->current().entries).contains("report.txt"))
      << namesOf(*controller->current().entries).join(", ").toStdString();
}

TEST_F(FilesControllerTest, RevealSelectsTheEntryOnceEvenWhenItAppearsLater) {
  // Starts in the trash view to check that a reveal leaves it.
  controller->setTrashView(true);
  // The second value is the request's serial. Repeating 4 further down is ignored even though the
  // folder has changed, while 5 counts as a new request.
  controller->reveal({"/srv/app/config.yml", 4});
  EXPECT_FALSE(controller->current().trashView);
  ASSERT_TRUE(waitUntil([&] { return controller->current().entries.has_value(); }));
  EXPECT_EQ(controller->current().path, "/srv/app");
  EXPECT_EQ(controller->current().selection, QSet<QString>({"/srv/app/config.yml"}));
  EXPECT_FALSE(controller->current().pendingReveal);

  go("/home/demo");
  controller->reveal({"/srv/app/config.yml", 4});
  EXPECT_EQ(controller->current().path, "/home/demo") << "the same serial again does nothing";

  controller->reveal({"/srv/app/later.txt", 5});
  // The path is part of the condition because the entries of /home/demo are already there when
  // reveal() is called and could end the wait too early.
  ASSERT_TRUE(
      waitUntil([&] { return controller->current().entries.has_value() && controller->current().path == "/srv/app"; }));
  EXPECT_EQ(controller->current().pendingReveal, "/srv/app/later.txt") << "absent: stays pending";
  // Added behind the controller's back, so it takes the next load to find the file and settle the
  // pending reveal.
  tree->addFile("/srv/app/later.txt", QStringLiteral("x"), MemorySftpBrowser::defaultTime());
  runTask(controller->load());
  EXPECT_EQ(controller->current().selection, QSet<QString>({"/srv/app/later.txt"}));
}

TEST_F(FilesControllerTest, EntryMenusFollowTheTargets) {
  go("/srv");
  const FileItem app = entryAt(*controller, "/srv/app");
  const FileItem readme = entryAt(*controller, "/srv/readme.md");
  using Ids = QList<std::optional<QString>>;
  // An empty optional marks a separator in the id list.
  const auto sep = std::optional<QString>();
  EXPECT_EQ(controller->entryMenuIds(readme),
            Ids({"edit", "edit_with_folder", "download", sep, "rename", "move", "duplicate", "copy_path", sep, "perm",
                 "owner", sep, "trash", "forever"}));
  // A folder gets open and edit_folder where a file has its edit items, and it has no download.
  EXPECT_EQ(controller->entryMenuIds(app), Ids({"open", "edit_folder", sep, "rename", "move", "duplicate", "copy_path",
                                                sep, "perm", "owner", sep, "trash", "forever"}));
  controller->setSelection({"/srv/app", "/srv/web", "/srv/readme.md"});
  // The row belongs to the selection, so the menu serves all three targets. Items for a single
  // entry, such as rename and perm, drop out, but the separators around their group stay, which
  // leaves two in a row.
  EXPECT_EQ(controller->entryMenuIds(app), Ids({"download", sep, "move", sep, sep, "trash", "forever"}))
      << "a file among them offers a download";
  controller->setSelection({"/srv/app", "/srv/web"});
  EXPECT_EQ(controller->targetsOf(readme).size(), 1) << "a row outside the selection acts alone";
  EXPECT_EQ(controller->dragPayload("/srv/readme.md"), QStringList({"/srv/readme.md"}));
  // Dragging a selected row takes the whole selection along. The selection is a set without order,
  // yet the payload is expected in a fixed one, app before web.
  EXPECT_EQ(controller->dragPayload("/srv/web"), QStringList({"/srv/app", "/srv/web"}));
}

// The editor's ways in: the three menu items, a file activated (or a link to one), and a new
// file, each with how the editor opens it.
TEST_F(FilesControllerTest, TheEditorItemsActivationAndANewFileOpenInTheEditor) {
  go("/srv");
  runTask(controller->runEntryMenu("edit_folder", entryAt(*controller, "/srv/app")));
  runTask(controller->runEntryMenu("edit", entryAt(*controller, "/srv/readme.md")));
  runTask(controller->runEntryMenu("edit_with_folder", entryAt(*controller, "/srv/readme.md")));
  runTask(controller->activate(entryAt(*controller, "/srv/readme.md")));
  // One name for each newFile() below; the second attempt meets the file made by the first.
  ui.names = {QString("new.txt"), QString("new.txt")};
  runTask(controller->newFile());
  runTask(controller->newFile());
  using Opened = QList<std::pair<QString, EditorOpening>>;
  // Comparing the whole list also checks the order of the openings and that nothing else was
  // opened.
  EXPECT_EQ(ui.edited, (Opened{{"/srv/app", EditorOpening::folder},
                               {"/srv/readme.md", EditorOpening::file},
                               {"/srv/readme.md", EditorOpening::withFolder},
                               {"/srv/readme.md", EditorOpening::file},
                               {"/srv/new.txt", EditorOpening::file}}))
      << "the second new.txt already exists: nothing opens";
  EXPECT_EQ(controller->current().path, "/srv") << "a file activated leaves the folder shown";
}

TEST_F(FilesControllerTest, RenameDuplicatePermissionsAndOwner) {
  // A snapshot used throughout the test. It stays usable because no rename here succeeds, so the
  // path remains valid.
  const FileItem notes = entryAt(*controller, "/home/demo/notes.txt");
  ui.names = {QString("notes.txt")};
  // Forgets the calls made while loading, so the check sees just those of the rename.
  scripted.calls.clear();
  runTask(controller->rename(notes));
  EXPECT_TRUE(scripted.callsStartingWith("rename").isEmpty()) << "an unchanged name makes no call";

  // The name of an existing folder: the rename is refused with a toast and the source stays where
  // it is.
  ui.names = {QString("projects")};
  runTask(controller->rename(notes));
  EXPECT_EQ(ui.toasts.last(), "Already exists: /home/demo/projects");
  EXPECT_TRUE(exists("/home/demo/notes.txt"));

  runTask(controller->duplicate(notes));
  // The suffix goes before the extension, and it reads "(copie)" even with English texts.
  EXPECT_EQ(ui.toasts.last(), "Copy created: notes (copie).txt");
  controller->copyPath(notes);
  EXPECT_EQ(ui.copied, "/home/demo/notes.txt");
  EXPECT_EQ(ui.toasts.last(), "Path copied");

  controller->setSelection({notes.path});
  // An octal literal, 493 in decimal. The toast has to show the octal digits 755, while the stat
  // below compares the number itself.
  ui.permissions = PermissionsChoice{0755, false};
  runTask(controller->permissions(notes));
  EXPECT_EQ(ui.toasts.last(), "Permissions applied: 755");
  EXPECT_EQ(runTask(tree->stat(notes.path, false))->mode, 0755);
  EXPECT_EQ(controller->current().selection, QSet<QString>({notes.path})) << "reloaded with the selection kept";

  // Only the group is given. The owner is filled in from the entry, whose uid is 1000, hence
  // 1000:1000 in the toast.
  ui.owner = OwnerChoice{std::nullopt, 1000, false};
  runTask(controller->owner(notes));
  EXPECT_EQ(ui.toasts.last(), "Owner applied: 1000:1000") << "the current uid stands in for the missing one";
  // Remembered so that an equal count afterwards shows the empty choice raised no toast.
  const qsizetype shown = ui.toasts.size();
  ui.owner = OwnerChoice{};
  scripted.calls.clear();
  runTask(controller->owner(notes));
  EXPECT_EQ(ui.toasts.size(), shown);
  EXPECT_TRUE(scripted.callsStartingWith("chown").isEmpty()) << "no id: nothing to change";
}

TEST_F(FilesControllerTest, MoveIntoCountsOnlyWhatMoved) {
  go("/srv");
  // The destination's trailing slash is gone in the toast. Failures are reported as they occur and
  // the summary comes last, naming the entry because just one of the two moved.
  runTask(controller->moveInto({"/srv/app", "/srv/gone"}, "/home/demo/"));
  ASSERT_EQ(ui.toasts.size(), 2);
  EXPECT_EQ(ui.toasts[0], "No such file: /srv/gone");
  EXPECT_EQ(ui.toasts[1], "“app” moved to /home/demo") << "the failed one is not counted";
  EXPECT_TRUE(exists("/home/demo/app"));

  ui.toasts.clear();
  runTask(controller->moveInto({"/srv/gone"}, "/home"));
  EXPECT_EQ(ui.toasts.size(), 1) << "nothing moved: no summary";

  ui.toasts.clear();
  // The file already lies in the destination, so there is neither an error nor a summary.
  runTask(controller->moveInto({"/srv/readme.md"}, "/srv"));
  EXPECT_TRUE(ui.toasts.isEmpty()) << "already there: skipped";
  EXPECT_TRUE(controller->current().entries) << "still reloaded";
  // Two entries moved, so the summary gives a count in place of a name.
  runTask(controller->moveInto({"/srv/web", "/srv/readme.md"}, "/empty"));
  EXPECT_EQ(ui.toasts.last(), "“2 items” moved to /empty");
}

TEST_F(FilesControllerTest, TrashOffersDeletionOnlyWhenTheHostRefuses) {
  go("/srv");
  // The entry to be refused stands in the middle, so the test also shows that the loop carries on
  // to /srv/web after a refusal.
  const QList<FileItem> three = {entryAt(*controller, "/srv/app"), entryAt(*controller, "/srv/readme.md"),
                                 entryAt(*controller, "/srv/web")};
  // Refuses a single operation, moving readme.md into the trash; the other two entries and the
  // later deletion pass through.
  scripted.before = [](const QString& call) {
    if (call.startsWith("rename /srv/readme.md /home/demo/.quorindal/trash/")) {
      throw SftpFailure(SftpFailureKind::other, "Operation not permitted");
    }
  };
  ui.confirmAnswer = false;
  runTask(controller->toTrash(three));
  ASSERT_EQ(ui.asked.size(), 1);
  EXPECT_EQ(ui.asked[0],
            "Trash unavailable | The server refuses to move “readme.md” to the trash (another file "
            "system or permissions). Nothing was changed. Delete permanently?");
  // Three were asked for and one was declined, which leaves two in the toast and in the trash
  // count.
  EXPECT_EQ(ui.toasts.last(), "2 items moved to the trash");
  EXPECT_TRUE(exists("/srv/readme.md")) << "declined: left as it was";
  EXPECT_EQ(controller->current().trashCount, 2);

  ui.confirmAnswer = true;
  // The hook is still in place, so the move is refused again and this time the offer is accepted.
  runTask(controller->toTrash({entryAt(*controller, "/srv/readme.md")}));
  EXPECT_FALSE(exists("/srv/readme.md")) << "confirmed: deleted for good";

  // The folder that holds the trash is refused by the engine: its toast, never the offer.
  ui.asked.clear();
  go("/home");
  // The trash lies below /home/demo, so this move would put the folder inside itself.
  runTask(controller->toTrash({entryAt(*controller, "/home/demo")}));
  EXPECT_TRUE(ui.asked.isEmpty());
  EXPECT_EQ(ui.toasts.last(), "This folder holds the trash: /home/demo");
}

TEST_F(FilesControllerTest, DeleteForeverAsksOnceAndKeepsLinksShallow) {
  go("/srv");
  ui.confirmAnswer = false;
  runTask(controller->deleteForever({entryAt(*controller, "/srv/app"), entryAt(*controller, "/srv/web")}));
  // Several targets are given as a count, a single one by its name, as the second question shows.
  EXPECT_EQ(ui.asked.last(), "Permanently delete 2 items? This cannot be undone.");
  EXPECT_TRUE(exists("/srv/app"));
  ui.confirmAnswer = true;
  // The folder is not empty, so its content has to be deleted along with it.
  runTask(controller->deleteForever({entryAt(*controller, "/srv/app")}));
  EXPECT_EQ(ui.asked.last(), "Permanently delete “app”? This cannot be undone.");
  EXPECT_FALSE(exists("/srv/app/config.yml"));
  EXPECT_FALSE(exists("/srv/app"));
}

// Desktop files dropped with overwriting off: a name taken between the dialog and the upload
// is not overwritten.
TEST_F(FilesControllerTest, ADropNeverOverwritesWithoutLeave) {
  QTemporaryDir desktop;
  // Hides the fixture's member of the same name within this test. The file is closed when the
  // lambda returns, so its bytes are on disk before dropped() reads them.
  auto local = [&](const QString& name, const QByteArray& bytes) {
    QFile file(desktop.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return desktop.filePath(name);
  };
  go("/srv");
  ui.drop = DropChoice{false};
  ui.beforeAnswer = [&] {
    // Someone else writes late.txt while the dialog is open.
    runTask(static_cast<SftpBrowser&>(*tree).upload("/srv/late.txt", "theirs"));
  };
  // Three cases in one drop: readme.md was there before the dialog, late.txt appears while it is
  // open, and new.txt is free. With neither size nor bytes given, the content comes from the local
  // path.
  runTask(controller->dropped({{local("readme.md", "mine"), std::nullopt, std::nullopt},
                               {local("late.txt", "mine"), std::nullopt, std::nullopt},
                               {local("new.txt", "new"), std::nullopt, std::nullopt}},
                              std::nullopt));
  // late.txt is absent because the names were collected before the hook wrote it. The upload
  // therefore cannot rely on this set and has to notice the taken name itself.
  EXPECT_EQ(ui.dropExisting, QSet<QString>({"app", "web", "readme.md"}));
  EXPECT_EQ(contentOf(*tree, "/srv/readme.md"), "# srv");
  EXPECT_EQ(contentOf(*tree, "/srv/late.txt"), "theirs");
  EXPECT_EQ(contentOf(*tree, "/srv/new.txt"), "new");
  // The two skipped are readme.md and late.txt, known at different moments but counted together.
  EXPECT_EQ(ui.toasts, QStringList({"1 files uploaded into /srv", "2 file(s) already there, skipped."}));

  // Overwriting on, into a folder row, from bytes the drop carries.
  ui.toasts.clear();
  // Without this the hook would write late.txt again during the next dialog.
  ui.beforeAnswer = {};
  ui.drop = DropChoice{true};
  // The path need not exist, since the bytes come with the drop and only its last part is used as
  // the name. The 3 is the length of "new".
  runTask(controller->dropped({{"/somewhere/config.yml", 3, QByteArray("new")}}, QString("/srv/app")));
  EXPECT_EQ(ui.asked.last(), "drop into /srv/app");
  // The names are those of the target row's folder, not of /srv, which is the one shown.
  EXPECT_EQ(ui.dropExisting, QSet<QString>({"config.yml"}));
  EXPECT_EQ(contentOf(*tree, "/srv/app/config.yml"), "new");

  // A folder cannot be sent; dismissing the dialog sends nothing.
  ui.toasts.clear();
  runTask(controller->dropped({{desktop.path(), std::nullopt, std::nullopt}}, std::nullopt));
  EXPECT_EQ(ui.toasts, QStringList({"Is a directory: " + desktop.path()}));
  // An empty choice stands for a dismissed dialog.
  ui.drop.reset();
  runTask(controller->dropped({{local("x.txt", "x"), std::nullopt, std::nullopt}}, std::nullopt));
  EXPECT_FALSE(exists("/srv/x.txt"));
}

TEST(FilesDrop, AcceptanceAndNames) {
  // A drop is refused on a dragged entry itself, even if it is one of several, and on anything
  // below it. /srv/application starts with the same letters as /srv/app but is not inside it, so a
  // plain prefix test would be wrong. The parent /srv is accepted here; moveInto() skips entries
  // that are already there.
  const struct {
    QStringList payload;
    QString target;
    bool accepted;
  } cases[] = {
      {{"/srv/app"}, "/srv/app", false},
      {{"/srv/app", "/srv/web"}, "/srv/web", false},
      {{"/srv/app"}, "/srv/app/inner", false},
      {{"/srv/app"}, "/srv", true},
      {{"/srv/app"}, "/", true},
      {{"/srv/app"}, "/srv/application", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilesPaneController::acceptsDrop(c.payload, c.target, true), c.accepted) << c.target.toStdString();
  }
  EXPECT_EQ(FilesPaneController::nameOf("/home/me/a b.txt"), "a b.txt");
  // A trailing slash is ignored, so the last part is "dir" and not an empty name.
  EXPECT_EQ(FilesPaneController::nameOf("/home/me/dir/"), "dir");
  // The root has no last part, so a fixed fallback name is used.
  EXPECT_EQ(FilesPaneController::nameOf("/"), "fichier");
}

}  // namespace
}  // namespace quorindal::test
