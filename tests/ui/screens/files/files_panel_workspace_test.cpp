// The session workspace hosts the files pane beside the terminal or in its place.
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/session_workspace.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(FilesPanelWorkspace, BesideTheTerminalInFullScreenAndNeverForALocalTerminal) {
  auto service = serviceOver(memoryTree());
  ShellState state;
  state.container->read(engineProvider)->sftpFactory = [service](TerminalSession&) { return service; };
  ShellWindow window(*state.container, {1280, 700});
  auto* workspace = window.put(new SessionWorkspace(WidthClass::wide));
  state.open("s1");
  state.nav().openSession("s1");
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->filesPane(), nullptr);

  state.nav().setSftp(true);
  QCoreApplication::processEvents();
  FilesPane* side = workspace->filesPane();
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->width(), SessionWorkspace::kFilesPanelWidth);
  EXPECT_TRUE(workspace->shownView()->isVisible());
  EXPECT_LT(workspace->shownView()->geometry().right(), side->geometry().left());
  ASSERT_TRUE(waitUntil([&] { return side->controller() && side->controller()->entries().has_value(); }));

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

}  // namespace
}  // namespace quorindal::test
