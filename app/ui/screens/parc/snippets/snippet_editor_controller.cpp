/*
 * Keeps the edited snippet as one state value and changes it through state_.update, which the view
 * follows. An edit sets the dirty flag; save checks the fields, builds a record from them and
 * hands it to storeAndHold together with the state and the lifetime.
 */
#include "ui/screens/parc/snippets/snippet_editor_controller.h"

#include "core/timestamp.h"
#include "ui/screens/parc/store_and_hold.h"

namespace quorindal {

namespace {

SnippetEditorState initialSnippetState(const SnippetItemPtr& snippet) {
  SnippetEditorState s;
  s.stored = snippet;
  if (snippet) {
    s.label = snippet->label();
    s.script = snippet->script();
    s.tags = snippet->tags();
  }
  return s;
}

}  // namespace

SnippetEditorController::SnippetEditorController(SnippetItemPtr snippet, Actions actions, Clock& clock, QObject* parent)
    : QObject(parent), actions_(std::move(actions)), clock_(clock), state_(initialSnippetState(snippet)) {}

void SnippetEditorController::setLabel(const QString& label) {
  state_.update([&](SnippetEditorState& s) {
    s.label = label;
    s.dirty = true;
  });
}

void SnippetEditorController::setScript(const QString& script) {
  state_.update([&](SnippetEditorState& s) {
    s.script = script;
    s.dirty = true;
  });
}

bool SnippetEditorController::addTag(const QString& typed) {
  // Normalised before the comparison, so typing " Prod " when "prod" is there is refused.
  const QString tag = typed.trimmed().toLower();
  if (tag.isEmpty() || current().tags.contains(tag)) return false;
  state_.update([&](SnippetEditorState& s) {
    s.tags.append(tag);
    s.dirty = true;
  });
  return true;
}

void SnippetEditorController::removeTag(const QString& tag) {
  state_.update([&](SnippetEditorState& s) {
    s.tags.removeAll(tag);
    s.dirty = true;
  });
}

// While nothing is stored, two calls ask for two ids. The label is trimmed, the script is kept as
// typed.
SnippetItemPtr SnippetEditorController::record() const {
  const SnippetEditorState& s = current();
  const QString id = s.stored ? s.stored->id() : actions_.newId();
  return std::make_shared<const SnippetItem>(
      id, Timestamp::fromDateTime(clock_.now()),
      SnippetItem::Fields{.label = s.label.trimmed(), .script = s.script, .tags = s.tags});
}

QCoro::Task<bool> SnippetEditorController::save() {
  if (current().busy) co_return false;
  // The setters leave these flags alone, so an error stays up while the user types, until the next
  // save.
  state_.update([](SnippetEditorState& s) {
    s.nameMissing = s.label.trimmed().isEmpty();
    s.scriptMissing = s.script.trimmed().isEmpty();
  });
  if (current().nameMissing || current().scriptMissing) co_return false;
  QCoro::Task<bool> storing = storeAndHold(state_, life_, actions_.save, record());
  co_return co_await std::move(storing);
}

}  // namespace quorindal
