// The session workspace hosts the files pane beside the terminal or in its place.
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/session_workspace.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_modal_route.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// A session "s1" open in a workspace of the given width, its files served from a memory tree.
struct SessionWithFiles {
  SessionWithFiles(QSize size, WidthClass widthClass) : window(*state.container, size) {
    state.container->read(engineProvider)->sftpFactory = [service = service](TerminalSession&) { return service; };
    workspace = window.put(new SessionWorkspace(widthClass));
    state.open("s1");
    state.nav().openSession("s1");
  }
  // A listing the last step started ends before the tree goes.
  ~SessionWithFiles() {
    EXPECT_TRUE(waitUntil([&] { return tree->pendingAnswers() == 0; }));
  }

  std::shared_ptr<MemorySftpBrowser> tree = memoryTree();
  std::shared_ptr<EngineSftpBrowser> service = serviceOver(tree);
  ShellState state;
  ShellWindow window;
  SessionWorkspace* workspace = nullptr;
};

TEST(FilesPanelWorkspace, BesideTheTerminalInFullScreenAndNeverForALocalTerminal) {
  SessionWithFiles session({1280, 700}, WidthClass::wide);
  ShellState& state = session.state;
  SessionWorkspace* workspace = session.workspace;
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->filesPane(), nullptr);

  state.nav().setSftp(true);
  QCoreApplication::processEvents();
  FilesPane* side = workspace->filesPane();
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->width(), SessionWorkspace::kFilesPanelWidth);
  EXPECT_TRUE(workspace->shownView()->isVisible());
  EXPECT_LT(workspace->shownView()->geometry().right(), side->geometry().left());
  ASSERT_TRUE(waitUntil([&] { return side->controller() && side->controller()->current().entries.has_value(); }));

  // Full screen: a pane of its own in the terminal's place; Escape goes back.
  QTest::mouseClick(side->findChild<QWidget*>("files-fullscreen"), Qt::LeftButton);
  QCoreApplication::processEvents();
  FilesPane* full = workspace->filesPane();
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(workspace->shownView()->isVisible());
  EXPECT_GT(full->width(), 1000);
  QTest::keyClick(full, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(state.nav().current().filesFullscreen);
  ASSERT_NE(workspace->filesPane(), nullptr);
  EXPECT_TRUE(workspace->shownView()->isVisible());

  // Closing the pane closes the panel.
  QTest::mouseClick(workspace->filesPane()->findChild<QWidget*>("files-close"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(state.nav().current().sftpOpen);
  EXPECT_EQ(workspace->filesPane(), nullptr);

  state.manager.add(std::make_shared<FakeLocalTerminal>("t1", false));
  state.nav().openSession("local-t1");
  state.nav().setSftp(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->filesPane(), nullptr) << "a local terminal has no files panel";
}

// The session header's Files button opens and closes the panel; a local terminal has none.
TEST(FilesPanelWorkspace, TheHeaderFilesButtonTogglesThePanel) {
  SessionWithFiles session({1280, 700}, WidthClass::wide);
  ShellState& state = session.state;
  SessionWorkspace* workspace = session.workspace;
  QCoreApplication::processEvents();
  auto* files = workspace->shownView()->findChild<VoIconButton*>("session-files");
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->toolTip(), "Files");

  QTest::mouseClick(files, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(state.nav().current().sftpOpen);
  ASSERT_NE(workspace->filesPane(), nullptr);
  EXPECT_EQ(workspace->filesPane()->width(), 560);
  QTest::mouseClick(files, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(state.nav().current().sftpOpen);
  EXPECT_EQ(workspace->filesPane(), nullptr);

  state.manager.add(std::make_shared<FakeLocalTerminal>("t1", false));
  state.nav().openSession("local-t1");
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->shownView()->findChild<VoIconButton*>("session-files"), nullptr);
}

// Without room beside the terminal the pane opens in one sheet, 520 wide; closing the sheet
// closes the panel, and widening the window moves the pane beside the terminal.
TEST(FilesPanelWorkspace, TheMediumLayoutShowsThePaneInOneSheet) {
  SessionWithFiles session({900, 700}, WidthClass::medium);
  ShellState& state = session.state;
  ShellWindow& window = session.window;
  SessionWorkspace* workspace = session.workspace;
  QCoreApplication::processEvents();
  const auto sheets = [&] { return VoModalRoute::openRoutes(&window).size(); };

  state.nav().setSftp(true);
  state.nav().openSession("s1");  // a rebuild meanwhile opens no second sheet
  ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<FilesPane*>(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(sheets(), 1);
  EXPECT_EQ(workspace->filesPane(), nullptr) << "nothing beside the terminal";
  EXPECT_EQ(window.route()->page()->width(), 520);
  auto* pane = window.route()->findChild<FilesPane*>();
  EXPECT_FALSE(pane->findChild<QWidget*>("files-fullscreen")->isVisible()) << "a sheet has no full screen";
  ASSERT_TRUE(waitUntil([&] { return pane->controller() && pane->controller()->current().entries.has_value(); }));

  // A tap outside closes the sheet and the panel.
  QTest::mouseClick(window.route(), Qt::LeftButton, {}, QPoint(10, 350));
  ASSERT_TRUE(waitUntil([&] { return sheets() == 0; }));
  EXPECT_FALSE(state.nav().current().sftpOpen);

  // The pane's Close too.
  state.nav().toggleSftp();
  ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<FilesPane*>(); }));
  QTest::mouseClick(window.route()->findChild<QWidget*>("files-close"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return sheets() == 0; }));
  EXPECT_FALSE(state.nav().current().sftpOpen);

  // Widening hands the pane over: the sheet goes, the panel stays open beside the terminal.
  state.nav().setSftp(true);
  ASSERT_TRUE(waitUntil([&] { return sheets() == 1; }));
  window.resize(1280, 700);
  workspace->setWidthClass(WidthClass::wide);
  ASSERT_TRUE(waitUntil([&] { return sheets() == 0; }));
  EXPECT_TRUE(state.nav().current().sftpOpen);
  ASSERT_NE(workspace->filesPane(), nullptr);
  EXPECT_TRUE(workspace->filesPane()->isVisible());
}

}  // namespace
}  // namespace quorindal::test
