#include "ui/widgets/vo_text_field.h"

#include "l10n/localization_scope.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_texts.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// The box around the editor: draws background and border, tracks the pointer.
class TextFieldBox : public QWidget {
 public:
  TextFieldBox(VoTextField* field, QWidget* parent) : QWidget(parent), field_(field) { setAttribute(Qt::WA_Hover); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const Vo vo = Vo::of(this);
    const QColor fill = field_->property("_q_enabled").toBool() ? vo.colors.surface : vo.colors.background;
    voDrawBox(painter, QRectF(rect()), VoRadius::control, fill, field_->borderColor(), field_->borderWidth());
  }

 private:
  VoTextField* field_;
};

VoTextStyle editorStyle(const Vo& vo, bool mono, bool enabled) {
  const QColor color = enabled ? vo.colors.ink : voWithAlpha(vo.colors.inkMuted, 0.55);
  return mono ? vo.type.mono(vo.type.sizeBase(), color) : vo.type.ui(vo.type.sizeBase(), color);
}

}  // namespace

VoTextField::VoTextField(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setProperty("_q_enabled", options_.enabled);
  build();
  voWatch(this, [this] { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

QWidget* VoTextField::editor() const { return line_ ? static_cast<QWidget*>(line_) : lines_; }

void VoTextField::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (options_.label) {
    label_ = new VoText(*options_.label, [](const Vo& v) { return v.type.label(); });
    column->addWidget(label_);
    column->addSpacing(6);
  }
  box_ = new TextFieldBox(this, this);
  box_->installEventFilter(this);
  auto* row = new QHBoxLayout(box_);
  row->setSpacing(0);
  if (options_.prefix) {
    row->addWidget(options_.prefix);
    row->addSpacing(8);
  }
  if (isMultiLine()) {
    lines_ = new QPlainTextEdit;
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->viewport()->setAutoFillBackground(false);
    lines_->setAutoFillBackground(false);
    lines_->setReadOnly(!options_.enabled);
    lines_->installEventFilter(this);
    connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
      if (!applying_) userEdited();
    });
    row->addWidget(lines_, 1, Qt::AlignTop);
  } else {
    line_ = new QLineEdit;
    line_->setFrame(false);
    line_->setAutoFillBackground(false);
    line_->setReadOnly(!options_.enabled);
    line_->installEventFilter(this);
    connect(line_, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(line_, &QLineEdit::cursorPositionChanged, this, [this] {
      if (line_->hasFocus()) caretPlaced_ = true;
    });
    connect(line_, &QLineEdit::returnPressed, this, [this] {
      if (options_.onSubmitted) options_.onSubmitted(text());
    });
    row->addWidget(line_, 1);
  }
  if (options_.suffix) {
    row->addSpacing(8);
    row->addWidget(options_.suffix);
  }
  if (options_.copyable || options_.pasteable) {
    row->addSpacing(4);
    auto makeButton = [&](VoGlyph glyph, const QString& key) {
      auto* button = new VoIconButton(glyph);
      button->setObjectName(key);
      button->setFocusOnClick(false);
      row->addWidget(button);
      return button;
    };
    if (options_.obscure) reveal_ = makeButton(VoGlyph::eye, "field-reveal");
    if (options_.copyable) copy_ = makeButton(VoGlyph::copy, "field-copy");
    paste_ = makeButton(VoGlyph::paste, "field-paste");
  }
  voBindStockText(editor(), [this](const Vo& v) { return editorStyle(v, options_.mono, options_.enabled); });
  hint_ = new VoText(
      options_.hint.value_or(QString()),
      [this](const Vo& v) { return editorStyle(v, options_.mono, true).withColor(v.colors.inkMuted); }, box_);
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(box_);
  below_ = new VoText(QString(), [](const Vo& v) { return v.type.smallMuted(); });
  below_->setMaxLines(0);
  column->addSpacing(4);
  column->addWidget(below_);
  last_ = currentValue();
}

void VoTextField::refresh() {
  const Vo vo = Vo::of(this);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const int border = borderWidth();
  const bool multi = isMultiLine();
  auto* row = static_cast<QHBoxLayout*>(box_->layout());
  row->setContentsMargins(12 - border, multi ? 8 : 0, 12 - border, multi ? 8 : 0);
  row->setAlignment(multi ? Qt::AlignTop : Qt::AlignVCenter);
  const int minHeight = options_.dense ? vo.space.controlSmall() : vo.space.control();
  const VoTextStyle style = editorStyle(vo, options_.mono, options_.enabled);

  if (line_) {
    line_->setEchoMode(isMasked() ? QLineEdit::Password : QLineEdit::Normal);
    box_->setMinimumHeight(minHeight);
  } else {
    const int lineHeight = int(voLineHeight(style));
    const int minLines = options_.minLines.value_or(1);
    lines_->setMinimumHeight(minLines * lineHeight + 8);
    if (options_.maxLines > 0) lines_->setMaximumHeight(options_.maxLines * lineHeight + 8);
    box_->setMinimumHeight(std::max(minHeight, minLines * lineHeight + 16));
  }
  box_->setCursor(options_.enabled ? Qt::IBeamCursor : Qt::ArrowCursor);
  // Placeholder: over the box, 12 from the left (36 after a prefix), centred or 9 from the top.
  const bool empty = text().isEmpty();
  hint_->setVisible(empty && options_.hint.has_value());
  const int hintX = options_.prefix ? 36 : 12;
  const int hintHeight = int(voLineHeight(style));
  hint_->setGeometry(hintX, multi ? 9 : (box_->height() - hintHeight) / 2, std::max(0, box_->width() - hintX - 12),
                     hintHeight);
  const bool hasError = options_.error && !options_.error->isEmpty();
  if (hasError) {
    below_->setText(*options_.error);
    below_->setStyleOf([](const Vo& v) { return v.type.ui(v.type.sizeSm(), v.colors.danger); });
  } else {
    below_->setText(options_.help.value_or(QString()));
    below_->setStyleOf([](const Vo& v) { return v.type.smallMuted(); });
  }
  below_->setVisible(hasError || options_.help.has_value());
  const bool clipboardSmall = !vo.touch();
  for (VoIconButton* b : {reveal_, copy_, paste_}) {
    if (!b) continue;
    b->setSide(clipboardSmall ? 24 : 32);
    b->setIconSize(clipboardSmall ? 14 : 18);
  }
  if (reveal_) {
    reveal_->setIcon(revealed_ ? VoGlyph::eyeOff : VoGlyph::eye);
    reveal_->setTip(t.text(revealed_ ? widget_texts::hide : widget_texts::reveal));
    reveal_->setOnPressed([this] { toggleReveal(); });
  }
  if (copy_) {
    copy_->setTip(t.text(widget_texts::copy));
    copy_->setOnPressed(empty ? std::function<void()>() : [this] { copy(); });
  }
  if (paste_) {
    paste_->setTip(t.text(widget_texts::paste));
    paste_->setOnPressed(options_.enabled ? [this] { paste(); } : std::function<void()>());
  }
  box_->update();
}

QString VoTextField::text() const { return line_ ? line_->text() : lines_->toPlainText(); }

void VoTextField::setText(const QString& text) {
  applying_ = true;
  if (line_) {
    line_->setText(text);
  } else {
    lines_->setPlainText(text);
  }
  applying_ = false;
  last_ = currentValue();
  refresh();
}

void VoTextField::setLabel(const QString& label) {
  if (!label_) return;
  options_.label = label;
  label_->setText(label);
}

void VoTextField::setHint(const QString& hint) {
  options_.hint = hint;
  hint_->setText(hint);
  refresh();
}

void VoTextField::setError(const std::optional<QString>& error) {
  options_.error = error;
  refresh();
}

bool VoTextField::isMasked() const { return options_.obscure && !revealed_; }

int VoTextField::borderWidth() const { return editor() && editor()->hasFocus() ? 2 : 1; }

QColor VoTextField::borderColor() const {
  const VoColors c = Vo::of(this).colors;
  const bool error = options_.error && !options_.error->isEmpty();
  if (error) return c.danger;
  if (editor() && editor()->hasFocus()) return c.accent;
  if (hovered_ && options_.enabled) return voLerpColor(c.lineStrong(), c.ink, 0.25);
  return c.lineStrong();
}

TextEditValue VoTextField::currentValue() const {
  if (line_) {
    const int start = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    const int end = line_->hasSelectedText() ? line_->selectionEnd() : line_->cursorPosition();
    return {line_->text(), start, end};
  }
  const QTextCursor cursor = lines_->textCursor();
  return {lines_->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
}

void VoTextField::applyValue(const TextEditValue& value) {
  applying_ = true;
  if (line_) {
    line_->setText(value.text);
    if (value.selectionStart != value.selectionEnd) {
      line_->setSelection(value.selectionStart, value.selectionEnd - value.selectionStart);
    } else {
      line_->setCursorPosition(std::max(0, value.selectionEnd));
    }
  } else {
    lines_->setPlainText(value.text);
    QTextCursor cursor = lines_->textCursor();
    cursor.setPosition(std::max(0, value.selectionStart));
    cursor.setPosition(std::max(0, value.selectionEnd), QTextCursor::KeepAnchor);
    lines_->setTextCursor(cursor);
  }
  applying_ = false;
}

void VoTextField::userEdited() {
  TextEditValue value = currentValue();
  if (!options_.inputFormatters.empty()) {
    for (const VoInputFilter& filter : options_.inputFormatters) value = filter(last_, value);
    if (!(value == currentValue())) applyValue(value);
  }
  last_ = value;
  refresh();
  if (options_.onChanged) options_.onChanged(value.text);
}

void VoTextField::copy() {
  const QString current = text();
  if (current.isEmpty()) return;
  voCopyText(current);
  VoToasts::show(this, AppLocalizations::inEffect(this).text(widget_texts::copied));
  if (options_.obscure) voClearClipboardLater(clock_ ? *clock_ : Clock::system(), current);
}

void VoTextField::paste() {
  if (!options_.enabled) return;
  const QString clip = QGuiApplication::clipboard()->text();
  if (clip.isEmpty()) return;
  TextEditValue value = currentValue();
  const int length = int(value.text.size());
  // A field whose caret was never placed has no selection: paste at the end.
  const bool noSelection = !caretPlaced_ && !(line_ && line_->hasSelectedText()) && !lines_;
  int start = noSelection ? length : std::min(std::max(0, value.selectionStart), length);
  int end = noSelection ? length : std::min(std::max(0, value.selectionEnd), length);
  if (start > end) std::swap(start, end);
  const QString next = value.text.left(start) + clip + value.text.mid(end);
  const int caret = start + int(clip.size());
  applyValue({next, caret, caret});
  last_ = currentValue();
  refresh();
  if (options_.onChanged) options_.onChanged(next);
}

void VoTextField::toggleReveal() {
  revealed_ = !revealed_;
  refresh();
}

bool VoTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
      hovered_ = true;
      box_->update();
    } else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) {
      hovered_ = false;
      box_->update();
    } else if (event->type() == QEvent::Resize) {
      refresh();
    }
  } else if (watched == editor()) {
    // Asked each time the field appears in its window (a form hidden while something else
    // showed comes back ready to type in): a focus given before that is lost when the field is
    // put in a layout. A window shown again by the system keeps the focus it had.
    if (event->type() == QEvent::Show && !event->spontaneous() && options_.autofocus) {
      editor()->setFocus(Qt::OtherFocusReason);
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      if (event->type() == QEvent::FocusIn) caretPlaced_ = true;
      refresh();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorindal
