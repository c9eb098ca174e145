/*
 * Drives one QsciScintilla view through Scintilla messages and translates between its byte
 * positions and the line and UTF-16 column pairs that callers use. Positions going in pass through
 * bytesAt and those coming out through positionAt; both fetch the line with lineBytes and leave
 * the column arithmetic to the two functions of text_positions. The view's own change signal is
 * passed on as the controller's textChanged.
 */
#include "ui/screens/editor/scintilla_editing_controller.h"

#include "ui/screens/editor/text_positions.h"

#include "ui/screens/editor/qsci.h"

#include <algorithm>

namespace quorindal {

using Sci = QsciScintillaBase;

ScintillaEditingController::ScintillaEditingController(const QString& text, int indentSize) : view_(new QsciScintilla) {
  view_->setUtf8(true);
  view_->setEolMode(QsciScintilla::EolUnix);
  view_->setIndentationWidth(indentSize);
  view_->setTabWidth(indentSize);
  view_->setText(text);
  // The loaded text is where undo starts.
  view_->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  // Makes the loaded text the unmodified state that Scintilla compares later edits and undos with.
  view_->SendScintilla(Sci::SCI_SETSAVEPOINT);
  // Connected last, so that loading the text above does not reach listeners as an edit.
  connect(view_.data(), &QsciScintilla::textChanged, this, &EditingController::textChanged);
}

ScintillaEditingController::~ScintillaEditingController() {
  // The view may sit in a layout by now; it goes with its controller either way.
  if (view_) {
    // Cut before the delete, so that nothing the view emits while it goes reaches a controller
    // that is itself being destroyed.
    disconnect(view_.data(), nullptr, this, nullptr);
    delete view_.data();
  }
}

QString ScintillaEditingController::text() const { return view_->text(); }

void ScintillaEditingController::replaceText(const QString& text) {
  // Equal text leaves the undo history and the caret alone and signals no change.
  if (text == view_->text()) return;
  const QByteArray bytes = text.toUtf8();
  // The group makes removing the old text and inserting the new one a single step, so one undo
  // brings the whole former text back.
  view_->SendScintilla(Sci::SCI_BEGINUNDOACTION);
  view_->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(0),
                       view_->SendScintilla(Sci::SCI_GETLENGTH));
  // The length counts UTF-8 bytes, not QString units: "é" is one unit but two bytes.
  view_->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
  view_->SendScintilla(Sci::SCI_ENDUNDOACTION);
}

bool ScintillaEditingController::canUndo() const { return view_->isUndoAvailable(); }
bool ScintillaEditingController::canRedo() const { return view_->isRedoAvailable(); }
void ScintillaEditingController::undo() { view_->undo(); }
void ScintillaEditingController::redo() { view_->redo(); }
int ScintillaEditingController::lineCount() const { return view_->lines(); }
int ScintillaEditingController::indentSize() const { return view_->indentationWidth(); }

QByteArray ScintillaEditingController::lineBytes(int line) const {
  const long start = view_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  // This position lies before the line's end characters, so the bytes returned hold no newline.
  const long end = view_->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
  QByteArray bytes(std::max(0L, end - start), Qt::Uninitialized);
  if (bytes.isEmpty()) return bytes;
  // SCI_GETTEXTRANGE writes a terminating zero after the range.
  QByteArray buffer(bytes.size() + 1, '\0');
  view_->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, buffer.data());
  return buffer.left(bytes.size());
}

TextPosition ScintillaEditingController::positionAt(long bytes) const {
  const int line = int(view_->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytes)));
  const long start = view_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  // If the line starts at byte 10 and holds "éa", byte 12 is offset 2 in the line and becomes
  // column 1.
  return {line, utf16ColumnOf(lineBytes(line), int(bytes - start))};
}

long ScintillaEditingController::bytesAt(TextPosition position) const {
  const int line = std::clamp(position.line, 0, std::max(lineCount() - 1, 0));
  const long start = view_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  return start + utf8OffsetOf(lineBytes(line), position.column);
}

TextPosition ScintillaEditingController::caret() const {
  return positionAt(view_->SendScintilla(Sci::SCI_GETCURRENTPOS));
}

void ScintillaEditingController::setCaret(TextPosition position) {
  view_->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(bytesAt(position)));
}

std::pair<TextPosition, TextPosition> ScintillaEditingController::selection() const {
  // The anchor comes first even when it lies after the caret, so a selection made backwards keeps
  // its direction.
  return {positionAt(view_->SendScintilla(Sci::SCI_GETANCHOR)), caret()};
}

void ScintillaEditingController::select(TextPosition anchor, TextPosition caret) {
  view_->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(bytesAt(anchor)), bytesAt(caret));
}

EditingControllerFactory ScintillaEditingController::factory() {
  return [](const QString& text, int indentSize) -> std::unique_ptr<EditingController> {
    return std::make_unique<ScintillaEditingController>(text, indentSize);
  };
}

}  // namespace quorindal
