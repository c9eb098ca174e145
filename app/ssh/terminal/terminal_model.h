#pragma once

#include "ssh/terminal/terminal_cell.h"
#include "ssh/terminal/terminal_screen.h"
#include "ssh/terminal/terminal_word_separators.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

struct VTerm;
struct VTermState;

namespace quorindal {

// A place in the buffer: `line` counts from the oldest scrollback line, `column` from 0.
struct TerminalPoint {
  int line = 0;
  int column = 0;
  friend auto operator<=>(const TerminalPoint&, const TerminalPoint&) = default;
};

// Columns [startColumn, endColumn) of one buffer line.
struct TerminalRange {
  int line = 0;
  int startColumn = 0;
  int endColumn = 0;
  friend bool operator==(const TerminalRange&, const TerminalRange&) = default;
};

enum class TerminalCursorShape { block, underline, bar };
// Which pointer events the program asked to receive (xterm mouse modes).
enum class TerminalMouseMode { none, click, drag, move };

// The xterm-256color emulator of one terminal tab: libvterm's state parses the host's
// output given to `write` and the model keeps the cells (its own screens, so a scroll moves
// no cell). Keystrokes and the emulator's own replies come out through the output handler,
// and the view draws the screen and the scrollback from the accessors below. The primary
// screen keeps a bounded scrollback; the alternate screen (full-screen programs) has none.
// Lines are addressed as one buffer: scrollback lines first, then the screen rows.
// UI thread only.
class TerminalModel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultScrollbackLimit = 10000;

  explicit TerminalModel(const QSet<char16_t>& wordSeparators = terminalWordSeparators(), int columns = 80,
                         int rows = 24, QObject* parent = nullptr);
  ~TerminalModel() override;
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  // Host output with its escape sequences (what the output batcher gathers).
  void write(const QString& text);

  // Keystrokes and replies to the host's queries (cursor position, device attributes).
  void setOutputHandler(std::function<void(const QString& text)> handler);
  // Size changes made by the view.
  void setResizeHandler(std::function<void(int columns, int rows)> handler);
  void clearHandlers();

  // The view's size in cells; values below 1 are ignored. Updates the model, then tells the
  // resize handler when the size changed.
  void resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Sends pasted text as typed; inside bracketed-paste markers when the program asked for them.
  void paste(const QString& text);

  // Keyboard input from the view. `keyPress` takes a Qt key, its modifiers and the text the
  // key produced; it answers false for a key it does not translate (the view may use it).
  bool keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void sendCharacter(char32_t character, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Pointer input, in screen cells, for programs that asked for mouse reports. Buttons:
  // 1 left, 2 middle, 3 right, 4 and 5 the wheel.
  TerminalMouseMode mouseMode() const { return mouseMode_; }
  void mouseMove(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Focus reports, for programs that asked for them.
  void setFocused(bool focused);

  // The current buffer: scrollback plus screen lines on the primary screen, the screen alone
  // on the alternate one.
  int lineCount() const;
  int scrollbackLineCount() const;
  // Lines the bounded scrollback has let go since the start; a view adds the growth of this
  // count to keep a selection on the same text.
  qint64 droppedLineCount() const { return droppedLines_; }
  int scrollbackLimit() const { return scrollbackLimit_; }
  void setScrollbackLimit(int lines);
  TerminalLine line(int index) const;
  // Plain text of one buffer line, trailing blanks trimmed.
  QString lineText(int index) const;
  // The visible screen, every row trimmed, rows joined by '\n'.
  QString screenText() const;
  // The text between two points of the buffer, `to` excluded; lines end with '\n' and lose
  // their trailing blanks.
  QString textBetween(TerminalPoint from, TerminalPoint to) const;
  // The word under a cell, bounded by the word separators (double-click selection); a
  // separator or blank cell is a word of its own.
  TerminalRange wordAt(TerminalPoint point) const;

  // Cursor on the screen (x column, y row), and as a buffer line.
  QPoint cursorPosition() const { return cursor_; }
  int cursorLine() const { return lineCount() - rows_ + cursor_.y(); }
  bool isCursorVisible() const { return cursorVisible_; }
  bool isCursorBlinking() const { return cursorBlink_; }
  TerminalCursorShape cursorShape() const { return cursorShape_; }

  bool isAlternateScreen() const { return altScreen_; }
  // The program asked for the whole screen in reverse video.
  bool isReverseVideo() const { return reverseVideo_; }
  QString title() const { return title_; }

 Q_SIGNALS:
  // Something visible changed; sent once per write, resize or input that changed anything.
  // Like the title and the bell, it comes after the model finished the call, so a receiver
  // may use the model at once.
  void changed();
  void titleChanged(const QString& title);
  void bell();

 private:
  struct Callbacks;

  TerminalScreen& screen() { return altScreen_ && alternate_ ? *alternate_ : primary_; }
  const TerminalScreen& screen() const { return altScreen_ && alternate_ ? *alternate_ : primary_; }
  TerminalCell blank() const;
  TerminalLine screenLine(int row) const;
  // Takes a row that scrolled off the primary screen into the scrollback.
  void keepScrolledRow(TerminalLine& row);
  void resizeScreens(int columns, int rows, int& cursorRowDelta);
  void afterInput();
  void flushOutput();

  QSet<char16_t> separators_;
  VTerm* vterm_ = nullptr;
  VTermState* state_ = nullptr;
  int columns_;
  int rows_;
  TerminalScreen primary_;
  std::optional<TerminalScreen> alternate_;  // made when a program first asks for it
  TerminalCell pen_;                         // what the next character is written with
  std::function<void(const QString&)> outputHandler_;
  std::function<void(int, int)> resizeHandler_;
  QByteArray output_;  // what the emulator said during the current call
  std::deque<TerminalLine> scrollback_;
  int scrollbackLimit_ = kDefaultScrollbackLimit;
  qint64 droppedLines_ = 0;
  QPoint cursor_;
  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  TerminalCursorShape cursorShape_ = TerminalCursorShape::block;
  TerminalMouseMode mouseMode_ = TerminalMouseMode::none;
  bool altScreen_ = false;
  bool reverseVideo_ = false;
  QString title_;
  std::optional<QString> pendingTitle_;  // set while libvterm runs, announced after
  int pendingBells_ = 0;
  bool dirty_ = false;
};

}  // namespace quorindal
