// The editor screen's flows without a window, over files on this computer's disk: save,
// conflict, save as, link down, go to line, re-indent and closing a dirty tab. The questions
// are answered by script; the files are checked on disk.
#include "ui/screens/editor/editor_screen_controller.h"

#include "l10n/app_localizations.h"
#include "ssh/editor/editor_fixtures.h"
#include "ssh/editor/editor_sessions.h"
#include "ssh/files/local_file_browser.h"
#include "ssh/manager/remote_command_runner.h"
#include "support/run_task.h"
#include "ui/app/fake_terminal_session.h"
#include "ui/shell/shell_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace quorindal::test {
namespace {

// Drives EditorScreenController over real files in a temporary folder and checks the disk, the tab
// and the calls the controller made on its UI. ScriptedEditorUi takes the place of dialogs,
// toasts, clipboard and command running: a test sets the answers first, runs a flow to its end
// with runTask, then reads what was logged. EditorScreenFlows opens a session on the folder
// through a terminal whose link a test can drop, with a.txt as the first tab. A question left
// without an answer counts as cancelled or refused.
class ScriptedEditorUi final : public EditorScreenUi {
 public:
  const AppLocalizations& texts() const override { return ShellWindow::english(); }
  // The log keeps whether a path was allowed, as in "name a.txt paths", so a test can tell a save
  // as from a question for a plain name.
  QCoro::Task<std::optional<QString>> askFileName(QString initial, bool allowPath) override {
    asked << QStringLiteral("name %1 %2").arg(initial, allowPath ? "paths" : "plain");
    co_return next(names);
  }
  // Logs only the title, in English. The answer is a standing flag that is not used up, so it
  // holds for later questions until a test changes it.
  QCoro::Task<bool> confirm(Words title, std::optional<Words>, Words) override {
    asked << title(texts());
    co_return confirmAnswer;
  }
  QCoro::Task<std::optional<QString>> askConflict(QString name) override {
    asked << "conflict " + name;
    co_return next(conflicts);
  }
  // Unlike the other questions this one leaves no entry in asked, so counts of asked do not
  // include it.
  QCoro::Task<std::optional<QString>> askLine() override { co_return next(lines); }
  void toast(const QString& message) override { toasts << message; }
  // Draws on the same names queue as askFileName and askEntryName, so answers go out in the order
  // the questions come, whichever dialog asks.
  QCoro::Task<std::optional<QString>> askNewFileName() override {
    asked << "new file";
    co_return next(names);
  }
  QCoro::Task<std::optional<QString>> askEntryName(const Text& title, QString initial) override {
    asked << texts().text(title) + " " + initial;
    co_return next(names);
  }
  void copyText(const QString& text) override { copied = text; }
  void reveal(const QString& path) override { revealed = path; }
  // The line is logged before the failure is thrown, so a run that fails still shows up in ran.
  // The exception reaches the caller when it awaits the task.
  QCoro::Task<CommandResult> runRemote(std::shared_ptr<TerminalSession> terminal, QString line) override {
    ran << "remote " + terminal->id() + ": " + line;
    if (runFailure) throw *runFailure;
    co_return runResult;
  }
  QCoro::Task<void> runInLocalTerminal(QString line) override {
    ran << "local: " + line;
    co_return;
  }
  void typeInto(std::shared_ptr<TerminalSession> terminal, QString line) override {
    ran << "typed " + terminal->id() + ": " + line;
  }
  // Hands out a copy, so the place stays set for later questions; while draftPlace is empty the
  // user has cancelled.
  QCoro::Task<std::optional<DraftPlace>> askDraftPlace(QString proposedName, QString) override {
    asked << "where " + proposedName;
    std::optional<DraftPlace> given = draftPlace;
    co_return given;
  }
  void localFolderUsed(const QString& path) override { usedFolders << path; }
  void openInBrowser(const QString& path) override { browsed = path; }

  // Takes the front answer off the queue. An empty queue and a queued nullopt both come back as
  // nullopt, so a test can cancel in the middle of a list or simply by queueing nothing.
  static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  // Tests assign a whole list at a time, which also throws away answers left over from an earlier
  // step.
  std::deque<std::optional<QString>> names, conflicts, lines;
  bool confirmAnswer = false;
  CommandResult runResult;
  // Wins over runResult and stays set after it is thrown, so every later runRemote fails too until
  // it is cleared.
  std::optional<CommandRunException> runFailure;
  QStringList ran;
  QStringList usedFolders;
  std::optional<DraftPlace> draftPlace;
  QString browsed;
  QStringList asked, toasts;
  QString copied, revealed;
};

class EditorScreenFlows : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("notes"));
    put("a.txt", "one\n");
    put("main.py", "print(1)\n");
    // The link has to be up before the tests type or save, because a tab behind a lost link is
    // read only.
    terminal_->setLink(LinkState::connected);
    session_ = sessions_.open(dir_.path(), true, terminal_, files_);
    controller_ = std::make_unique<EditorScreenController>(session_->workspace(), session_, ui_);
    tab_ = runTask(session_->workspace()->open(at("a.txt")));
  }
  QString at(const QString& name) const { return dir_.filePath(name); }
  // Writes straight to disk, past the controller, which lets a test play another program changing
  // the file. WriteOnly truncates an existing file, and QFile closes when the helper returns, so
  // the bytes are there for the next step.
  void put(const QString& name, const QByteArray& bytes) {
    QFile file(at(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile file(at(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  // Replaces the whole text instead of inserting at the caret: type("two\n") over "one\n" leaves
  // just "two\n".
  void type(const QString& text) { tab_->controller()->replaceText(text); }
  EditorSaveResult save() { return runTask(controller_->save(tab_)); }

  // Members are destroyed from last to first, so the order below matters: the folder outlives
  // everything that works on it, workspaces_ outlives the sessions built on it, and ui_ outlives
  // the controller that refers to it.
  QTemporaryDir dir_;
  std::shared_ptr<FilesService> files_ = filesOver(std::make_shared<LocalFileBrowser>());
  EditorWorkspaces workspaces_{PlainEditingController::factory()};
  EditorSessions sessions_{workspaces_, [](TerminalSession&) { return nullptr; }, [](const QString&) {}};
  std::shared_ptr<HostSession> terminal_ = std::make_shared<HostSession>("t1");
  EditorSessionPtr session_;
  ScriptedEditorUi ui_;
  std::unique_ptr<EditorScreenController> controller_;
  EditorTabPtr tab_;
};

TEST_F(EditorScreenFlows, TypingEnablesSaveAndASaveWritesTheFileAndSaysSo) {
  EXPECT_FALSE(controller_->current().canSave) << "nothing to save yet";
  type("two\n");
  EXPECT_TRUE(controller_->current().canSave);
  EXPECT_TRUE(controller_->current().chips[0].dirty);
  EXPECT_EQ(save(), EditorSaveResult::saved);
  EXPECT_EQ(read("a.txt"), "two\n");
  EXPECT_EQ(ui_.toasts, QStringList{"“a.txt” saved"});
  // Saving has to clear both signs of unsaved work, the button here and the mark on the tab's chip
  // below.
  EXPECT_FALSE(controller_->current().canSave);
  EXPECT_FALSE(controller_->current().chips[0].dirty);
}

TEST_F(EditorScreenFlows, AConflictReloadedKeepsTheServersTextAndUndoBringsOursBack) {
  type("mine\n");
  // The file changes on disk after the tab has read it, which is what makes the save below a
  // conflict.
  put("a.txt", "theirs\n");
  ui_.conflicts = {QStringLiteral("reload")};
  // Choosing to reload still reports a conflict, since the save wrote nothing.
  EXPECT_EQ(save(), EditorSaveResult::conflict);
  EXPECT_EQ(ui_.asked, QStringList{"conflict a.txt"});
  EXPECT_EQ(tab_->controller()->text(), "theirs\n");
  EXPECT_FALSE(tab_->dirty());
  // The reload goes into the text as an edit that can be undone, so our version is one undo away
  // while the disk keeps theirs.
  tab_->controller()->undo();
  EXPECT_EQ(tab_->controller()->text(), "mine\n");
  EXPECT_EQ(read("a.txt"), "theirs\n");

  // Overwrite writes without asking again, even after one more change on disk.
  put("a.txt", "theirs again\n");
  // The undo above left "mine\n" in the tab, so that is the text the overwrite puts on disk.
  ui_.conflicts = {QStringLiteral("overwrite")};
  save();
  EXPECT_EQ(read("a.txt"), "mine\n");
  EXPECT_EQ(ui_.toasts.last(), "“a.txt” saved");
  // One question for each of the two saves; the write that follows "overwrite" adds no third.
  EXPECT_EQ(ui_.asked.size(), 2);
}

TEST_F(EditorScreenFlows, SaveAsTargetsTheDocumentsFolderForARelativeNameAndAsksBeforeOverwriting) {
  type("draft text\n");
  // One answer for each of the three calls: blanks, a cancel, then a name relative to the folder
  // of a.txt.
  ui_.names = {QStringLiteral("  "), std::nullopt, QStringLiteral("notes/b.txt")};
  runTask(controller_->saveAs(tab_));
  runTask(controller_->saveAs(tab_));
  EXPECT_EQ(read("notes/b.txt"), "<none>") << "blanks and cancel write nothing";
  runTask(controller_->saveAs(tab_));
  EXPECT_EQ(read("notes/b.txt"), "draft text\n");
  // Save as moves the tab to the new file, so later saves and relative names start from notes.
  EXPECT_EQ(tab_->document().path, at("notes/b.txt"));
  EXPECT_EQ(ui_.asked.first(), "name a.txt paths");
  EXPECT_EQ(ui_.toasts.last(), "“b.txt” saved");

  // An existing target asks; cancelling leaves both files as they were.
  type("second\n");
  // The full path is needed now: the document lives in notes, so a plain "a.txt" would mean
  // notes/a.txt and meet no existing file.
  ui_.names = {at("a.txt")};
  ui_.confirmAnswer = false;
  runTask(controller_->saveAs(tab_));
  EXPECT_EQ(ui_.asked.last(), "This name already exists");
  EXPECT_EQ(read("a.txt"), "one\n");
  // The refused attempt used up the queued name, so it is given again.
  ui_.names = {at("a.txt")};
  ui_.confirmAnswer = true;
  runTask(controller_->saveAs(tab_));
  EXPECT_EQ(read("a.txt"), "second\n");
}

TEST_F(EditorScreenFlows, WhileTheLinkIsDownNothingEditsOrSavesButFindStays) {
  type("changed\n");
  terminal_->setLink(LinkState::reconnecting);
  const EditorScreenState& s = controller_->current();
  EXPECT_TRUE(s.linkDown);
  EXPECT_FALSE(s.editable);
  EXPECT_FALSE(s.canSave);
  EXPECT_FALSE(s.canSaveAs);
  // Typing left an undo step, yet undo is off as well, because it would change the text.
  EXPECT_FALSE(s.canUndo);
  // The refusal sits in save itself and not only in the disabled button, so a direct call writes
  // nothing either.
  EXPECT_EQ(save(), EditorSaveResult::readOnly);
  EXPECT_EQ(ui_.toasts, QStringList{"Connection lost: read only until the link is back"});
  EXPECT_EQ(read("a.txt"), "one\n");
  terminal_->setLink(LinkState::connected);
  EXPECT_TRUE(controller_->current().editable) << "editing comes back with the link";
  // The unsaved text survived the outage, so there is something to save again.
  EXPECT_TRUE(controller_->current().canSave);
}

TEST_F(EditorScreenFlows, GoToLineClampsAndIgnoresWhatIsNoNumber) {
  type("a\nb\nc\nd\n");
  struct Case {
    std::optional<QString> typed;
    int line;
  };
  for (const Case& c : {Case{"3", 2}, Case{"0", 0}, Case{"1000000", 4}, Case{"", 4}, Case{std::nullopt, 4}}) {
    ui_.lines = {c.typed};
    runTask(controller_->goToLine(tab_));
    EXPECT_EQ(tab_->controller()->caret(), (TextPosition{c.line, 0})) << c.typed.value_or("(cancelled)").toStdString();
  }
}

TEST_F(EditorScreenFlows, ReindentingRightTextLeavesTheHistoryAndClosingADirtyTabAsksFirst) {
  put("m.json", "{\n  \"a\": 1\n}\n");
  const EditorTabPtr json = runTask(session_->workspace()->open(at("m.json")));
  controller_->reindent(json);
  // Stops the test here if there is no toast, since last() below needs a list that is not empty.
  ASSERT_EQ(ui_.toasts.size(), 1) << json->controller()->text().toStdString();
  EXPECT_EQ(ui_.toasts.last(), "Indentation already right");
  // Text that is already right must not gain an undo step.
  EXPECT_FALSE(json->controller()->canUndo());
  json->controller()->replaceText("{\n\"a\": 1\n}\n");
  controller_->reindent(json);
  EXPECT_EQ(json->controller()->text(), "{\n  \"a\": 1\n}\n");
  EXPECT_EQ(ui_.toasts.last(), "Code reindented");

  // Makes the tab differ from its file again, so closing it has to ask.
  json->controller()->replaceText("{}\n");
  ui_.confirmAnswer = false;
  runTask(controller_->closeTab(json));
  ASSERT_EQ(ui_.asked.size(), 1);
  EXPECT_EQ(ui_.asked.last(), "Close without saving?");
  EXPECT_EQ(session_->workspace()->tabs().size(), 2) << "cancelled: the tab stays";
  ui_.confirmAnswer = true;
  runTask(controller_->closeTab(json));
  EXPECT_EQ(session_->workspace()->tabs().size(), 1);
  runTask(controller_->closeTab(tab_));
  // The count stays at the two questions asked for m.json.
  EXPECT_EQ(ui_.asked.size(), 2) << "a clean tab closes without a question";
  // With no tab left the active index is -1.
  EXPECT_EQ(controller_->current().active, -1);
}

TEST_F(EditorScreenFlows, TreeActionsCreateRenameAndCopyAndRefuseBadOrExistingNames) {
  const FileItem folder{.name = "notes", .path = at("notes"), .isDir = true};
  // One answer per round of the loop; only the last is a usable name.
  ui_.names = {QStringLiteral("a/b.txt"), QStringLiteral("   "), QStringLiteral("c.txt")};
  for (int i = 0; i < 3; ++i) runTask(controller_->treeAction(folder, TreeMenuAction::newFile));
  EXPECT_EQ(QDir(at("notes")).entryList(QDir::Files), QStringList{"c.txt"}) << "a slash or blanks create nothing";
  EXPECT_EQ(session_->workspace()->active()->document().path, at("notes/c.txt")) << "the new file opens";

  ui_.names = {QStringLiteral("c.txt")};
  runTask(controller_->treeAction(folder, TreeMenuAction::newFile));
  EXPECT_FALSE(ui_.toasts.isEmpty()) << "an existing name fails with a toast";
  // The two tabs are a.txt from the fixture and c.txt from the loop.
  EXPECT_EQ(session_->workspace()->tabs().size(), 2) << "and opens no tab";

  const FileItem file{.name = "c.txt", .path = at("notes/c.txt")};
  // The first answer is the name the file already has. It must leave the file in place, or the
  // second rename would have nothing to work on.
  ui_.names = {QStringLiteral("c.txt"), QStringLiteral("d.txt")};
  runTask(controller_->treeAction(file, TreeMenuAction::rename));
  EXPECT_EQ(ui_.asked.last(), "Rename c.txt");
  runTask(controller_->treeAction(file, TreeMenuAction::rename));
  EXPECT_EQ(QDir(at("notes")).entryList(QDir::Files), QStringList{"d.txt"});

  // The item still carries the old path although the file is now d.txt: the action copies the path
  // it is given without looking at the disk.
  runTask(controller_->treeAction(file, TreeMenuAction::copyPath));
  EXPECT_EQ(ui_.copied, at("notes/c.txt"));
  EXPECT_EQ(ui_.toasts.last(), "Path copied");
  runTask(controller_->treeAction(folder, TreeMenuAction::setRoot));
  EXPECT_EQ(session_->root().value(), at("notes"));
  // The tree reads the new root in its own time, so the test waits for exactly one line that is an
  // entry; a single line of another kind does not count.
  ASSERT_TRUE(waitUntil([&] {
    const QList<EditorTreeLine> lines = controller_->tree()->lines();
    return lines.size() == 1 && lines[0].kind == EditorTreeLine::Kind::entry;
  }));
  EXPECT_EQ(controller_->tree()->lines()[0].item.name, "d.txt") << "the tree follows the new root";
}

// A session opened by typed address: no vault host, its own SSH link runs commands.
class TypedAddressSession final : public FakeSessionOf<TerminalSession>, public RemoteCommandRunner {
 public:
  // The nullopt is the absent vault host. The id "typed" comes back in the logged lines and shows
  // which session a command went to.
  TypedAddressSession() : FakeSessionOf(QStringLiteral("typed"), std::nullopt, QStringLiteral("admin@192.0.2.7")) {}
  bool isConnected() const override { return true; }
  // An empty result is enough, as the scripted runRemote logs the line and never calls this.
  QCoro::Task<SshExecResult> exec(QString, std::optional<QString>, std::chrono::milliseconds) override {
    co_return SshExecResult{};
  }
};

TEST_F(EditorScreenFlows, ADraftWithoutAFolderGoesWhereTheUserSaysAndBecomesAFileTab) {
  const std::shared_ptr<EditorWorkspace> drafts = workspaces_.drafts();
  // Drafts belong to no folder, so this controller gets no session.
  EditorScreenController onDrafts(drafts, nullptr, ui_);
  const EditorTabPtr draft = drafts->newDraft("d.txt");
  draft->controller()->replaceText("draft text\n");
  runTask(onDrafts.saveAs(draft));  // cancelled on the way
  EXPECT_TRUE(draft->draftName().has_value());
  ui_.draftPlace = DraftPlace{files_, at("notes/d.txt"), false};
  runTask(onDrafts.saveAs(draft));
  // Both attempts ask where to put the draft, and neither goes on to the file name question of an
  // ordinary save as.
  EXPECT_EQ(ui_.asked, (QStringList{"where d.txt", "where d.txt"}));
  EXPECT_FALSE(draft->draftName().has_value());
  EXPECT_EQ(draft->document().path, at("notes/d.txt"));
  EXPECT_EQ(read("notes/d.txt"), "draft text\n");
  EXPECT_EQ(ui_.toasts.last(), "“d.txt” saved");
}

TEST(EditorFolderMenu, OffersThisComputerOnlyBesideAHostAndPinOrUnpinByWhatIsPinned) {
  const struct {
    bool host, local, pinned;
    QStringList entries;
  } cases[] = {
      {true, true, false, {"pick", "local", "pin", "", "close"}},
      {true, false, true, {"pick", "unpin", "", "close"}},
      {false, true, false, {"pick", "pin", "", "close"}},
  };
  // "local" needs both a host and a local side, so the last case, local without a host, leaves it
  // out. The pinned flag swaps "pin" for "unpin".
  for (const auto& c : cases) {
    EXPECT_EQ(EditorScreenController::folderMenu(c.host, c.local, c.pinned), c.entries)
        << c.host << c.local << c.pinned;
  }
}

TEST(EditorRunLine, TheFileRunsInItsOwnFolderQuotedForTheShell) {
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"/srv/app/main.py", "cd '/srv/app' && python3 'main.py'"},
      {"/main.py", "cd '/' && python3 'main.py'"},
      {"/srv/it's/main.py", "cd '/srv/it'\\''s' && python3 'main.py'"},
  };
  // A quote inside the single quotes closes them, adds an escaped quote and opens them again: it's
  // becomes 'it'\''s'. The command arrives already quoted and is appended as it is, and a file at
  // the top runs in '/'.
  for (const auto& c : cases) {
    EXPECT_EQ(EditorScreenController::runLine(c.path, "python3 'main.py'"), c.line) << c.path;
  }
}

TEST_F(EditorScreenFlows, ARunOnTheHostFillsTheOutcomeAndOnlyAFailureToRunSaysSo) {
  const EditorTabPtr script = runTask(session_->workspace()->open(at("main.py")));
  ASSERT_TRUE(controller_->current().canRun);
  // Exit code 2 stands for a script that ran and failed, which belongs in the outcome and not in a
  // toast.
  ui_.runResult = CommandResult{.stdout = "a", .stderr = "b", .exitCode = 2};
  runTask(controller_->runFile(script));
  ASSERT_EQ(ui_.ran.size(), 1);
  EXPECT_TRUE(ui_.ran[0].startsWith("remote t1: cd '" + dir_.path() + "' && ")) << ui_.ran[0].toStdString();
  const EditorScreenState& done = controller_->current();
  EXPECT_FALSE(done.running);
  ASSERT_TRUE(done.runOutcome.has_value());
  EXPECT_EQ(done.runOutcome->path, at("main.py"));
  EXPECT_EQ(done.runOutcome->result->exitCode, 2);
  EXPECT_TRUE(ui_.toasts.isEmpty()) << "a command that ran and failed is no failure to run";

  // Here the command never finishes running, so the outcome carries an error and a toast appears.
  ui_.runFailure = CommandRunException(QStringLiteral("timeout"));
  runTask(controller_->runFile(script));
  EXPECT_EQ(controller_->current().runOutcome->error, "timeout");
  EXPECT_EQ(ui_.toasts, QStringList{"Run failed"});
  controller_->closeRunOutcome();
  EXPECT_FALSE(controller_->current().runOutcome.has_value());

  // Debugging is typed into the session's terminal, because pdb reads its commands from there.
  // runFailure is still set but has no effect, as typeInto does not look at it.
  runTask(controller_->debugFile(script));
  EXPECT_TRUE(ui_.ran.last().startsWith("typed t1: cd '" + dir_.path() + "' && python3 -m pdb"))
      << ui_.ran.last().toStdString();
}

TEST_F(EditorScreenFlows, WithoutAVaultHostTheRunStaysOnTheSessionsHostAndALocalFileGoesToALocalTerminal) {
  const auto typed = std::make_shared<TypedAddressSession>();
  const EditorSessionPtr remote = sessions_.open(dir_.path(), true, typed, files_);
  EditorScreenController onTyped(remote->workspace(), remote, ui_);
  const EditorTabPtr script = runTask(remote->workspace()->open(at("main.py")));
  runTask(onTyped.runFile(script));
  ASSERT_EQ(ui_.ran.size(), 1);
  EXPECT_TRUE(ui_.ran[0].startsWith("remote typed: ")) << ui_.ran[0].toStdString();

  // The same script opened from this computer goes to a local terminal, which hands no result
  // back, so no outcome is shown for it.
  const EditorSessionPtr local =
      sessions_.openLocal(filesOver(std::make_shared<LocalFileBrowser>()), "box", dir_.path());
  EditorScreenController onLocal(local->workspace(), local, ui_);
  const EditorTabPtr here = runTask(local->workspace()->open(at("main.py")));
  runTask(onLocal.runFile(here));
  EXPECT_TRUE(ui_.ran.last().startsWith("local: cd '" + dir_.path() + "' && ")) << ui_.ran.last().toStdString();
  EXPECT_FALSE(onLocal.current().runOutcome.has_value());
}

}  // namespace
}  // namespace quorindal::test
