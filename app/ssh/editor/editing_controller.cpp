/*
 * Keeps a whole document as one string and undoes edits by swapping complete copies of it between
 * two stacks, fitting caret and anchor into the new text after each change.
 */
#include "ssh/editor/editing_controller.h"

#include <QStringList>

#include <algorithm>

namespace quorindal {

PlainEditingController::PlainEditingController(QString text, int indentSize)
    : text_(std::move(text)), indentSize_(indentSize) {}

void PlainEditingController::replaceText(const QString& text) {
  if (text == text_) return;
  undo_.append(text_);
  redo_.clear();
  text_ = text;
  // The new text may be shorter than the old one, so the caret is fitted only after text_ is set;
  // a selection collapses to it.
  caret_ = anchor_ = clamped(caret_);
  Q_EMIT textChanged();
}

void PlainEditingController::undo() {
  if (undo_.isEmpty()) return;
  redo_.append(text_);
  text_ = undo_.takeLast();
  caret_ = anchor_ = clamped(caret_);
  Q_EMIT textChanged();
}

void PlainEditingController::redo() {
  if (redo_.isEmpty()) return;
  undo_.append(text_);
  text_ = redo_.takeLast();
  caret_ = anchor_ = clamped(caret_);
  Q_EMIT textChanged();
}

int PlainEditingController::lineCount() const { return int(text_.count(u'\n')) + 1; }

TextPosition PlainEditingController::clamped(TextPosition position) const {
  // split gives at least one entry even for an empty text, so the upper bound does not fall below
  // 0. In "ab\ncde" the position {5, 9} becomes {1, 3}.
  const QStringList lines = text_.split(u'\n');
  const int line = std::clamp(position.line, 0, int(lines.size()) - 1);
  return {line, std::clamp(position.column, 0, int(lines[line].size()))};
}

void PlainEditingController::setCaret(TextPosition position) { caret_ = anchor_ = clamped(position); }

void PlainEditingController::select(TextPosition anchor, TextPosition caret) {
  anchor_ = clamped(anchor);
  caret_ = clamped(caret);
}

EditingControllerFactory PlainEditingController::factory() {
  return [](const QString& text, int indentSize) -> std::unique_ptr<EditingController> {
    return std::make_unique<PlainEditingController>(text, indentSize);
  };
}

}  // namespace quorindal
