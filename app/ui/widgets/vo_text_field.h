#pragma once

#include "core/clock.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_input_filter.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace quorindal {

class VoIconButton;
class VoText;

struct VoTextFieldOptions {
  std::optional<QString> label;
  std::optional<QString> hint;
  std::optional<QString> help;
  std::optional<QString> error;
  bool mono = false;
  bool obscure = false;
  bool enabled = true;
  bool autofocus = false;
  int maxLines = 1;
  std::optional<int> minLines;
  std::vector<VoInputFilter> inputFormatters;
  std::function<void(const QString&)> onChanged;
  std::function<void(const QString&)> onSubmitted;
  QWidget* prefix = nullptr;
  QWidget* suffix = nullptr;
  bool copyable = false;
  bool pasteable = false;
  bool dense = false;
};

// The text-entry control: its own box (border for hover, focus and error), a label above,
// a help or error line below, a placeholder, and an optional clipboard group with
// Reveal/Hide, Copy and Paste. Typing and selection are Qt's own editor.
class VoTextField : public QWidget {
  Q_OBJECT

 public:
  using Options = VoTextFieldOptions;

  explicit VoTextField(Options options = {}, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  void setError(const std::optional<QString>& error);
  // Another language: the label (of a field made with one) and the placeholder.
  void setLabel(const QString& label);
  void setHint(const QString& hint);
  // The clock of the clipboard clearing after a copy from an obscured field.
  void setClock(Clock* clock) { clock_ = clock; }

  bool isMultiLine() const { return options_.maxLines != 1; }
  bool isRevealed() const { return revealed_; }
  bool isMasked() const;
  QColor borderColor() const;
  int borderWidth() const;
  QWidget* box() const { return box_; }
  QWidget* editor() const;
  VoText* hintView() const { return hint_; }

  // The clipboard group's actions (also reachable through their buttons).
  void copy();
  void paste();
  void toggleReveal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void refresh();
  void userEdited();
  TextEditValue currentValue() const;
  void applyValue(const TextEditValue& value);

  Options options_;
  Clock* clock_ = nullptr;
  QWidget* box_ = nullptr;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
  VoText* label_ = nullptr;
  VoText* hint_ = nullptr;
  VoText* below_ = nullptr;
  VoIconButton* reveal_ = nullptr;
  VoIconButton* copy_ = nullptr;
  VoIconButton* paste_ = nullptr;
  bool hovered_ = false;
  bool revealed_ = false;
  bool caretPlaced_ = false;
  bool applying_ = false;
  TextEditValue last_;
};

}  // namespace quorindal
