#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace quorindal {

// A place in the text by line and column, both from 0; the column counts UTF-16 units.
struct TextPosition {
  int line = 0;
  int column = 0;
  bool operator==(const TextPosition&) const = default;
};

// The text of one editor tab as the model sees it: the code editor view implements it over
// its widget, the model's tests over a plain string. Lines are separated by "\n".
class EditingController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QString text() const = 0;
  // Replaces the whole text as one undoable edit.
  virtual void replaceText(const QString& text) = 0;
  virtual bool canUndo() const = 0;
  virtual bool canRedo() const = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
  virtual int lineCount() const = 0;
  virtual int indentSize() const = 0;
  virtual TextPosition caret() const = 0;
  virtual void setCaret(TextPosition position) = 0;
  // The selection from its anchor to the caret; both equal the caret when nothing is selected.
  virtual std::pair<TextPosition, TextPosition> selection() const = 0;
  virtual void select(TextPosition anchor, TextPosition caret) = 0;

 Q_SIGNALS:
  void textChanged();
};

// Builds the controller of a new tab from its text (LF line ends) and its indent size.
using EditingControllerFactory = std::function<std::unique_ptr<EditingController>(const QString& text, int indentSize)>;

// A controller over a plain string with a whole-text undo history: the model's own when no
// view is there.
class PlainEditingController final : public EditingController {
 public:
  PlainEditingController(QString text, int indentSize);

  QString text() const override { return text_; }
  void replaceText(const QString& text) override;
  bool canUndo() const override { return !undo_.isEmpty(); }
  bool canRedo() const override { return !redo_.isEmpty(); }
  void undo() override;
  void redo() override;
  int lineCount() const override;
  int indentSize() const override { return indentSize_; }
  TextPosition caret() const override { return caret_; }
  void setCaret(TextPosition position) override;
  std::pair<TextPosition, TextPosition> selection() const override { return {anchor_, caret_}; }
  void select(TextPosition anchor, TextPosition caret) override;

  static EditingControllerFactory factory();

 private:
  TextPosition clamped(TextPosition position) const;

  QString text_;
  int indentSize_;
  QStringList undo_, redo_;
  TextPosition anchor_, caret_;
};

}  // namespace quorindal
