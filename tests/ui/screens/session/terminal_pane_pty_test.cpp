#include "ssh/local/local_terminal.h"
#include "ssh/terminal/terminal_emulator.h"
#include "support/private_multiplexer.h"
#include "support/run_task.h"
#include "support/test_pty_spawner.h"
#include "ui/screens/session/key_bar/key_bar_input.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/shell_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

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

const QStringList kTmux{QStringLiteral("-L"), QStringLiteral("wheel"), QStringLiteral("-f"),
                        QStringLiteral("/dev/null")};

QString tmux(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("tmux"), kTmux + arguments);
  process.waitForFinished(10000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString paneFormat(const QString& pane, const QString& format) {
  return tmux({QStringLiteral("display-message"), QStringLiteral("-p"), QStringLiteral("-t"), pane, format});
}

// What tmux shows of a pane, row by row: its copy mode's view when it is scrolled back.
QStringList tmuxRows(const QString& pane) {
  const int position = paneFormat(pane, QStringLiteral("#{scroll_position}")).toInt();
  const int height = paneFormat(pane, QStringLiteral("#{pane_height}")).toInt();
  const QString capture =
      tmux({QStringLiteral("capture-pane"), QStringLiteral("-p"), QStringLiteral("-t"), pane, QStringLiteral("-S"),
            QString::number(-position), QStringLiteral("-E"), QString::number(height - 1 - position)});
  return capture.split(QLatin1Char('\n'));
}

// The view's painted rows cut to a pane's columns, against tmux's own rows for it. The first row
// is left out: in copy mode tmux draws its position over it.
QString paintedAgainstTmux(const TerminalView& view, const QString& pane) {
  const int left = paneFormat(pane, QStringLiteral("#{pane_left}")).toInt();
  const int top = paneFormat(pane, QStringLiteral("#{pane_top}")).toInt();
  const int width = paneFormat(pane, QStringLiteral("#{pane_width}")).toInt();
  const QStringList theirs = tmuxRows(pane);
  const QStringList painted = view.paintedRows();
  QString differences;
  for (qsizetype r = 1; r < theirs.size(); ++r) {
    const QString ours = painted.value(top + r).mid(left, width).trimmed();
    if (ours != theirs[r].trimmed())
      differences += QStringLiteral("row %1: painted '%2', tmux '%3'\n").arg(r).arg(ours, theirs[r]);
  }
  return differences;
}

// tmux with the mouse on, as host sessions run it, in a local terminal on a real
// pseudo-terminal, its one pane printing 3000 numbered rows.
class TmuxInAPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString command = QStringLiteral("tmux ") + kTmux.join(u' ') +
                            QStringLiteral(
                                " new-session \"seq -f 'left %g' 1 3000; exec cat\" \\; set -g mouse on \\;"
                                " set -g status off");
    spawner.setShell(LocalShell{QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), command},
                                std::nullopt,
                                {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                 {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")},
                                 {QStringLiteral("TERM"), QStringLiteral("xterm-256color")},
                                 {QStringLiteral("TMUX_TMPDIR"), sockets.tmuxFolder()}}});
    session = std::make_shared<LocalTerminalSessionImpl>(
        LocalTerminalSessionImpl::Options{.spawner = spawner, .defaultTitle = QStringLiteral("pty")});
    window = std::make_unique<ShellWindow>(*state.container, QSize(900, 500));
    pane = window->put(new TerminalPane(session, true));
    starting.emplace(session->start());
    view = pane->view();
    ASSERT_TRUE(waitUntil([&] {
      return session->state() == LinkState::connected && session->terminal().screenText().contains("left 3000") &&
             paneFormat("%0", "#{pane_width}").toInt() == pane->controller().screen().columns();
    })) << session->terminal().screenText().toStdString()
        << paneFormat("%0", "#{pane_width}x#{pane_height}").toStdString() << " "
        << pane->controller().screen().columns() << "x" << pane->controller().screen().rows();
  }
  void TearDown() override {
    if (session) runTask(session->close());
  }
  QPointF at(int row, int column) const {
    const QSizeF cell = view->look().cell();
    return {12 + (column + 0.3) * cell.width(), 8 + (row + 0.5) * cell.height()};
  }
  void wheelUp(int row, int column) {
    QWheelEvent wheel(at(row, column), view->mapToGlobal(at(row, column)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
  }

  PrivateMultiplexer sockets;
  ShellState state;
  TestPtySpawner spawner{LocalShell{}};
  std::shared_ptr<LocalTerminalSessionImpl> session;
  std::unique_ptr<ShellWindow> window;
  TerminalPane* pane = nullptr;
  TerminalView* view = nullptr;
  std::optional<QCoro::Task<void>> starting;
};

// The wheel scrolls tmux's copy mode, which moves the rows with line insertions on the alternate
// screen: the view must paint what tmux holds. Split in two, the wheel scrolls the pane under the
// pointer.
TEST_F(TmuxInAPaneTest, TheWheelScrollsThePaneUnderThePointerAndTheViewPaintsWhatTmuxHolds) {
  wheelUp(5, 10);
  wheelUp(5, 10);
  EXPECT_TRUE(waitUntil([&] { return paneFormat("%0", "#{scroll_position}").toInt() > 0; }));
  QString differences;
  EXPECT_TRUE(waitUntil([&] { return (differences = paintedAgainstTmux(*view, "%0")).isEmpty(); }))
      << differences.toStdString();

  tmux({"send-keys", "-t", "%0", "-X", "cancel"});
  tmux({"split-window", "-h", "-t", "%0", "seq -f 'right %g' 1 3000; exec cat"});
  ASSERT_TRUE(waitUntil([&] { return session->terminal().screenText().contains("right 3000"); }))
      << session->terminal().screenText().toStdString();
  const int right = paneFormat("%1", "#{pane_left}").toInt();
  wheelUp(5, right + 4);
  wheelUp(5, right + 4);
  EXPECT_TRUE(waitUntil([&] { return paneFormat("%1", "#{scroll_position}").toInt() > 0; }))
      << "the pane under the pointer scrolls";
  EXPECT_EQ(paneFormat("%0", "#{pane_in_mode}"), "0") << "not the pane at the last pointer report";
  EXPECT_TRUE(waitUntil([&] { return (differences = paintedAgainstTmux(*view, "%1")).isEmpty(); }))
      << differences.toStdString();
}

// A drag selects in tmux, which copies through the terminal: the text reaches this computer's
// clipboard.
TEST_F(TmuxInAPaneTest, ADragInTmuxCopiesToTheSystemClipboard) {
  const QStringList rows = tmuxRows("%0");
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // At a hand's pace: tmux leaves out the copy to a client with a redraw pending (entering copy
  // mode makes one), which events sent at once would meet.
  QTest::mousePress(view, Qt::LeftButton, {}, at(2, 0).toPoint());
  for (const QPointF point : {at(2, 5), at(3, 2), at(3, 6)}) {
    QTest::qWait(100);
    QMouseEvent move(QEvent::MouseMove, point, view->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &move);
  }
  QTest::qWait(100);
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(3, 6).toPoint());
  const auto copied = [] { return QGuiApplication::clipboard()->text(); };
  EXPECT_TRUE(waitUntil([&] { return copied() != "before"; })) << "nothing reached the clipboard";
  EXPECT_EQ(copied().toStdString(), tmux({"show-buffer"}).toStdString()) << "tmux's own copy";
  EXPECT_TRUE(copied().startsWith(rows.value(2) + "\n" + rows.value(3).left(6))) << copied().toStdString();
}

}  // namespace
}  // namespace quorindal::test
