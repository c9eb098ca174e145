#pragma once

#include "ssh/terminal/terminal_cell.h"
#include "ssh/terminal/terminal_input.h"
#include "ssh/terminal/terminal_parser.h"
#include "ssh/terminal/terminal_screen.h"
#include "ssh/terminal/terminal_scrollback.h"
#include "ssh/terminal/terminal_snapshot.h"
#include "ssh/terminal/terminal_word_separators.h"

#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace quorindal {

// A place in the buffer: `line` is an absolute line number (see terminal_snapshot.h),
// `column` counts from 0.
struct TerminalPoint {
  qint64 line = 0;
  int column = 0;
  friend auto operator<=>(const TerminalPoint&, const TerminalPoint&) = default;
};

// Columns [startColumn, endColumn) of one buffer line.
struct TerminalRange {
  qint64 line = 0;
  int startColumn = 0;
  int endColumn = 0;
  friend bool operator==(const TerminalRange&, const TerminalRange&) = default;
};

// The xterm-256color emulator of one terminal: our VT500-series parser reads the host's
// output given to `write`, and the model keeps the screens (primary and alternate) and the
// bounded scrollback of the primary one. Keystrokes and the replies to the host's queries
// come out through the output handler.
//
// Lines are numbered absolutely (terminal_snapshot.h): the current buffer holds the lines
// [firstLine(), firstLine() + lineCount()), the scrollback first, then the screen rows; on the
// alternate screen the buffer is the screen alone.
//
// Not thread-safe: one thread at a time (TerminalEmulator runs one on its own thread).
class TerminalModel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultScrollbackLimit = 10000;
  // Sizes past these are taken as these: no view is that large.
  static constexpr int kMaxColumns = 2000;
  static constexpr int kMaxRows = 1000;

  explicit TerminalModel(const QSet<char16_t>& wordSeparators = terminalWordSeparators(), int columns = 80,
                         int rows = 24, QObject* parent = nullptr);
  ~TerminalModel() override;
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  // Host output: UTF-8 with its escape sequences (what the output batcher gathers). A
  // character cut between two writes is completed by the second.
  void write(QByteArrayView bytes);
  void write(const QByteArray& bytes) { write(QByteArrayView(bytes)); }
  // As `write`, but stops once about `cells` cells were written, moved or erased by operations
  // on many cells at once (erasing, scrolling, filling, repeating), after the sequence that
  // passed the bound: a few bytes can ask for a screenful of work. Returns the bytes taken,
  // at least one; the caller gives the rest in a later call.
  qsizetype write(QByteArrayView bytes, qint64 cells);
  // Whether the current write did the work it was given: its parser asks after work that can be
  // large, and stops.
  bool pauseRequested() const { return workLeft_ < 0; }
  // Text given as such (the engine's own), written as its UTF-8 would be.
  void write(QStringView text);
  void write(const QString& text) { write(QStringView(text)); }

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
  TerminalMouseMode mouseMode() const { return inputModes_.mouseMode; }
  void mouseMove(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Focus reports, for programs that asked for them.
  void setFocused(bool focused);
  const TerminalInputModes& inputModes() const { return inputModes_; }

  // The current buffer: scrollback plus screen lines on the primary screen, the screen alone
  // on the alternate one.
  qint64 firstLine() const;
  int lineCount() const;
  int scrollbackLineCount() const;
  // The line of the screen's first row.
  qint64 screenTop() const { return scrollback_.dropped() + scrollback_.size(); }
  // Lines the bounded scrollback has let go since the start.
  qint64 droppedLineCount() const { return scrollback_.dropped(); }
  int scrollbackLimit() const { return scrollback_.limit(); }
  void setScrollbackLimit(int lines);
  // A line of the current buffer; an empty line for a number outside it. Screen rows have
  // the screen's width, scrollback lines end at their last written cell.
  TerminalLine line(qint64 line) const;
  // Plain text of one buffer line, trailing blanks trimmed.
  QString lineText(qint64 line) const;
  // The visible screen, every row trimmed, rows joined by '\n'.
  QString screenText() const;
  // The text between two points of the buffer, `to` excluded. Lines end with '\n' and lose
  // their trailing blanks, except a line that wraps into the next, which goes on unbroken.
  QString textBetween(TerminalPoint from, TerminalPoint to) const;
  // The word under a cell, bounded by the word separators (double-click selection); a
  // separator or blank cell is a word of its own.
  TerminalRange wordAt(TerminalPoint point) const;

  // The screen rows changed since `since` (0: all), as runs; see terminal_snapshot.h.
  TerminalSnapshot snapshot(quint64 since);
  // One buffer line as runs (for lines of the scrollback a view brings into sight).
  TerminalRowRuns runs(qint64 line) const;

  // Cursor on the screen (x column, y row), and as a buffer line.
  QPoint cursorPosition() const { return {cursorColumn_, cursorRow_}; }
  qint64 cursorLine() const { return screenTop() + cursorRow_; }
  bool isCursorVisible() const { return cursorVisible_; }
  bool isCursorBlinking() const { return cursorBlink_; }
  TerminalCursorShape cursorShape() const { return cursorShape_; }

  bool isAlternateScreen() const { return altScreen_; }
  // The program asked for the whole screen in reverse video.
  bool isReverseVideo() const { return reverseVideo_; }
  QString title() const { return title_; }
  // The folder the shell reported it is in (OSC 7), as a local path; empty until it does.
  QString workingDirectory() const { return workingDirectory_; }

 Q_SIGNALS:
  // Something visible changed; sent once per write, resize or input that changed anything.
  // Like the title and the bell, it comes after the model finished the call, so a receiver
  // may use the model at once.
  void changed();
  void titleChanged(const QString& title);
  void workingDirectoryChanged(const QString& path);
  void bell();
  // The host put text on the clipboard (OSC 52): the system clipboard, and/or the primary
  // selection. Host output can never read the clipboard: a request to is not answered.
  void clipboardWritten(const QString& text, bool clipboard, bool primary);

 private:
  struct ClipboardWrite {
    QString text;
    bool clipboard = false;
    bool primary = false;
  };

  // The parser tells the model what it finds through the private operations below.
  friend class TerminalParser<TerminalModel>;

  enum class Charset : quint8 { ascii, lineDrawing, british };
  // What DECSC saves and DECRC restores (a pending wrap is not kept).
  struct SavedCursor {
    int row = 0;
    int column = 0;
    TerminalStyle pen;
    bool protectedPen = false;
    bool originMode = false;
    bool autowrap = true;
    std::array<Charset, 4> charsets{};
    int shift = 0;
  };

  // Printing.
  void printAscii(const char* text, qsizetype length);
  Q_NEVER_INLINE void printAsciiRun(const char* text, qsizetype length);
  // Lines of plain text after a line feed, when the cursor is at the start of the bottom row.
  const char* printLines(const char* p, const char* end) {
    return cursorRow_ != rows_ - 1 || cursorColumn_ != 0 || altScreen_ ? p : printWholeLines(p, end);
  }
  const char* printWholeLines(const char* p, const char* end);
  // A line read ahead by stageColouredLines: where it starts, the pen and the last character
  // printed before it, its text's length and looks (as TerminalLine::looks).
  struct StagedLine {
    const char* start = nullptr;
    TerminalStyle pen;
    char32_t lastPrinted = 0;
    int length = 0;
    std::vector<TerminalLookRun> looks;
  };
  // Whole coloured lines after a line feed at the bottom (stageColouredLines), unless the first
  // byte rules them out or a line that could not be taken was met a few line feeds ago.
  const char* printColouredLines(const char* p, const char* end) {
    // A line that starts with anything but text, an escape or its CR is none of these.
    if (const auto first = static_cast<unsigned char>(*p); first - 0x20u >= 0x5Fu && first != 0x1B && first != '\r') {
      return p;
    }
    if (linesBeforeStaging_ > 0) {
      --linesBeforeStaging_;
      return p;
    }
    return stageColouredLines(p, end);
  }
  const char* stageColouredLines(const char* p, const char* end);
  const char* stageLine(const char* p, const char* end, StagedLine& line, char16_t* units, TerminalSequence& sgr);
  // UTF-8 text appended to the cursor's row while it fits; see TerminalParserHandler.
  const char* printText(const char* p, const char* end);
  const char* appendText(const char* p, const char* end);
  void print(const char32_t* codepoints, qsizetype count);
  void printCell(char32_t codepoint, int width);
  void combine(char32_t mark);
  void wrapLine();
  char32_t translate(char32_t codepoint) const;

  // Controls (terminal_model_controls.cpp).
  void execute(char32_t control);
  void spend(qint64 cells) { workLeft_ -= cells; }
  void escapeSequence(const TerminalSequence& sequence);
  // SGR goes straight to its operation: colourful output is mostly SGR sequences.
  void controlSequence(const TerminalSequence& sequence) {
    if (sequence.final == U'm' && sequence.leader == 0 && sequence.intermediateCount == 0) {
      selectGraphicRendition(sequence);
    } else {
      otherControlSequence(sequence);
    }
  }
  void otherControlSequence(const TerminalSequence& sequence);
  void privateControlSequence(const TerminalSequence& sequence);
  void setModes(const TerminalSequence& sequence, bool set);
  void setPrivateMode(int mode, bool set);
  void requestMode(const TerminalSequence& sequence);
  void selectGraphicRendition(const TerminalSequence& sequence);
  void operatingSystemCommand(std::u16string_view text);
  void clipboardCommand(const QString& value);
  void deviceControlString(const TerminalSequence& sequence, std::u16string_view data);

  // Cursor and screen operations.
  void lineFeed();
  void reverseIndex();
  void carriageReturn();
  void moveCursor(int row, int column);
  void moveCursorRelative(int rows, int columns);
  void setCursorPosition(int row, int column);  // as CUP: origin mode applies
  void tab(int count);
  void backTab(int count);
  void scrollUp(int count);
  void scrollDown(int count);
  void insertLines(int count);
  void deleteLines(int count);
  void insertCharacters(int count);
  void deleteCharacters(int count);
  void eraseInDisplay(int mode, bool selective);
  void eraseInLine(int mode, bool selective);
  void eraseCharacters(int count);
  void repeatLast(int count);
  void fillRepeated(char32_t codepoint, int width, int count);
  void saveCursor();
  void restoreCursor();
  void switchScreen(bool alternate);
  void setMargins(int top, int bottom);
  void setSideMargins(int left, int right);
  void resetMargins();
  void reset(bool hard);
  void resetTabStops();
  void reply(const QString& text);

  TerminalScreen& screen() { return altScreen_ ? *alternate_ : primary_; }
  const TerminalScreen& screen() const { return altScreen_ ? *alternate_ : primary_; }
  // Erased and newly opened cells take the pen's colours only: a reversed, underlined or
  // struck-out pen would otherwise draw its bar to the edge.
  TerminalCell blank() const {
    TerminalCell cell;
    cell.style.foreground = pen_.foreground;
    cell.style.background = pen_.background;
    return cell;
  }
  TerminalCell penCell() const {
    TerminalCell cell;
    cell.style = pen_;
    cell.protectedCell = protectedPen_;
    return cell;
  }
  int leftEdge() const { return sideMargins_ && cursorColumn_ >= left_ ? left_ : 0; }
  int rightEdge() const { return sideMargins_ && cursorColumn_ < right_ ? right_ : columns_; }
  bool inScrollRegion() const { return cursorRow_ >= top_ && cursorRow_ < bottom_; }
  bool inSideMargins() const { return !sideMargins_ || (cursorColumn_ >= left_ && cursorColumn_ < right_); }
  void keepScrolledRow(TerminalLine& row);
  void resizeScreens(int columns, int rows);
  TerminalRowRuns rowRuns(const TerminalLine& line, qint64 number) const;
  void afterInput();
  void sendInput(const QString& text);
  void touch() { dirty_ = true; }
  void penChanged() {
    penBits_ = TerminalCellBits(pen_, protectedPen_);
    plainPen_ = pen_.isDefault() && !protectedPen_;
  }

  QSet<char16_t> separators_;
  TerminalParser<TerminalModel> parser_{*this};
  int columns_;
  int rows_;
  TerminalScreen primary_;
  std::optional<TerminalScreen> alternate_;  // made when a program first asks for it
  TerminalScrollback scrollback_{kDefaultScrollbackLimit};
  bool altScreen_ = false;

  // Cursor and pen.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool pendingWrap_ = false;  // the last column was written: the next character wraps first
  TerminalStyle pen_;
  bool protectedPen_ = false;
  // The pen as printed cells' bits, and whether it is the default look, unprotected: kept
  // with the pen (penChanged), as colourful output prints short runs between its changes.
  TerminalCellBits penBits_{TerminalStyle{}, false};
  bool plainPen_ = true;
  SavedCursor savedPrimary_;
  SavedCursor savedAlternate_;
  char32_t lastPrinted_ = 0;  // for REP; 0 before any character
  // stageColouredLines' lines read ahead, a screenful, each with its text's code units.
  std::vector<StagedLine> staged_;
  std::vector<char16_t> stagedUnits_;
  TerminalSequence stagedSequence_;  // the SGR sequence being read (kept: it is large to clear)
  // Line feeds at the bottom that go by before lines are read ahead again, after a first line
  // that could not be.
  static constexpr int kLinesBeforeStaging = 8;
  int linesBeforeStaging_ = 0;
  // Where, in the current write's input, it last found fewer lines than a screenful before one
  // it cannot take (or the end): from a later line before that one it would find fewer still.
  // Addresses only, compared, never read; 0 when the write gave none.
  quintptr unstagedFrom_ = 0;
  quintptr unstagedTo_ = 0;
  quintptr unstagedEnd_ = 0;

  // Modes.
  bool autowrap_ = true;
  bool originMode_ = false;
  bool insertMode_ = false;
  bool sideMargins_ = false;  // DECLRMM
  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  TerminalCursorShape cursorShape_ = TerminalCursorShape::block;
  bool reverseVideo_ = false;
  TerminalInputModes inputModes_;
  TerminalMouseInput mouse_;

  // Margins: rows [top_, bottom_), and columns [left_, right_) while DECLRMM is on.
  int top_ = 0;
  int bottom_;
  int left_ = 0;
  int right_;
  std::vector<bool> tabStops_;
  std::array<Charset, 4> charsets_{};
  int shift_ = 0;         // the set in GL (SI: 0, SO: 1)
  int singleShift_ = -1;  // SS2/SS3: the set for the next character only

  QString title_;
  QString workingDirectory_;
  std::function<void(const QString&)> outputHandler_;
  std::function<void(int, int)> resizeHandler_;
  QString output_;  // what the emulator said during the current call
  std::optional<QString> pendingTitle_;
  std::optional<QString> pendingDirectory_;
  std::optional<ClipboardWrite> pendingClipboard_;
  int pendingBells_ = 0;
  bool dirty_ = false;
  qint64 workLeft_ = std::numeric_limits<qint64>::max();  // cells the current write may touch
  quint64 epoch_ = 1;                                     // the stamp of changes not yet seen by a snapshot
  quint64 layoutEpoch_ = 1;                               // the last size change, screen switch or reset
};

}  // namespace quorindal
