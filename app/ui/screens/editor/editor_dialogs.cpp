/*
 * Asks the editor's three questions in modal dialogs and returns each answer as an optional
 * string. Each ask function is a coroutine that sets a width, gives showVoDialog() a builder for
 * the content and waits for the result. The builders wire their controls to the route: pop()
 * closes with an answer, dismiss() closes without one. The answer strings set here are what
 * callers compare against, and the object names identify the controls.
 */
#include "ui/screens/editor/editor_dialogs.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {
namespace {

using namespace editor_texts;

VoText* heading(const Text& text) {
  auto* title = followText(new VoText(QString(), [](const Vo& v) { return v.type.title(); }), text, &VoText::setText);
  voWrapping(title);
  return title;
}

QWidget* conflictContent(VoModalRoute& route, const QString& name) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(editor::kDialogPadding, editor::kDialogPadding, editor::kDialogPadding,
                             editor::kDialogPadding);
  column->setSpacing(0);
  column->addWidget(heading(conflictTitle));
  column->addSpacing(editor::kDialogGap);
  // The text is given as a function of the localizations, so it can be produced again for another
  // language. The name is captured by value because that function can run after this one has
  // returned.
  auto* body = followWords(
      new VoText(QString(), [](const Vo& v) { return v.type.body(); }),
      [name](const AppLocalizations& t) {
        return t.text(conflictBody, {{"name", name}});
      },
      &VoText::setText);
  voWrapping(body);
  column->addWidget(body);
  column->addSpacing(editor::kDialogButtonsAbove);
  auto* buttons = new VoFlowLayout(nullptr, editor::kDialogButtonGap, Qt::AlignRight);
  // The button callbacks run after this function has returned and use this pointer, so the route
  // has to exist for as long as its buttons can be clicked.
  VoModalRoute* r = &route;
  struct Choice {
    const Text& label;
    VoButtonVariant variant;
    const char* answer;
    const char* name;
  };
  // A null answer marks the choice that dismisses instead of popping, so Cancel gives the caller
  // no value, while Overwrite gives "overwrite". The list order is the order in which the buttons
  // are added.
  for (const Choice& c : {Choice{cancel, VoButtonVariant::ghost, nullptr, "conflict-cancel"},
                          Choice{saveAsEllipsis, VoButtonVariant::secondary, "save_as", "conflict-save-as"},
                          Choice{reload, VoButtonVariant::secondary, "reload", "conflict-reload"},
                          Choice{overwrite, VoButtonVariant::primary, "overwrite", "conflict-overwrite"}}) {
    // Copied out of the loop's element, which is gone by the time a button is clicked. The pointer
    // itself stays good because it refers to a string literal.
    const char* answer = c.answer;
    auto* button = followText(new VoButton(
                                  QString(),
                                  [r, answer] {
                                    if (answer) {
                                      r->pop(QString::fromLatin1(answer));
                                    } else {
                                      r->dismiss();
                                    }
                                  },
                                  c.variant),
                              c.label, &VoButton::setLabel);
    button->setObjectName(QString::fromLatin1(c.name));
    buttons->addWidget(button);
  }
  // The flow layout was made without a parent, so adding it here is what makes its buttons
  // children of the content widget.
  column->addLayout(buttons);
  return content;
}

QWidget* lineContent(VoModalRoute& route) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(editor::kDialogPadding, editor::kDialogPadding, editor::kDialogPadding,
                             editor::kDialogPadding);
  column->setSpacing(editor::kDialogGap);
  column->addWidget(heading(goToLineTitle));
  VoModalRoute* r = &route;
  VoTextFieldOptions options;
  options.mono = true;
  options.autofocus = true;
  // The formatter limits the field to digits, but the answer stays text: typing 42 and pressing
  // Enter pops "42", and turning it into a number or checking it against the document is left to
  // the caller.
  options.inputFormatters = digitsOnly();
  options.onSubmitted = [r](const QString& text) { r->pop(text); };
  auto* field = followText(new VoTextField(options), lineNumber, &VoTextField::setHint);
  field->setObjectName(QStringLiteral("goto-line"));
  column->addWidget(field);
  return content;
}

QWidget* saveWhereContent(VoModalRoute& route, bool local, const QList<HostItemPtr>& hosts) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(editor::kDialogPadding, editor::kDialogPadding, editor::kDialogPadding,
                             editor::kDialogPadding);
  column->setSpacing(0);
  column->addWidget(heading(saveWhere));
  column->addSpacing(editor::kDialogGap);
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(editor::kDialogButtonGap);
  VoModalRoute* r = &route;
  // The button for this device comes first and is the only primary one. Its answer is the fixed
  // word "local", whereas a host's button answers with that host's id.
  if (local) {
    auto* here = followText(new VoButton(
                                QString(), [r] { r->pop(QStringLiteral("local")); }, VoButtonVariant::primary),
                            saveOnDevice, &VoButton::setLabel);
    here->setIcon(editorIcon(EditorIcon::computer));
    here->setObjectName(QStringLiteral("save-where-local"));
    rows->addWidget(here);
  }
  for (const HostItemPtr& host : hosts) {
    // The id and label are copied so that the callbacks hold plain strings and show the host as it
    // was when the dialog was built.
    const QString id = host->id();
    const QString label = host->label();
    auto* button = followWords(
        new VoButton(
            QString(), [r, id] { r->pop(id); }, VoButtonVariant::secondary),
        [label](const AppLocalizations& t) {
          return t.text(saveOnHost, {{"label", label}});
        },
        &VoButton::setLabel);
    button->setIcon(editorIcon(EditorIcon::server));
    button->setObjectName(QStringLiteral("save-where-") + id);
    rows->addWidget(button);
  }
  // Takes up spare height below the rows, so a short list stays at the top instead of spreading
  // out.
  rows->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  // Must follow setWidget(), which turns the widget's background filling on. With both fills off,
  // the dialog's own surface shows through the list.
  list->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setMaximumHeight(editor::kSaveWhereListHeight);
  // The list's size hint counts its rows, so this comes after they are added. If the limit were
  // 300, a hint of 120 would give a minimum of 120, and a hint of 500 would stop at 300 and
  // scroll.
  scroll->setMinimumHeight(std::min(editor::kSaveWhereListHeight, list->sizeHint().height()));
  column->addWidget(scroll);
  column->addSpacing(editor::kDialogButtonsAbove);
  auto* buttons = new VoFlowLayout(nullptr, editor::kDialogButtonGap, Qt::AlignRight);
  auto* dismiss = followText(new VoButton(
                                 QString(), [r] { r->dismiss(); }, VoButtonVariant::ghost),
                             cancel, &VoButton::setLabel);
  dismiss->setObjectName(QStringLiteral("save-where-cancel"));
  buttons->addWidget(dismiss);
  column->addLayout(buttons);
  return content;
}

}  // namespace

// The hosts are taken by value, so the coroutine keeps its own list while the dialog is open,
// whatever happens to the caller's.
QCoro::Task<std::optional<QString>> askSaveWhere(QWidget* context, bool local, QList<HostItemPtr> hosts) {
  VoDialogOptions options;
  options.maxWidth = editor::kSaveWhereDialogWidth;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [local, hosts](VoModalRoute& route) { return saveWhereContent(route, local, hosts); }, options);
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> askEditorConflict(QWidget* context, QString name) {
  VoDialogOptions options;
  options.maxWidth = editor::kConflictDialogWidth;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [name](VoModalRoute& route) { return conflictContent(route, name); }, options);
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> askEditorLine(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = editor::kGoToLineDialogWidth;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context, [](VoModalRoute& route) { return lineContent(route); }, options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
