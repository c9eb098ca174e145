#pragma once

// What the terminal pane does, without a window: the lines in sight (TerminalScreenCache), the
// selection on absolute lines, keys and pastes through the emulator's encoders, copying, and
// jumps to a search hit. The widgets over it only paint and pass events on.
//
// Selections and jumps name absolute lines, so output that arrives meanwhile, or a scrollback
// that lets its oldest lines go, never moves them onto other text; a line trimmed meanwhile
// gives no text at all.

#include "ssh/terminal/terminal_model.h"
#include "ui/screens/session/terminal/terminal_screen_cache.h"

#include <QObject>
#include <QString>
#include <Qt>

#include <optional>

namespace quorindal {

class TerminalEmulator;

// From `anchor` (where the press went down) to `extent` (where the pointer is), either order.
struct TerminalSelection {
  TerminalPoint anchor;
  TerminalPoint extent;
  TerminalPoint from() const { return std::min(anchor, extent); }
  TerminalPoint to() const { return std::max(anchor, extent); }
  bool isEmpty() const { return anchor == extent; }
  bool contains(qint64 line, int column) const {
    const TerminalPoint point{line, column};
    return !isEmpty() && from() <= point && point < to();
  }
  friend bool operator==(const TerminalSelection&, const TerminalSelection&) = default;
};

// The text of the buffer between two points, or nothing once the first of its lines has left
// the scrollback (the user saw text that is no longer held).
QString terminalTextBetween(const TerminalEmulator& terminal, TerminalPoint from, TerminalPoint to);

class TerminalPaneController : public QObject {
  Q_OBJECT

 public:
  explicit TerminalPaneController(TerminalEmulator& terminal, QObject* parent = nullptr);

  TerminalEmulator& terminal() { return terminal_; }
  TerminalScreenCache& screen() { return screen_; }
  // The screen cache's next frame; a selection whose text changed or left meanwhile is
  // dropped (and the frame then repaints everything).
  TerminalFrame takeFrame();

  // The view's size in cells; the emulator (and the session) follow.
  void resize(int columns, int rows);

  // Nothing typed or pasted goes out while read-only (the link is down).
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool isReadOnly() const { return readOnly_; }

  // A key from the view; true when the pane used it. Ctrl+Shift+C copies, Ctrl+Shift+V
  // pastes, Shift+PageUp/PageDown scroll; anything else goes through the emulator's encoder.
  bool keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  // Text typed through an input method.
  void typeText(const QString& text);
  // Through the emulator's paste encoder (bracketed when the program asked for it).
  void paste(const QString& text);
  void pasteClipboard();
  // The middle button: pastes the primary selection.
  void pastePrimarySelection();

  std::optional<TerminalSelection> selection() const { return selection_; }
  void setSelection(const std::optional<TerminalSelection>& selection);
  void selectWord(TerminalPoint point);
  // From the start of the oldest line held to the end of the last one.
  void selectAll();
  QString selectedText() const;
  QString textOf(const TerminalSelection& selection) const;
  // Puts the selection's text on the clipboard; false when there is none.
  bool copy();
  bool copy(const std::optional<TerminalSelection>& selection);
  // A selection made with the pointer becomes the primary selection.
  void offerSelection();

  // Selects columns [start, end) of an absolute line and brings it into sight; false (and
  // nothing selected) when the line is no longer or not yet held.
  bool jump(qint64 line, int startColumn, int endColumn);

  // Wheel or keys: negative shows older lines.
  void scrollBy(qint64 lines);

 Q_SIGNALS:
  // The selection or the scroll position changed: repaint everything in sight.
  void viewChanged();

 private:
  TerminalEmulator& terminal_;
  TerminalScreenCache screen_;
  std::optional<TerminalSelection> selection_;
  QString selectionText_;  // the selection's text when it was made
  bool readOnly_ = false;
};

}  // namespace quorindal
