/*
 * Lays out a toolbar over a stack in a section and links both to the section's callbacks. A typed
 * query or a selection is stored here first and then reported, so the section can read it back
 * while it refills the list. The section sets the empty state, checks ready(), calls
 * showRecords(), fills its list and ends with reselect(). The two static coroutines write to the
 * vault and touch the frame only after asking the guard.
 */
#include "ui/screens/parc/parc_list_frame.h"

#include "ui/app/provider_scope.h"
#include "ui/screens/parc/parc_section_view.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list_base.h"
#include "ui/widgets/vo_icon.h"
#include "vault/vault_repository.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

// The frame is a QObject child of the section and is deleted with it.
ParcListFrame::ParcListFrame(ParcSectionView* section, VoDenseListBase* list, Options options)
    : QObject(section), section_(section), list_(list), options_(std::move(options)) {
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new ParcToolbar({.onQuery =
                                  [this](const QString& text) {
                                    query_ = text;
                                    if (options_.onQuery) options_.onQuery();
                                  },
                              .actions = options_.actions});
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget;
  list_->setOnSelectionChanged([this](const QSet<QString>& ids) { select(ids); });
  stack_->addWidget(list_);
  column->addWidget(stack_, 1);
}

VoButton* ParcListFrame::newButton(const QWidget* context, const QString& objectName, std::function<void()> onPressed) {
  auto* button = new VoButton(QString(), std::move(onPressed));
  button->setObjectName(objectName);
  button->setIcon(VoGlyph::plus);
  button->setSmall(!Vo::of(context).touch());
  return button;
}

void ParcListFrame::setEmptyState(const VoEmptyState::Options& options, const QString& objectName) {
  if (empty_) {
    // Taking the page out of the stack does not delete it, so that is done separately, once
    // control is back in the event loop.
    stack_->removeWidget(empty_);
    empty_->deleteLater();
  }
  empty_ = new VoEmptyState(options);
  empty_->setObjectName(objectName);
  stack_->addWidget(empty_);
}

bool ParcListFrame::ready() const {
  const ProviderScope* scope = ProviderScope::nearest(section_);
  return empty_ && scope && scope->container();
}

void ParcListFrame::showRecords(const QString& summary, bool none) {
  toolbar_->setSummary(summary);
  // With `none` set this needs the empty state, so ready() must have been true.
  stack_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : static_cast<QWidget*>(list_));
}

void ParcListFrame::reselect() { list_->setSelected(selected_); }

void ParcListFrame::select(const QSet<QString>& ids) {
  selected_ = ids;
  // Hands the selection back to the list before onPickOne runs, which may open an inspector.
  list_->setSelected(ids);
  if (ids.size() == 1 && options_.onPickOne) options_.onPickOne(*ids.begin());
}

QCoro::Task<void> ParcListFrame::storeThenClose(ParcListFrame* frame, LifetimeGuard guard,
                                                std::shared_ptr<VaultRepository> vault, VaultItemPtr item) {
  QCoro::Task<void> storing = vault->upsert(std::move(item));
  // If the write throws, the exception leaves the coroutine here and the editor stays open.
  co_await std::move(storing);
  // The frame may have gone during the wait, so `frame` must not be used above this check.
  if (guard.gone()) co_return;
  ParcSectionView* section = frame->section_;
  if (section->widthClass() != WidthClass::wide) section->inspectorHost().close(section);
}

QCoro::Task<void> ParcListFrame::removeThenClose(ParcListFrame* frame, LifetimeGuard guard,
                                                 std::shared_ptr<VaultRepository> vault, QString id) {
  QCoro::Task<void> removing = vault->remove(id);
  co_await std::move(removing);
  if (guard.gone()) co_return;
  // The id goes before reselect(), or the list would be told to select a removed record.
  frame->selected_.remove(id);
  frame->reselect();
  // Closes in every width class, unlike storing, as the record no longer exists.
  frame->section_->inspectorHost().close(frame->section_);
}

}  // namespace quorindal
