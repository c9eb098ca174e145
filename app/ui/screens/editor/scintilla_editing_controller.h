#pragma once

#include "ssh/editor/editing_controller.h"

#include <QPointer>

#include "ui/screens/editor/qsci.h"

namespace quorindal {

// The editing controller of one tab over its own QsciScintilla view, which it owns until the
// editor screen puts the view in its layout (the view then lives as long as the controller).
class ScintillaEditingController final : public EditingController {
 public:
  ScintillaEditingController(const QString& text, int indentSize);
  ~ScintillaEditingController() override;

  QsciScintilla& view() const { return *view_; }

  QString text() const override;
  void replaceText(const QString& text) override;
  bool canUndo() const override;
  bool canRedo() const override;
  void undo() override;
  void redo() override;
  int lineCount() const override;
  int indentSize() const override;
  TextPosition caret() const override;
  void setCaret(TextPosition position) override;
  std::pair<TextPosition, TextPosition> selection() const override;
  void select(TextPosition anchor, TextPosition caret) override;

  // Makes one controller per tab, each with its view.
  static EditingControllerFactory factory();

 private:
  TextPosition positionAt(long bytes) const;
  long bytesAt(TextPosition position) const;
  QByteArray lineBytes(int line) const;

  // A parent the screen gives it may delete it first.
  QPointer<QsciScintilla> view_;
};

}  // namespace quorindal
