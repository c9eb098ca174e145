// The editor as the shell shows it, in a shown window: the invitation without a folder, the
// drafts' screen once a draft exists, and a session's screen where typing and Ctrl+S write the
// file; the find bar's count and the files pane's way in.
#include "ui/screens/editor/editor_session_view.h"

#include "engine/engine_services.h"
#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/local_file_browser.h"
#include "ui/app/editor_providers.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/editor/qsci.h"
#include "ui/shell/shell_window.h"
#include "ui/shell/workspace_screens.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Widgets are reached by object name and driven with key and mouse events, and the results are
// read back from widgets, navigation, the toast or the disk. The fixture shares one temporary
// folder holding a.txt, one container and window, and a terminal that is already connected.
// Sessions get their files from a LocalFileBrowser, so opening and saving act on that folder. Work
// started by an event may finish later, so the tests run processEvents or waitUntil before they
// check. The last test builds its own state, because its provider override has to be given when
// the container is made.
class EditorViewTest : public testing::Test {
 protected:
  // The text is chosen for the checks that follow: it holds "alpha" twice for the find count, and
  // its final newline leaves an empty second line where Ctrl+End puts the cursor. A failed
  // assertion here also keeps the test body from running.
  void SetUp() override {
    QFile file(dir_.filePath("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("alpha beta alpha\n");
    file.close();
    terminal_->setLink(LinkState::connected);
  }
  EditorSessions& sessions() { return *state_.container->read(editorSessionsProvider); }
  // A file that can't be opened reads as empty, so a comparison with the expected text fails
  // rather than crashes.
  QByteArray onDisk() const {
    QFile file(dir_.filePath("a.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The declaration order matters: window_ is built from state_'s container, so state_ comes
  // first. Destruction runs backwards, so the window goes before the container, and the folder is
  // removed last.
  QTemporaryDir dir_;
  ShellState state_;
  ShellWindow window_{*state_.container, {1000, 700}};
  std::shared_ptr<HostSession> terminal_ = std::make_shared<HostSession>("t1");
};

TEST_F(EditorViewTest, WithoutASessionTheInvitationThenTheDraftsOnceThereIsOne) {
  auto* view = window_.put(new EditorSessionView(std::nullopt, &window_));
  auto* invitation = window_.findChild<QWidget*>("editor-no-folder");
  ASSERT_NE(invitation, nullptr);
  EXPECT_TRUE(invitation->isVisible());
  QStringList shown;
  // Hidden texts are left out, so the list is what a user would read. The comparison also fixes
  // the order of the title and the hint.
  for (VoText* text : invitation->findChildren<VoText*>()) {
    if (text->isVisible()) shown << text->text();
  }
  EXPECT_EQ(shown,
            (QStringList{"No folder open",
                         "Pick a source in the Explorer: a folder of this computer, a recent folder or a server."}));
  EXPECT_EQ(view->screen(), nullptr);
  // The draft is made on the workspace and not through the view, so the view has to notice the
  // change by itself. The event loop runs once before the new screen is looked for.
  state_.container->read(editorWorkspacesProvider)->drafts()->newDraft("untitled.txt");
  QCoreApplication::processEvents();
  ASSERT_NE(view->screen(), nullptr);
  EXPECT_EQ(view->screen()->objectName(), "editor-drafts");
  EXPECT_FALSE(invitation->isVisible());
  EXPECT_TRUE(window_.findChild<QWidget*>("editor-tab-untitled.txt")->isVisible());
}

TEST_F(EditorViewTest, TypingAndCtrlSWriteTheFileAndCtrlFCountsTheMatches) {
  const EditorSessionPtr session =
      sessions().open(dir_.path(), true, terminal_, filesOver(std::make_shared<LocalFileBrowser>()));
  const QString path = dir_.filePath("a.txt");
  // The file is opened before the view is built, so its editor body is expected right after put,
  // with no waiting.
  runTask(session->workspace()->open(path));
  auto* view = window_.put(new EditorSessionView(session->id(), &window_));
  ASSERT_NE(view->screen(), nullptr);
  EXPECT_EQ(view->screen()->objectName(), "editor-session-" + session->id());
  auto* body = window_.findChild<QsciScintilla*>("editor-body-" + path);
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(body->isVisible());
  auto* save = window_.findChild<QWidget*>("editor-save");
  EXPECT_FALSE(save->isEnabled());

  body->setFocus();
  // With the cursor behind the final newline the typing is appended: "alpha beta alpha\n" becomes
  // "alpha beta alpha\ngamma é". Anywhere else, the comparison with the disk below would fail.
  QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(body, "gamma ");
  // The accented letter comes as an event with text but no key code, so it gets in only if the
  // editor takes the event's text. On disk it is compared as bytes, which also checks the
  // encoding.
  QKeyEvent accent(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("é"));
  QApplication::sendEvent(body, &accent);
  QCoreApplication::processEvents();
  EXPECT_TRUE(save->isEnabled());
  EXPECT_NE(window_.findChild<QWidget*>("editor-dirty-" + path), nullptr);
  QTest::keyClick(body, Qt::Key_S, Qt::ControlModifier);
  // The toast is awaited before the file is read, as the write need not be finished when the key
  // event returns.
  ASSERT_TRUE(waitUntil([&] { return window_.toast() == "“a.txt” saved"; })) << window_.toast().toStdString();
  EXPECT_EQ(onDisk(), "alpha beta alpha\ngamma é");
  EXPECT_FALSE(save->isEnabled());

  body->setFocus();
  QTest::keyClick(body, Qt::Key_F, Qt::ControlModifier);
  QCoreApplication::processEvents();
  auto* find = window_.findChild<QWidget*>("editor-find");
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  // The keys go to whatever holds the focus, so this also checks that Ctrl+F moved it into the
  // find field. "1/2" means the first of the two matches in line one; the appended "gamma é" adds
  // none.
  QTest::keyClicks(QApplication::focusWidget(), "alpha");
  QCoreApplication::processEvents();
  EXPECT_EQ(window_.findChild<VoText*>("find-count")->text(), "1/2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(find->isVisible());

  // Ctrl+W closes the saved tab; with no tab left the next one leads back to the terminal.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return session->workspace()->tabs().isEmpty(); }));
  // Closing the tab takes away the editor body that had the focus. Without a new focus widget the
  // next Ctrl+W would have no receiver, so the test stops here instead of sending to null.
  ASSERT_NE(QApplication::focusWidget(), nullptr) << "the screen keeps the keyboard";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(waitUntil([&] { return state_.nav().current().target == WorkspaceTarget(SessionTarget{"t1"}); }));
}

TEST_F(EditorViewTest, OpenInEditorShowsTheSessionAndAMissingFileOnlyToasts) {
  // The factory has to be replaced before openInEditor runs, so that the files for the terminal
  // come from the local disk and not from a connection.
  state_.container->read(engineProvider)->sftpFactory = [](TerminalSession&) {
    return filesOver(std::make_shared<LocalFileBrowser>());
  };
  auto* host = window_.put(new QWidget(&window_));
  const EditorSessionPtr opened = runTask(
      openInEditor(host, *state_.container, terminal_, dir_.filePath("a.txt"), std::nullopt, /*fileOnly=*/true));
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(opened->treeVisible().value()) << "a file alone hides the tree of a new session";
  // The root is the folder that holds the file: for a.txt in the temporary folder, that folder
  // itself.
  EXPECT_EQ(opened->root().value(), dir_.path());
  EXPECT_EQ(state_.nav().current().target, WorkspaceTarget(EditorTarget{opened->id()}));
  EXPECT_EQ(opened->workspace()->tabs().size(), 1);

  // Leaving the editor first makes the next check meaningful: if the failed open navigated to the
  // session, the target would no longer be the parc.
  state_.nav().openParc();
  runTask(openInEditor(host, *state_.container, terminal_, dir_.filePath("gone.txt"), std::nullopt, true));
  // Just the start of the message is compared, since the reason after the colon comes from the
  // failed read.
  EXPECT_TRUE(window_.toast().startsWith("Could not open “gone.txt”: ")) << window_.toast().toStdString();
  EXPECT_TRUE(std::holds_alternative<ParcTarget>(state_.nav().current().target)) << "navigation stays";
  EXPECT_EQ(sessions().value().size(), 1) << "the same session, not a second";
}

// Keyboard first: Space on the Explorer's "New file", Enter on the proposed name, and the typing
// goes into the new draft, whether it opens the drafts' screen or joins a session's tabs; it
// must not stay on the button, where a space would ask for a name again.
TEST_F(EditorViewTest, NewFileHandsTheKeyboardToTheNewDraft) {
  for (const bool inSession : {false, true}) {
    SCOPED_TRACE(inSession ? "in a session" : "in the drafts");
    EditorSessionPtr session;
    if (inSession) {
      session = sessions().open(dir_.path(), true, terminal_, filesOver(std::make_shared<LocalFileBrowser>()));
      sessions().setLastId(session->id());
    }
    const std::shared_ptr<EditorWorkspace> workspace =
        session ? session->workspace() : state_.container->read(editorWorkspacesProvider)->drafts();
    auto* view = window_.put(new EditorSessionView(session ? std::optional(session->id()) : std::nullopt, &window_));
    QWidget* newFile = nullptr;
    // More than one widget can carry this name, so the visible one is picked; a hidden button
    // could not take the focus.
    for (QWidget* button : view->findChildren<QWidget*>("editor-new-file")) {
      if (button->isVisible()) newFile = button;
    }
    ASSERT_NE(newFile, nullptr);
    newFile->setFocus();
    QTest::keyClick(newFile, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return window_.route() != nullptr; })) << "the name is asked";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Both conditions are needed: the tab shows that the name was accepted, and the closed route
    // shows that the dialog no longer holds the keyboard when the focus is checked.
    ASSERT_TRUE(waitUntil([&] { return !workspace->tabs().isEmpty() && window_.route() == nullptr; }));
    const EditorTabPtr draft = workspace->active();
    ASSERT_TRUE(draft->draftName());
    QCoreApplication::processEvents();

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), "editor-body-" + *draft->draftName());
    // The space in "ab c" is the telling key. On the button it would open the name dialog again,
    // and the draft's text would come out incomplete.
    QTest::keyClicks(focus, "ab c");
    QCoreApplication::processEvents();
    EXPECT_EQ(draft->controller()->text(), "ab c");
    EXPECT_EQ(window_.route(), nullptr) << "no second name dialog";
    workspace->close(draft);
    delete view;  // or it would follow the next case's session too
  }
}

TEST(EditorLocalReveal, AnEntryOfThisComputerIsShownByTheDesktopsFileManager) {
  QStringList revealed;
  // The fake records the path instead of starting a file manager. It holds a reference to
  // revealed, which is declared before the state and so outlives it.
  const auto reveal = std::make_shared<LocalReveal>([&revealed](QString path) -> QCoro::Task<void> {
    revealed << path;
    co_return;
  });
  ShellState state{nullptr, {ProviderContainer::overrideWithValue(localRevealProvider, reveal)}};
  ShellWindow window{*state.container, {1000, 700}};
  QTemporaryDir dir;
  QFile file(dir.filePath("a.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const EditorSessionPtr session = state.container->read(editorSessionsProvider)
                                       ->openLocal(filesOver(std::make_shared<LocalFileBrowser>()), "box", dir.path());
  window.put(new EditorSessionView(session->id(), &window));
  QWidget* row = nullptr;
  // The tree's rows appear once the folder has been listed, so the lookup is repeated until it
  // succeeds, and the condition stores the row it found.
  ASSERT_TRUE(
      waitUntil([&] { return (row = window.findChild<QWidget*>("tree-" + dir.filePath("a.txt"))) != nullptr; }));
  QTest::mouseClick(row, Qt::RightButton);
  auto* menu = window.route() ? window.route()->findChild<VoMenuPanel*>("menu-panel") : nullptr;
  ASSERT_NE(menu, nullptr);
  // The entry is chosen by position, not by its text, so a new item added below it in the menu
  // would make this test trigger that one instead.
  QTest::keyClick(menu, Qt::Key_End);  // the last item
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !revealed.isEmpty(); }));
  EXPECT_EQ(revealed, QStringList{dir.filePath("a.txt")});
}

}  // namespace
}  // namespace quorindal::test
