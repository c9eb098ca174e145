#include "ssh/local/local_terminal.h"
#include "ssh/terminal/terminal_emulator.h"
#include "support/run_task.h"
#include "support/test_pty_spawner.h"
#include "ui/screens/session/terminal_pane.h"
#include "ui/screens/session/terminal_view.h"
#include "ui/shell/shell_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// What a program on a real pseudo-terminal reads when the user types into the pane: the shell
// asks for application cursor keys and bracketed paste, then prints the bytes it read in hex.
TEST(TerminalPanePtyTest, KeysAndPastesReachTheShellAsTheProgramAskedForThem) {
  ShellState state;
  TestPtySpawner spawner(LocalShell{
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("stty raw -echo; printf '\\033[?1h\\033[?2004hready\\r\\n'; "
                                            "head -c 24 | od -An -tx1 | tr -d ' \\n'; printf '\\r\\ndone\\r\\n'; "
                                            "sleep 5")},
      std::nullopt,
      {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}}});
  auto session = std::make_shared<LocalTerminalSessionImpl>(
      LocalTerminalSessionImpl::Options{.spawner = spawner, .defaultTitle = QStringLiteral("pty")});
  ShellWindow window(*state.container, {900, 500});
  TerminalPane* pane = window.put(new TerminalPane(session, true));
  auto starting = session->start();
  ASSERT_TRUE(waitUntil(
      [&] { return session->state() == LinkState::connected && session->terminal().screenText().contains("ready"); }));
  TerminalView* view = pane->view();
  QTest::keyClick(view, Qt::Key_Up);                     // ESC O A in application mode
  QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);  // ESC [ 1 ; 3 D
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);  // bracketed, runs nothing
  ASSERT_TRUE(waitUntil([&] { return session->terminal().screenText().contains("done"); }))
      << session->terminal().screenText().toStdString();
  EXPECT_TRUE(
      session->terminal().screenText().contains("1b4f41"
                                                "1b5b313b3344"
                                                "1b5b3230307e610d621b5b3230317e"))
      << session->terminal().screenText().toStdString();
  runTask(session->close());
}

}  // namespace
}  // namespace quorindal::test
