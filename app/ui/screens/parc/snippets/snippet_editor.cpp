/*
 * Builds the form that edits one snippet and keeps it in step with the controller's state. Typing
 * goes from the fields into the controller, and the state it publishes comes back through refresh,
 * which sets the title, errors, enabled fields, tag chips and footer. The name and script get
 * their text once, in the constructor; refresh does not write it again. Storing, deleting, running
 * and closing are left to the callbacks in Actions, which the owner supplies.
 */
#include "ui/screens/parc/snippets/snippet_editor.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/screens/parc/record_editor_footer.h"
#include "ui/screens/parc/snippets/snippet_editor_controller.h"
#include "ui/screens/parc/snippets/snippet_texts.h"
#include "ui/shell/shell_icons.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_tag.h"
#include "ui/widgets/vo_text_field.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace snippet_texts;

namespace {

// Holds the addresses of the texts, not copies, so it does not matter whether the texts of the
// other source file are constructed first.
const RecordEditorTexts kSnippetEditorTexts{&snippet_texts::save, &cancel, &deleteLabel, &unsavedChanges, &deleteTitle};

}  // namespace

SnippetEditor::SnippetEditor(SnippetItemPtr snippet, Actions actions, Clock& clock, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("snippet-editor"));
  const AppLocalizations& t = AppLocalizations::inEffect(parent ? parent : this);
  const bool isNew = !snippet;
  controller_ = new SnippetEditorController(snippet, {.newId = actions_.newId, .save = actions_.save}, clock, this);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  VoTextField::Options nameOptions;
  nameOptions.label = t.text(name);
  nameOptions.autofocus = isNew;
  nameOptions.onChanged = [this](const QString& text) { controller_->setLabel(text); };
  name_ = new VoTextField(nameOptions);
  followText(name_, name, &VoTextField::setLabel);
  name_->setObjectName(QStringLiteral("snippet-name"));
  name_->setText(controller_->current().label);
  column->addWidget(name_);
  VoTextField::Options scriptOptions;
  scriptOptions.label = t.text(script);
  scriptOptions.mono = true;
  scriptOptions.minLines = 5;
  scriptOptions.maxLines = 10;
  scriptOptions.onChanged = [this](const QString& text) { controller_->setScript(text); };
  script_ = new VoTextField(scriptOptions);
  followText(script_, script, &VoTextField::setLabel);
  script_->setObjectName(QStringLiteral("snippet-script"));
  script_->setText(controller_->current().script);
  column->addWidget(script_);
  column->addWidget(followText(new VoSectionTitle(t.text(tags)), tags, &VoSectionTitle::setTitle));
  tagsBox_ = new QWidget;
  tagsFlow_ = new VoFlowLayout(tagsBox_, 4);
  tagsFlow_->setContentsMargins(0, 0, 0, 0);
  VoTextField::Options tagOptions;
  tagOptions.hint = t.text(addTag);
  tagOptions.dense = true;
  tagOptions.onSubmitted = [this](const QString&) { submitTag(); };
  // Not placed in the flow here: rebuildTags adds it behind the chips.
  tagInput_ = new VoTextField(tagOptions);
  followText(tagInput_, addTag, &VoTextField::setHint);
  tagInput_->setObjectName(QStringLiteral("snippet-tag-input"));
  tagInput_->setFixedWidth(140);
  column->addWidget(tagsBox_);

  run_ = new VoButton(t.text(run), [this] {
    // Run passes on the stored record, so edits in the fields that are not saved yet are not part
    // of what runs.
    if (const SnippetItemPtr stored = controller_->current().stored; stored && actions_.run) actions_.run(stored);
  });
  followText(run_, run, &VoButton::setLabel);
  run_->setObjectName(QStringLiteral("snippet-run"));
  run_->setIcon(shellIcon(ShellIcon::play));
  run_->setSmall(!Vo::of(this).touch());

  footer_ = new RecordEditorFooter(kSnippetEditorTexts, {.save = [this] { save(); },
                                                         .cancel =
                                                             [this] {
                                                               if (actions_.close) actions_.close();
                                                             },
                                                         .remove = [this] { confirmDelete(); }});

  inspector_ = new VoInspector(
      snippet ? snippet->label() : t.text(newSnippet), std::nullopt, body,
      [this] {
        if (actions_.close) actions_.close();
      },
      {run_}, footer_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(inspector_);

  follow(this, controller_->state(), [this](const SnippetEditorState& s) { refresh(s); });
  // Another language: the title of a new snippet, the errors and the footer take it.
  followLanguage(this, [this](const AppLocalizations& t) {
    if (controller_->current().isNew()) inspector_->setTitle(t.text(newSnippet));
    footer_->retranslate();
    refresh(controller_->current());
  });
}

// Can be called again with the same state, as a language change does to translate the errors.
// While a save is busy the name and script are disabled, so they cannot drift from the record
// being stored.
void SnippetEditor::refresh(const SnippetEditorState& s) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  run_->setVisible(!s.isNew());
  // The title follows the stored label, not the typed one: renaming shows here once the save has
  // gone through.
  if (s.stored) inspector_->setTitle(s.stored->label());
  name_->setEnabled(!s.busy);
  script_->setEnabled(!s.busy);
  name_->setError(s.nameMissing ? std::optional<QString>(t.text(required)) : std::nullopt);
  script_->setError(s.scriptMissing ? std::optional<QString>(t.text(required)) : std::nullopt);
  rebuildTags(s.tags);
  footer_->showFor(s.dirty, s.isNew(), s.canSave());
}

void SnippetEditor::rebuildTags(const QStringList& tags) {
  // The count check matters on the first call for a snippet without tags: the list equals the
  // empty shownTags_, yet the input still has to be placed.
  if (tags == shownTags_ && tagsFlow_->count() > 0) return;
  shownTags_ = tags;
  // The input stays; the chips before it are made again.
  while (tagsFlow_->count() > 0) {
    QLayoutItem* item = tagsFlow_->takeAt(0);
    // The rebuild may have been started by this chip's own remove callback, so the chip must live
    // until control is back in the event loop.
    if (item->widget() && item->widget() != tagInput_) item->widget()->deleteLater();
    delete item;
  }
  for (const QString& tag : tags) {
    auto* chip = new VoTag(tag, [this, tag] { controller_->removeTag(tag); });
    chip->setObjectName(QStringLiteral("snippet-tag-") + tag);
    tagsFlow_->addWidget(chip);
    chip->show();
  }
  tagsFlow_->addWidget(tagInput_);
}

void SnippetEditor::submitTag() {
  // A refused tag stays in the input, so the user can correct it.
  if (controller_->addTag(tagInput_->text())) tagInput_->setText(QString());
}

void SnippetEditor::save() {
  // The lambda captures nothing and takes the controller as a parameter: a parameter is copied
  // into the coroutine's frame, while a capture would be gone once the lambda object is destroyed
  // at the end of save().
  auto task = [](SnippetEditorController* controller) -> QCoro::Task<void> {
    QCoro::Task<bool> saving = controller->save();
    co_await std::move(saving);
  };
  // The task is dropped, not awaited; the coroutine goes on by itself, and its outcome reaches the
  // view through the controller's state.
  task(controller_);
}

// Does nothing for a snippet that was never stored. The question names the stored label, and the
// callback holds its own copies of the remove action and the record, so it does not read the
// editor's members when it runs.
void SnippetEditor::confirmDelete() {
  const SnippetItemPtr stored = controller_->current().stored;
  if (!stored || !actions_.remove) return;
  confirmRecordDelete(this, life_.guard(), kSnippetEditorTexts, stored->label(),
                      [remove = actions_.remove, stored] { return remove(stored); });
}

}  // namespace quorindal
