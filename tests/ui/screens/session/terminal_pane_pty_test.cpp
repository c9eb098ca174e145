#include "ssh/local/local_terminal.h"
#include "ssh/terminal/terminal_emulator.h"
#include "support/run_task.h"
#include "support/test_pty_spawner.h"
#include "ui/screens/session/key_bar_input.h"
#include "ui/screens/session/terminal_pane.h"
#include "ui/screens/session/terminal_view.h"
#include "ui/shell/shell_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <functional>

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

// Text on the clipboard that holds the pieces of a bracketed paste's end marker around a whole
// one: a paste that only took the whole marker out would end early and bash would run `id`.
// Neither the pane's paste nor the key bar's may run anything: the pasted text waits on the
// command line until the user presses Enter, and Ctrl+C drops it.
TEST(TerminalPanePtyTest, APastedTextCannotEndBashsBracketedPasteAndRunACommand) {
  ShellState state;
  TestPtySpawner spawner(LocalShell{QStringLiteral("/bin/bash"),
                                    {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-i")},
                                    std::nullopt,
                                    {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                     {QStringLiteral("TERM"), QStringLiteral("xterm-256color")},
                                     {QStringLiteral("INPUTRC"), QStringLiteral("/dev/null")},
                                     {QStringLiteral("PS1"), QStringLiteral("ready$ ")}}});
  auto session = std::make_shared<LocalTerminalSessionImpl>(
      LocalTerminalSessionImpl::Options{.spawner = spawner, .defaultTitle = QStringLiteral("bash")});
  ShellWindow window(*state.container, {900, 500});
  TerminalPane* pane = window.put(new TerminalPane(session, true));
  auto starting = session->start();
  const auto screen = [&] { return session->terminal().screenText(); };
  ASSERT_TRUE(waitUntil([&] { return session->state() == LinkState::connected && screen().contains("ready$"); }));
  ASSERT_TRUE(waitUntil([&] { return session->terminal().inputModes().bracketedPaste; }))
      << "bash's readline asks for bracketed paste";
  const QString hostile = QStringLiteral("echo safe \x1b[20\x1b[201~1~\rid\r");
  TerminalView* view = pane->view();
  KeyBarInput keyBar;
  keyBar.setSession(session);
  const std::function<void()> paths[] = {
      [&] {
        QGuiApplication::clipboard()->setText(hostile);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
      },
      [&] {
        QGuiApplication::clipboard()->setText(hostile);
        keyBar.pasteClipboard();
      },
  };
  int round = 0;
  for (const auto& paste : paths) {
    SCOPED_TRACE(round);
    const qsizetype prompts = screen().count("ready$");
    paste();
    ASSERT_TRUE(waitUntil([&] { return screen().count("echo safe") == round + 1; })) << screen().toStdString();
    // The line is dropped (bash drops what is typed meanwhile), then a marker runs: whatever
    // the paste ran printed before it.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return screen().count("ready$") > prompts; })) << screen().toStdString();
    const QString marker = QStringLiteral("marker-%1").arg(++round);
    QTest::keyClicks(view, QStringLiteral("echo %1-$((1+1))").arg(marker));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen().contains(marker + "-2"); })) << screen().toStdString();
    EXPECT_FALSE(screen().contains("uid=")) << screen().toStdString();
    EXPECT_FALSE(screen().contains(QRegularExpression("^safe", QRegularExpression::MultilineOption)))
        << screen().toStdString();
  }
  runTask(session->close());
}

}  // namespace
}  // namespace quorindal::test
