/*
 * Stands between the terminal's view and its emulator. Keys, typed text, pastes and resizes go
 * down to the emulator; frames come back through screen_, which also holds the scroll position.
 * The selection is kept on absolute lines together with the text it covered, and both must change
 * together because takeFrame() compares them. Read-only stops input but not copying, selecting or
 * scrolling. Changes to the selection or scroll position made here are announced with viewChanged,
 * except a highlight dropped in takeFrame(), which travels in the frame itself.
 */
#include "ui/screens/session/terminal/terminal_pane_controller.h"

#include "ssh/terminal/terminal_emulator.h"
#include "ui/widgets/vo_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <tuple>

namespace quorindal {

QString terminalTextBetween(const TerminalEmulator& terminal, TerminalPoint from, TerminalPoint to) {
  if (to < from) std::swap(from, to);
  return terminal.read([from, to](const TerminalModel& model) {
    // When the start has left the scrollback the result is empty, not the part that remains. The
    // test and the text use the same model within one read.
    if (from.line < model.firstLine()) return QString();
    return model.textBetween(from, to);
  });
}

TerminalPaneController::TerminalPaneController(TerminalEmulator& terminal, QObject* parent)
    : QObject(parent), terminal_(terminal), screen_(terminal) {
  // What a program copies on the host (tmux, vim with OSC 52) reaches this computer's clipboard.
  connect(&terminal_, &TerminalEmulator::clipboardWritten, this, [](const QString& text, bool clipboard, bool primary) {
    if (clipboard) voCopyText(text);
    if (primary) voSetPrimarySelection(text);
  });
}

TerminalFrame TerminalPaneController::takeFrame() {
  TerminalFrame frame = screen_.takeFrame();
  if (!selection_ || selection_->isEmpty()) return frame;
  // The highlight marks text, not cells: once the text under it moved away (the alternate
  // screen scrolled, the program redrew) or left the scrollback, it goes.
  const TerminalPoint from = selection_->from();
  const TerminalPoint to = selection_->to();
  const bool touched = frame.all || (frame.firstChanged <= to.line && frame.lastChanged >= from.line);
  if (from.line < screen_.firstLine() || (touched && textOf(*selection_) != selectionText_)) {
    selection_.reset();
    selectionText_.clear();
    // The old highlight may cover lines this frame doesn't list as changed, so everything is
    // repainted.
    frame.all = true;
  }
  return frame;
}

void TerminalPaneController::resize(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  if (columns == terminal_.columns() && rows == terminal_.rows()) return;
  terminal_.resize(columns, rows);
}

bool TerminalPaneController::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // Other modifiers, such as the keypad flag, are masked out so that they don't spoil the
  // comparisons below.
  const Qt::KeyboardModifiers chord = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  // These chords come before the read-only test, so copying works while the link is down. The
  // paste chord is still consumed then, but paste() sends nothing.
  if (chord == (Qt::ControlModifier | Qt::ShiftModifier)) {
    if (key == Qt::Key_C) {
      copy();
      return true;
    }
    if (key == Qt::Key_V) {
      pasteClipboard();
      return true;
    }
  }
  // On the alternate screen these keys are passed on to the program instead of scrolling.
  if (chord == Qt::ShiftModifier && !screen_.alternateScreen() && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    // One line of the old page stays in sight: 24 rows scroll by 23. A single row still moves by
    // 1.
    const int page = std::max(1, screen_.rows() - 1);
    scrollBy(key == Qt::Key_PageUp ? -page : page);
    return true;
  }
  if (readOnly_) return true;  // swallowed: nothing reaches a session whose link is down
  // False tells the caller that the emulator had no use for the key.
  if (!terminal_.keyPress(key, modifiers, text)) return false;
  // Typing brings the prompt back into sight.
  if (!screen_.following()) {
    screen_.followOutput();
    Q_EMIT viewChanged();
  }
  return true;
}

void TerminalPaneController::typeText(const QString& text) {
  if (readOnly_ || text.isEmpty()) return;
  // Converted to whole code points first, so a character stored as a surrogate pair is sent once,
  // not as two halves.
  for (const char32_t codepoint : text.toUcs4()) terminal_.sendCharacter(codepoint);
}

void TerminalPaneController::paste(const QString& text) {
  if (readOnly_ || text.isEmpty()) return;
  terminal_.paste(text);
}

void TerminalPaneController::pasteClipboard() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) paste(clipboard->text());
}

void TerminalPaneController::pastePrimarySelection() { paste(voPrimarySelection()); }

void TerminalPaneController::setSelection(const std::optional<TerminalSelection>& selection) {
  if (selection_ == selection) return;
  selection_ = selection;
  // The text is noted now so that takeFrame() can later tell whether it is still in the same
  // place.
  selectionText_ = selection ? textOf(*selection) : QString();
  Q_EMIT viewChanged();
}

void TerminalPaneController::selectWord(TerminalPoint point) {
  const TerminalRange range = terminal_.read([point](const TerminalModel& model) { return model.wordAt(point); });
  setSelection(TerminalSelection{{range.line, range.startColumn}, {range.line, range.endColumn}});
}

void TerminalPaneController::selectAll() {
  const auto [first, last, columns] = terminal_.read([](const TerminalModel& model) {
    return std::tuple{model.firstLine(), model.firstLine() + model.lineCount() - 1, model.columns()};
  });
  // The end column is one past the last, so 80 columns are selected as 0 to 80.
  setSelection(TerminalSelection{{first, 0}, {last, columns}});
}

QString TerminalPaneController::selectedText() const { return selection_ ? textOf(*selection_) : QString(); }

QString TerminalPaneController::textOf(const TerminalSelection& selection) const {
  if (selection.isEmpty()) return {};
  return terminalTextBetween(terminal_, selection.from(), selection.to());
}

bool TerminalPaneController::copy() { return copy(selection_); }

bool TerminalPaneController::copy(const std::optional<TerminalSelection>& selection) {
  const QString text = selection ? textOf(*selection) : QString();
  // An empty selection leaves the clipboard as it was.
  if (text.isEmpty()) return false;
  voCopyText(text);
  return true;
}

void TerminalPaneController::offerSelection() {
  const QString text = selectedText();
  if (!text.isEmpty()) voSetPrimarySelection(text);
}

bool TerminalPaneController::jump(qint64 line, int startColumn, int endColumn) {
  const auto [first, count, columns] = terminal_.read([](const TerminalModel& model) {
    return std::tuple{model.firstLine(), qint64(model.lineCount()), model.columns()};
  });
  if (line < first || line >= first + count) return false;
  screen_.takeFrame();  // the view repaints everything on viewChanged
  const int start = std::clamp(startColumn, 0, columns);
  const int end = std::clamp(endColumn, 0, columns);
  // Set directly, not through setSelection(), which returns early for an equal selection: jumping
  // to the same hit again must still scroll to it. It also leaves one viewChanged, sent after the
  // scroll.
  selection_ = TerminalSelection{{line, start}, {line, end}};
  selectionText_ = textOf(*selection_);
  screen_.reveal(line);
  Q_EMIT viewChanged();
  return true;
}

void TerminalPaneController::scrollBy(qint64 lines) {
  // At either end of the scrollback nothing may move, and then no repaint is asked for.
  if (screen_.scrollBy(lines)) Q_EMIT viewChanged();
}

}  // namespace quorindal
