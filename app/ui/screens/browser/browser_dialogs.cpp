/*
 * Builds two modal forms as coroutines. Each one hands a builder to showVoDialog, which fills a
 * padded column with fields and ends it with the Cancel and Save row from buttonsRow(), then
 * awaits the answer. Saving pops the route with the edited value, while Cancel dismisses it
 * without one. In the name and value form one callback serves both the Save button and Enter in
 * the value, so both paths check the name alike.
 */
#include "ui/screens/browser/browser_dialogs.h"

#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kNameValueWidth = 440;
constexpr int kTextWidth = 640;
constexpr int kPadding = 20;
constexpr int kGap = 12;

// The row has no parent yet: the caller's addLayout() takes it over, while the buttons belong to
// `content`. The stretch comes first and pushes both buttons to the right end. The Cancel callback
// keeps a bare pointer to the route, so the route has to outlive the buttons.
QHBoxLayout* buttonsRow(QWidget* content, VoModalRoute& route, const QString& savePrefix, std::function<void()> save) {
  const AppLocalizations& t = AppLocalizations::of(route.parentWidget());
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  VoModalRoute* r = &route;
  auto* cancelButton = new VoButton(
      t.text(cancel), [r] { r->dismiss(); }, VoButtonVariant::ghost, content);
  // The text needs its namespace here because the parameter `save` hides the name.
  auto* saveButton = new VoButton(t.text(devtools_texts::save), std::move(save), VoButtonVariant::primary, content);
  // The prefix keeps the object names of different dialogs apart: "devtools-entry" gives
  // "devtools-entry-save".
  saveButton->setObjectName(savePrefix + QStringLiteral("-save"));
  row->addWidget(cancelButton);
  row->addWidget(saveButton);
  return row;
}

// Enter (without Shift) in a field of several lines saves the dialog.
class KeySubmit : public QObject {
 public:
  // The parent owns the filter; passing the watched editor makes both go away together.
  KeySubmit(QObject* parent, std::function<void()> submit) : QObject(parent), submit_(std::move(submit)) {}

 protected:
  // True swallows the key press, so the editor never sees it and adds no line break; false lets
  // the event go on to the editor. Return and the keypad's Enter have separate key codes, hence
  // the two comparisons.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & Qt::ShiftModifier))
      return false;
    // The press is swallowed even when the callback declines to save, as it does for a blank name.
    submit_();
    return true;
  }

 private:
  std::function<void()> submit_;
};

// Reads either kind of editor without trimming. A widget of another type, or null, gives an empty
// text.
QString textOf(QWidget* editor) {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  if (auto* lines = qobject_cast<QPlainTextEdit*>(editor)) return lines->toPlainText();
  return {};
}

}  // namespace

// The request is taken by value and copied again into the builder, so neither depends on the
// caller's object while the dialog is open.
QCoro::Task<std::optional<std::pair<QString, QString>>> showNameValueDialog(QWidget* context,
                                                                            NameValueRequest request) {
  VoDialogOptions options;
  options.maxWidth = kNameValueWidth;
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking = showVoDialog<std::pair<QString, QString>>(
      context,
      [request](VoModalRoute& route) {
        const AppLocalizations& t = AppLocalizations::of(route.parentWidget());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(kGap);
        VoTextFieldOptions nameOptions;
        nameOptions.label = request.nameLabel.value_or(t.text(nameLabel));
        nameOptions.mono = true;
        // A given name turns the form into an edit of the value alone. The two autofocus flags are
        // opposites, so exactly one of the fields asks for the focus.
        nameOptions.enabled = !request.name.has_value();
        nameOptions.autofocus = !request.name.has_value();
        auto* name = new VoTextField(nameOptions, content);
        name->setObjectName(request.keyPrefix + QStringLiteral("-name"));
        name->setText(request.name.value_or(QString()));
        // The cast gives null for an editor that is not a QLineEdit; the enabled flag above is
        // then the only lock on the name.
        if (auto* line = qobject_cast<QLineEdit*>(name->editor())) line->setReadOnly(request.name.has_value());
        VoModalRoute* r = &route;
        VoTextFieldOptions valueOptions;
        valueOptions.label = request.valueLabel.value_or(t.text(valueLabel));
        valueOptions.mono = true;
        // The field is sized for one to four lines.
        valueOptions.minLines = 1;
        valueOptions.maxLines = 4;
        valueOptions.autofocus = request.name.has_value();
        auto* value = new VoTextField(valueOptions, content);
        value->setObjectName(request.keyPrefix + QStringLiteral("-value"));
        value->setText(request.value.value_or(QString()));
        // Captures the pointers by value: the callback runs long after the builder has returned
        // and its local variables are gone.
        const auto saving = [r, name, value] {
          // " id " is saved as "id", and a name of spaces alone counts as empty. The value is
          // passed on with its spaces and line breaks.
          const QString trimmed = name->text().trimmed();
          if (trimmed.isEmpty()) return;  // a name is required: the dialog stays
          r->pop(std::pair<QString, QString>(trimmed, textOf(value->editor())));
        };
        // Enter in the value saves; Shift+Enter still breaks the line.
        value->editor()->installEventFilter(new KeySubmit(value->editor(), saving));
        column->addWidget(name);
        column->addWidget(value);
        column->addLayout(buttonsRow(content, route, request.keyPrefix, saving));
        return content;
      },
      options);
  co_return co_await std::move(asking);
}

// Unlike the name and value form, this one installs no KeySubmit, so Enter stays with the editor
// and saving goes through the button.
QCoro::Task<std::optional<QString>> showTextDialog(QWidget* context, QString keyPrefix, QString initial, QString title,
                                                   bool mono) {
  VoDialogOptions options;
  options.maxWidth = kTextWidth;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context,
      [keyPrefix, initial, title, mono](VoModalRoute& route) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(kGap);
        auto* heading = new VoText(
            title, [](const Vo& vo) { return vo.type.title(); }, content);
        VoTextFieldOptions fieldOptions;
        fieldOptions.mono = mono;
        fieldOptions.minLines = 4;
        fieldOptions.maxLines = 14;
        fieldOptions.autofocus = true;
        auto* field = new VoTextField(fieldOptions, content);
        field->setObjectName(keyPrefix + QStringLiteral("-field"));
        field->setText(initial);
        VoModalRoute* r = &route;
        column->addWidget(heading);
        column->addWidget(field);
        // An emptied field pops an empty string, which the caller can tell from the missing value
        // of a dismissed dialog.
        column->addLayout(buttonsRow(content, route, keyPrefix, [r, field] { r->pop(textOf(field->editor())); }));
        return content;
      },
      options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
