/*
 * Rebuilds an editor's footer from three flags and asks before a record is deleted. showFor()
 * remembers the flags it last built for, so repeated calls with the same state cost nothing and
 * keep the buttons in place. The delete question runs as a coroutine, apart from the footer, and
 * checks the editor's lifetime guard after waiting.
 */
#include "ui/screens/parc/record_editor_footer.h"

#include "l10n/app_localizations.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_inspector.h"

#include <QVBoxLayout>

namespace quorindal {

RecordEditorFooter::RecordEditorFooter(RecordEditorTexts texts, Actions actions, QWidget* parent)
    : QWidget(parent), texts_(texts), actions_(std::move(actions)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
}

void RecordEditorFooter::showFor(bool dirty, bool isNew, bool canSave) {
  const Shape shape{dirty, isNew, canSave};
  // shape_ is empty at first and after retranslate(), so the next call builds whatever the flags
  // are.
  if (shape_ == shape) return;
  shape_ = shape;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  VoEditorFooter::Options options;
  options.saveLabel = t.text(*texts_.save);
  options.cancelLabel = t.text(*texts_.cancel);
  // Without a callback set here, onSave stays empty.
  if (canSave) options.onSave = [this] { actions_.save(); };
  options.onCancel = [this] {
    if (actions_.cancel) actions_.cancel();
  };
  if (!isNew) {
    options.deleteLabel = t.text(*texts_.remove);
    options.onDelete = [this] { actions_.remove(); };
  }
  options.dirty = dirty;
  options.dirtyNote = t.text(*texts_.unsaved);
  QLayout* column = layout();
  while (QLayoutItem* item = column->takeAt(0)) {
    // Out of the tree at once; deleted later, as one of its buttons may be what runs now.
    discardWidget(item->widget());
    delete item;
  }
  auto* footer = new VoEditorFooter(options);
  column->addWidget(footer);
  footer->show();
}

QCoro::Task<void> confirmRecordDelete(QWidget* editor, LifetimeGuard guard, RecordEditorTexts texts, QString label,
                                      std::function<QCoro::Task<void>()> remove) {
  QCoro::Task<bool> asking = confirmVo(editor, {wordsOf(*texts.cancel), wordsOf(*texts.remove),
                                                [title = texts.removeTitle, label](const AppLocalizations& t) {
                                                  // The label is captured by value, as the coroutine
                                                  // outlives the call that started it.
                                                  return t.text(*title, {{"label", label}});
                                                }});
  const bool confirmed = co_await std::move(asking);
  // The editor may have gone while the question was open, so the guard is checked before remove
  // runs.
  if (!confirmed || guard.gone()) co_return;
  QCoro::Task<void> removing = remove();
  co_await std::move(removing);
}

}  // namespace quorindal
