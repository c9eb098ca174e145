/*
 * Checks how the terminal pane and its controller select, copy, paste, jump, paint and send keys,
 * with a session whose host output is fed straight into its emulator. Each test adds text to the
 * emulator, waits until it is parsed, then acts through the controller or through mouse, wheel and
 * key events on the view. Results are read from the controller's selection, the grabbed pixels,
 * the system clipboard, or the text the emulator hands to its output handler. The clipboard is
 * shared by the whole process, so tests put a known text there before checking what a copy did.
 * Checks that depend on output must come after the helper that settles the emulator.
 */
#include "ui/screens/session/terminal/terminal_pane.h"

#include "ssh/terminal/terminal_emulator.h"
#include "support/run_task.h"
#include "ui/screens/session/terminal/terminal_font_size_indicator.h"
#include "ui/screens/session/terminal/terminal_pane_controller.h"
#include "ui/screens/session/terminal/terminal_search.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"

#include "support/run_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Flushes until the emulator reports that nothing is left to parse, then runs the queued events so
// that whatever listens to the emulator has reacted too. Reading the screen or the sent text
// before this could see a half-parsed state.
void settle(TerminalEmulator& terminal) {
  waitUntil([&terminal] { return terminal.flush(); });  // a large backlog is not waited for at once
  QCoreApplication::processEvents();
}

void connect(SessionWithTerminal& session, LinkState state = LinkState::connected) {
  // The state is stored before the signal goes out, because listeners that read the status on the
  // signal must find the new one. With another state passed, the same helper also takes the link
  // down.
  session.status.state = state;
  Q_EMIT session.linkChanged();
}

// The lines as a host prints them: "line 0" … "line N-1".
void printLines(SessionWithTerminal& session, int from, int to) {
  QString text;
  for (int i = from; i < to; ++i) text += QStringLiteral("line %1\r\n").arg(i);
  session.emulator.addText(text);
  settle(session.emulator);
}

// Selections and matches hold line numbers that stay with their text when older lines are pushed
// out. That is what lets a match found earlier still be copied or jumped to after more output.
TEST(TerminalPaneControllerTest, CopyAndJumpTakeTheTextTheUserSawOnAFullScrollback) {
  auto session = test::session("s1");
  TerminalPaneController controller(session->emulator);
  // A full scrollback: every further line pushes the oldest out.
  printLines(*session, 0, TerminalModel::kDefaultScrollbackLimit + 100);
  const QList<TerminalMatch> hits = searchTerminalText(session->emulator, "line 9500");
  ASSERT_EQ(hits.size(), 1);
  const TerminalSelection seen{{hits[0].line, 0}, {hits[0].line, 9}};
  controller.setSelection(seen);
  ASSERT_EQ(controller.selectedText(), "line 9500");

  printLines(*session, TerminalModel::kDefaultScrollbackLimit + 100, TerminalModel::kDefaultScrollbackLimit + 600);
  EXPECT_EQ(controller.selectedText(), "line 9500") << "500 more lines move neither the copy nor its text";
  ASSERT_TRUE(controller.copy());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "line 9500");
  // Clears the selection so that the text read after the jump can only come from the jump itself.
  controller.setSelection(std::nullopt);
  ASSERT_TRUE(controller.jump(hits[0].line, hits[0].startColumn, hits[0].endColumn));
  EXPECT_EQ(controller.selectedText(), "line 9500");
  EXPECT_LE(controller.screen().viewTop(), hits[0].line) << "the jump brings the line into sight";
  EXPECT_GT(controller.screen().viewTop() + controller.screen().rows(), hits[0].line);

  // Once the line has left the scrollback, nothing: not the text that took its place.
  printLines(*session, 20000, 30000);
  // A known text on the clipboard shows that a copy that fails leaves it as it was, instead of
  // emptying it.
  QGuiApplication::clipboard()->setText("before");
  // Setting a selection on a line that is gone is allowed; it simply yields no text, and the copy
  // then reports false.
  controller.setSelection(seen);
  EXPECT_EQ(controller.selectedText(), "");
  EXPECT_FALSE(controller.copy());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_FALSE(controller.jump(hits[0].line, 0, 4));
  // The first line's number plus the count is one past the last line held, the nearest number that
  // a jump must refuse.
  EXPECT_FALSE(controller.jump(session->emulator.firstLine() + session->emulator.lineCount(), 0, 4))
      << "a line not yet written";
}

TEST(TerminalPaneControllerTest, AJumpPastTheWidthSelectsToTheWidthAndSelectAllTakesTheWholeBuffer) {
  auto session = test::session("s1");
  TerminalPaneController controller(session->emulator);
  printLines(*session, 0, 40);
  const qint64 line = searchTerminalText(session->emulator, "line 39").value(0).line;
  // Column 5 is just after "line ", and 500 is far beyond the row. The end is cut to the 80
  // columns of the screen, which leaves "39" as the selected text.
  ASSERT_TRUE(controller.jump(line, 5, 500));
  EXPECT_EQ(controller.selection()->to().column, 80);
  EXPECT_EQ(controller.selectedText(), "39");
  controller.selectAll();
  EXPECT_TRUE(controller.selectedText().startsWith("line 0\nline 1\n"));
  // Trimmed because the buffer goes on after the last printed line with at least the empty row the
  // cursor is on.
  EXPECT_TRUE(controller.selectedText().trimmed().endsWith("line 39"))
      << controller.selectedText().right(20).toStdString();
}

TEST(TerminalPaneControllerTest, KeysAndPastesGoThroughTheEncodersAndNothingWhileTheLinkIsDown) {
  auto session = test::session("s1");
  QString sent;
  session->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  TerminalPaneController controller(session->emulator);
  // A case with a paste text goes through the paste path and ignores the key fields; one without
  // it is a key press. In both, line feeds and keys are compared as the exact bytes sent.
  const struct {
    const char* modes;  // what the program printed first
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    const char* paste;
    const char* expected;
  } cases[] = {
      {"", Qt::Key_Up, Qt::NoModifier, "", nullptr, "\x1b[A"},
      {"\x1b[?1h", Qt::Key_Up, Qt::NoModifier, "", nullptr, "\x1bOA"},
      {"\x1b[?1h", Qt::Key_Left, Qt::AltModifier, "", nullptr, "\x1b[1;3D"},
      {"", Qt::Key_C, Qt::ControlModifier, "\x03", nullptr, "\x03"},
      {"", 0, {}, nullptr, "ls\nrm -rf x\n", "ls\rrm -rf x\r"},
      {"\x1b[?2004h", 0, {}, nullptr, "a\x1b[201~\nrm -rf x\n", "\x1b[200~a[201~\rrm -rf x\r\x1b[201~"},
  };
  for (const auto& c : cases) {
    // All cases share one emulator, so application cursor keys and bracketed paste are switched
    // off before each case sets its own modes. Otherwise the second case's mode would still hold
    // for the ones after it.
    session->emulator.addText(QStringLiteral("\x1b[?1l\x1b[?2004l") + QString::fromLatin1(c.modes));
    settle(session->emulator);
    sent.clear();
    if (c.paste) {
      // In the last case the escape character is dropped from the pasted text, so its end marker
      // arrives as plain "[201~". The only real end marker is the one added after the text, and
      // each line feed is sent as a carriage return.
      controller.paste(QString::fromLatin1(c.paste));
    } else {
      EXPECT_TRUE(controller.keyPress(c.key, c.modifiers, QString::fromLatin1(c.text)));
    }
    EXPECT_EQ(sent.toLatin1(), QByteArray(c.expected)) << c.modes << " " << c.key;
  }

  sent.clear();
  QGuiApplication::clipboard()->setText("echo hi\n");
  // Bracketed paste is still on from the last case, since the modes are reset only at the start of
  // a loop pass. The "\x16" is the character that the key itself would type, and it must not be
  // sent.
  EXPECT_TRUE(controller.keyPress(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16"));
  EXPECT_EQ(sent, "\x1b[200~echo hi\r\x1b[201~") << "Ctrl+Shift+V pastes (bracketed here), it does not send Ctrl+V";

  controller.setReadOnly(true);
  sent.clear();
  // The key still counts as handled although nothing is sent. Key presses, pastes and typed text
  // are three separate ways out, so each is tried.
  EXPECT_TRUE(controller.keyPress(Qt::Key_A, Qt::NoModifier, "a"));
  controller.paste("x");
  controller.typeText("é");
  EXPECT_EQ(sent, "") << "nothing goes out while the link is down";
}

class TerminalPaneTest : public ::testing::Test {
 protected:
  // Each call replaces the window of the one before, so a test that mounts twice keeps only the
  // later window.
  TerminalPane* mount(std::shared_ptr<SessionWithTerminal> s) {
    window = std::make_unique<ShellWindow>(*state.container, QSize(900, 500));
    return window->put(new TerminalPane(std::move(s), true));
  }
  // Declared before the window, so it is destroyed after it: the window is built on this state's
  // container and must not outlive it.
  ShellState state;
  std::unique_ptr<ShellWindow> window;
};

// The point is in the image's own pixels, so callers must scale widget coordinates by the device
// pixel ratio first.
QColor colorAt(const QImage& image, QPointF point) { return image.pixelColor(point.toPoint()); }

TEST_F(TerminalPaneTest, AColourPatternIsDrawnInThePalettesExactColours) {
  auto s = state.open("s1");
  connect(*s);
  TerminalPane* pane = mount(s);
  // Each cell pair on its own background: the 16 ANSI colours, some of the 240 others, RGB.
  const QList<int> indexed{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 46, 196, 231, 232, 244, 255};
  QString pattern;
  // Two blanks for each colour: the entry at position i covers columns 2i and 2i+1. The 24 entries
  // fill columns 0 to 47, and the RGB colour follows in columns 48 and 49.
  for (const int index : indexed) pattern += QStringLiteral("\x1b[48;5;%1m  ").arg(index);
  pattern += QStringLiteral("\x1b[48;2;12;34;56m  \x1b[0m\r\n\x1b[41mred\x1b[0m \x1b[7mrev\x1b[0m");
  s->emulator.addText(pattern);
  settle(s->emulator);
  TerminalView* view = pane->view();
  view->takeFrameNow();
  const QImage image = view->grab().toImage();
  const TerminalLook& look = view->look();
  const qint64 top = pane->controller().screen().viewTop();
  const QSizeF cell = look.cell();
  const qreal ratio = image.devicePixelRatio();
  // Near the top of a cell, where no glyph reaches.
  const auto centre = [&](qint64 line, int column) {
    // 12 and 8 are the margins left of and above the first cell. The line is a buffer line, so the
    // view's top is subtracted to get the row, and the ratio turns the result into image pixels.
    return QPointF(12 + (column + 0.5) * cell.width(), 8 + (line - top) * cell.height() + 1) * ratio;
  };
  // The expected colours from index 16 on, in the order of the list above. The cube counts 16 +
  // 36r + 6g + b with steps 0 to 5, so 21 is full blue, 46 full green and 196 full red. The greys
  // are 8 + 10n from 232 on, so 244 is 8 + 120 = 128.
  const QList<QColor> cube{
      {0, 0, 0},       QColor(0, 0, 255),     QColor(0, 255, 0),    QColor(255, 0, 0), QColor(255, 255, 255),
      QColor(8, 8, 8), QColor(128, 128, 128), QColor(238, 238, 238)};
  const TerminalColorTheme& colors = look.colors();
  for (int i = 0; i < indexed.size(); ++i) {
    // The first 16 colours belong to the theme, the others are fixed. The list starts with 0 to 15
    // in order, so a position below 16 is also the colour's index.
    const QColor expected = i < 16 ? colors.ansi[size_t(i)] : cube[i - 16];
    EXPECT_EQ(colorAt(image, centre(top, 2 * i + 1)), expected) << "colour " << indexed[i];
  }
  EXPECT_EQ(colorAt(image, centre(top, 2 * int(indexed.size()))), QColor(12, 34, 56));
  // The second row reads "red rev": column 1 lies in the red word and column 5 in the reversed
  // one. The row two below it was never written, so it shows the plain background.
  EXPECT_EQ(colorAt(image, centre(top + 1, 1)), colors.ansi[1]);
  EXPECT_EQ(colorAt(image, centre(top + 1, 5)), colors.foreground) << "reverse video takes the text colour";
  EXPECT_EQ(colorAt(image, centre(top + 3, 40)), colors.background);
}

TEST_F(TerminalPaneTest, AReconnectingSessionIsDimmedAndTakesNoKeys) {
  auto s = state.open("s1");
  QString sent;
  s->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  connect(*s);
  TerminalPane* pane = mount(s);
  QTest::keyClicks(pane->view(), "ls");
  EXPECT_EQ(sent, "ls");
  EXPECT_EQ(pane->view()->opacity(), 1.0);

  connect(*s, LinkState::reconnecting);
  // Drops the "ls" from before, so that an empty result means that the keys typed while
  // reconnecting were held back.
  sent.clear();
  QTest::keyClicks(pane->view(), "rm");
  EXPECT_EQ(sent, "");
  EXPECT_DOUBLE_EQ(pane->view()->opacity(), 0.55);
  connect(*s);
  EXPECT_EQ(pane->view()->opacity(), 1.0);
}

TEST_F(TerminalPaneTest, APendingJumpWaitsForItsSessionsPane) {
  auto s1 = state.open("s1");
  auto s2 = state.open("s2");
  s1->print({"alpha", "needle here", "omega"});
  const QList<TerminalMatch> hits = searchTerminalText(s1->emulator, "needle");
  ASSERT_EQ(hits.size(), 1);
  auto jumps = state.container->read(terminalJumpProvider);
  // The jump is set before any pane is mounted and names its session by id, so it has to wait in
  // the provider until a pane of that session comes.
  jumps->set(TerminalJump{"s1", hits[0].line, hits[0].startColumn, hits[0].endColumn});
  TerminalPane* other = mount(s2);
  // Runs the queued events before looking, so that a pane that wrongly took the jump would have
  // done it by now.
  QCoreApplication::processEvents();
  EXPECT_TRUE(jumps->value().has_value()) << "another session's pane leaves it";
  EXPECT_FALSE(other->controller().selection().has_value());

  auto* pane = window->put(new TerminalPane(s1, false));
  // The matching pane uses the jump up: the provider is empty afterwards, and the match is that
  // pane's selection.
  QCoreApplication::processEvents();
  EXPECT_FALSE(jumps->value().has_value());
  EXPECT_EQ(pane->controller().selectedText(), "needle");
}

TEST_F(TerminalPaneTest, TheMenusCopyTakesTheSelectionSeenWhenItOpenedAndOffersPasteOnlyWhileConnected) {
  auto s = state.open("s1");
  connect(*s);
  TerminalPane* pane = mount(s);
  printLines(*s, 0, TerminalModel::kDefaultScrollbackLimit + 50);
  const qint64 line = searchTerminalText(s->emulator, "line 10040").value(0).line;
  pane->controller().setSelection(TerminalSelection{{line, 0}, {line, 10}});
  const auto openMenu = [&] {
    // A right click opens the menu as a modal route. The lambda returns null when no route opened,
    // which the callers check before using the panel.
    QTest::mouseClick(pane->view(), Qt::RightButton, {}, QPoint(100, 100));
    VoModalRoute* route = window->route();
    return route ? route->findChild<VoMenuPanel*>("menu-panel") : nullptr;
  };
  VoMenuPanel* panel = openMenu();
  ASSERT_NE(panel, nullptr);
  // The menu's height with Paste in it, kept to compare with the one opened while reconnecting:
  // exactly one row less means that one entry is gone.
  const int withPaste = panel->sizeHint().height();
  // Output arrives and the scrollback moves on while the menu is open.
  printLines(*s, 20000, 20500);
  QGuiApplication::clipboard()->setText("before");
  // The first row is Copy. It must give the line selected before the 500 further lines arrived;
  // the wait is there because the click's effect may come later.
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center());
  EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == "line 10040"; }))
      << QGuiApplication::clipboard()->text().toStdString();

  connect(*s, LinkState::reconnecting);
  panel = openMenu();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(withPaste - panel->sizeHint().height(), panel->rowHeight()) << "no Paste while reconnecting";
  // With Paste gone, the second row selects everything, so the selection starts at the oldest line
  // still held.
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
  EXPECT_TRUE(waitUntil([&] { return pane->controller().selection()->from().line == s->emulator.firstLine(); }));
}

TEST_F(TerminalPaneTest, ASelectionMadeWithThePointerIsPastedByTheMiddleButton) {
  auto s = state.open("s1");
  QString sent;
  s->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  connect(*s);
  TerminalPane* pane = mount(s);
  s->print({"uptime", "df -h"});
  TerminalView* view = pane->view();
  view->takeFrameNow();
  const QSizeF cell = view->look().cell();
  const qint64 top = pane->controller().screen().viewTop();
  const qint64 line = searchTerminalText(s->emulator, "df -h").value(0).line;
  const auto at = [&](int column) {
    // Aims at the left part of a cell, so a drag ends just before the column it names: from 0 to 5
    // takes the five characters of "df -h".
    return QPoint(int(12 + (column + 0.3) * cell.width()), int(8 + (line - top + 0.5) * cell.height()));
  };
  QGuiApplication::clipboard()->setText("clipboard");
  QTest::mousePress(view, Qt::LeftButton, {}, at(0));
  // No button changes during a move, but the left one is given as held, which makes this move a
  // drag.
  QMouseEvent drag(QEvent::MouseMove, at(5), view->mapToGlobal(at(5)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &drag);
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(5));
  ASSERT_EQ(pane->controller().selectedText(), "df -h");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "clipboard") << "selecting leaves the clipboard alone";

  // The clipboard holds another text here, so what is sent shows that the middle button pastes the
  // selection. The click lies right of the text: its place does not matter.
  QTest::mouseClick(view, Qt::MiddleButton, {}, at(20));
  EXPECT_EQ(sent, "df -h");
  connect(*s, LinkState::reconnecting);
  sent.clear();
  QTest::mouseClick(view, Qt::MiddleButton, {}, at(20));
  EXPECT_EQ(sent, "") << "nothing pasted blind while the link is down";
}

// The point of the widget over a cell of the view (its left part, so it names that cell).
QPoint cellPoint(const TerminalView& view, int row, int column) {
  const QSizeF cell = view.look().cell();
  // Rows count from the top of the view, not from the start of the buffer. Cell 0,0 gives a point
  // 0.3 of a cell right of the left margin of 12 and half a cell below the top margin of 8.
  return QPoint(int(12 + (column + 0.3) * cell.width()), int(8 + (row + 0.5) * cell.height()));
}

// Press, one move and release, all with the same modifiers, as the view may look at them at each
// step. The release is at the point of the move, so the selection ends there.
void drag(TerminalView* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
  QTest::mousePress(view, Qt::LeftButton, modifiers, from);
  QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
}

TEST_F(TerminalPaneTest, AWheelReportNamesTheCellUnderThePointer) {
  auto s = state.open("s1");
  QString sent;
  s->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  connect(*s);
  TerminalPane* pane = mount(s);
  // Clicks only, as tmux asks: the pointer's moves are not reported before the wheel.
  s->emulator.addText("\x1b[?1000h\x1b[?1006h");
  settle(s->emulator);
  TerminalView* view = pane->view();
  view->takeFrameNow();
  // Reports count from 1 and put the column first: row 5, column 10 becomes "11;6". Button 64 is
  // the wheel up and 65 the wheel down. A delta of 120 is one notch, so 240 sends two reports.
  const struct {
    int row;
    int column;
    int delta;
    const char* expected;
  } cases[] = {
      {5, 10, 120, "\x1b[<64;11;6M"}, {2, 40, -120, "\x1b[<65;41;3M"}, {0, 0, 240, "\x1b[<64;1;1M\x1b[<64;1;1M"}};
  for (const auto& c : cases) {
    sent.clear();
    const QPointF at = cellPoint(*view, c.row, c.column);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_EQ(sent.toStdString(), c.expected) << c.row << "," << c.column;
  }
}

// With the pointer reported to the program, Shift selects for the user; lines end where their
// text ends, however far right the drag went.
TEST_F(TerminalPaneTest, AShiftDragCopiesLinesWithoutTheirTrailingBlanks) {
  auto s = state.open("s1");
  connect(*s);
  TerminalPane* pane = mount(s);
  s->emulator.addText("\x1b[?1000h\x1b[?1006h\x1b[H\x1b[2Jfirst line\r\nsecond\r\nthird one here");
  settle(s->emulator);
  TerminalView* view = pane->view();
  view->takeFrameNow();
  // In the first case the drag ends at column 30 of "second", which has six characters, and the
  // blanks after them are not copied. In the second, column 6 is where "line" starts in "first
  // line".
  const struct {
    int fromRow, fromColumn, toRow, toColumn;
    const char* expected;
  } cases[] = {
      {0, 0, 1, 30, "first line\nsecond"},
      {0, 6, 0, 40, "line"},
      {1, 0, 2, 5, "second\nthird"},
      {0, 0, 2, 60, "first line\nsecond\nthird one here"},
  };
  for (const auto& c : cases) {
    drag(view, cellPoint(*view, c.fromRow, c.fromColumn), cellPoint(*view, c.toRow, c.toColumn), Qt::ShiftModifier);
    EXPECT_EQ(pane->controller().selectedText().toStdString(), c.expected);
    // Emptied for each case, so that a copy that did nothing cannot pass on the text left by the
    // case before.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.expected);
  }
}

// The highlight marks text: it goes when that text scrolls away from under it or changes, and
// follows text that keeps its lines (output scrolling the primary screen up).
TEST_F(TerminalPaneTest, TheSelectionGoesWhenItsTextMovesAwayOrChanges) {
  // Positions in the output count from 1, so "\x1b[3;1H" writes on row 2, the first selected one.
  // Row 999 is cut to the last row, where line feeds scroll: the primary screen moves rows into
  // the scrollback with their numbers, the alternate screen has none to keep them. The last case
  // shows that the text counts, not the writing.
  const struct {
    const char* name;
    const char* setup;  // then rows 2 and 3 are selected
    const char* output;
    bool kept;
  } cases[] = {
      {"output below it", "", "more\r\n", true},
      {"the primary screen scrolls up", "", "\x1b[999;1H\n\n\n", true},
      {"the primary screen scrolls down", "", "\x1b[H\x1bM", false},
      {"the alternate screen scrolls up", "\x1b[?1049h", "\x1b[999;1H\n", false},
      {"tmux's copy mode goes a line back", "\x1b[?1049h", "\x1b[H\x1b[1Lolder", false},
      {"its text is written over", "", "\x1b[3;1Hsomething else", false},
      {"written over with the same text", "", "\x1b[3;1Hline 2", true},
  };
  int opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, so the alternate screen or scrolled rows of one case do not
    // carry into the next.
    auto s = state.open(QStringLiteral("s%1").arg(++opened));
    connect(*s);
    TerminalPane* pane = mount(s);
    // The setup comes first, so the clearing and the ten lines land on the screen it switched to.
    QString text = QString::fromLatin1(c.setup) + "\x1b[H\x1b[2J";
    for (int i = 0; i < 10; ++i) text += QStringLiteral("line %1\r\n").arg(i);
    s->emulator.addText(text);
    settle(s->emulator);
    TerminalView* view = pane->view();
    view->takeFrameNow();
    const qint64 top = pane->controller().screen().screenTop();
    pane->controller().setSelection(TerminalSelection{{top + 2, 0}, {top + 3, 6}});
    ASSERT_EQ(pane->controller().selectedText(), "line 2\nline 3");
    s->emulator.addText(QString::fromLatin1(c.output));
    settle(s->emulator);
    // The selection is judged only after the output is parsed and the view has taken a frame with
    // it.
    view->takeFrameNow();
    EXPECT_EQ(pane->controller().selection().has_value(), c.kept);
    if (c.kept) {
      EXPECT_EQ(pane->controller().selectedText(), "line 2\nline 3");
    }
    // Takes the window down before the next case opens its session and mounts a pane of its own.
    window.reset();
  }
}

// tmux, vim and others copy through the terminal (OSC 52): the text reaches this computer's
// clipboard; a request to read it is never answered.
TEST_F(TerminalPaneTest, AProgramsCopyReachesTheSystemClipboard) {
  auto s = state.open("s1");
  QString sent;
  s->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  connect(*s);
  mount(s);
  QGuiApplication::clipboard()->setText("before");
  // The copied text travels as base64, so its line feed cannot disturb the sequence, which the
  // bell character ends.
  s->emulator.add("\x1b]52;c;" + QByteArray("copied\nin tmux").toBase64() + "\x07");
  EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == "copied\nin tmux"; }))
      << QGuiApplication::clipboard()->text().toStdString();
  s->emulator.add("\x1b]52;c;?\x07");
  // The request must be parsed before the check, or an empty result could just mean that it had
  // not been read yet.
  settle(s->emulator);
  EXPECT_EQ(sent, "");
}

TEST(TerminalFontSizeTextTest, WholeSizesWithoutDecimalsAndTheFrenchComma) {
  // A whole size drops its decimals in both languages, so 28 in French has no comma, while 12.5
  // changes only its decimal sign.
  const struct {
    double size;
    bool french;
    const char* text;
  } cases[] = {{12, false, "12 pt"}, {12.5, false, "12.5 pt"}, {12.5, true, "12,5 pt"}, {28, true, "28 pt"}};
  for (const auto& c : cases) EXPECT_EQ(terminalFontSizeText(c.size, c.french), c.text) << c.size;
}

}  // namespace
}  // namespace quorindal::test
