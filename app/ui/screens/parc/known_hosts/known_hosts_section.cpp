/*
 * Shows the pinned host keys in a sortable list under a toolbar, and opens the selected one in the
 * inspector. User actions go to the controller, whose state change calls refresh(); vault changes
 * call refresh() too, so this one method brings the widgets up to date. build() makes the widgets
 * anew for each language while the controller stays, which is how search, sort and selection
 * survive. Forgetting is a coroutine that asks first, and the section may be destroyed while it
 * waits, so a lifetime guard is tested after each wait before members are used.
 */
#include "ui/screens/parc/known_hosts/known_hosts_section.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/known_hosts/known_host_inspector.h"
#include "ui/screens/parc/known_hosts/known_hosts_texts.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// A pin forgotten from its own sheet or page takes that sheet or page with it. A coroutine of its
// own, taking everything by value: forgetting closes the inspector that asked for it.
QCoro::Task<void> forgetThenClose(KnownHostsSection* self, LifetimeGuard guard, QString id) {
  if (guard.gone()) co_return;
  QCoro::Task<bool> forgetting = self->forget({id});
  const bool forgotten = co_await std::move(forgetting);
  // In the wide layout forget() has already emptied the inline inspector, so only the narrower
  // layouts have something left to close. The guard is tested again because forget() also answers
  // true when the section went away during the deletion.
  if (forgotten && !guard.gone() && self->widthClass() != WidthClass::wide) self->inspectorHost().close(self);
}

}  // namespace

KnownHostsSection::KnownHostsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("known-hosts-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Building needs the vault from a provider scope, so nothing is built while the section has no
  // scope above it.
  followLanguage(this, [this](const AppLocalizations&) {
    if (ProviderScope::nearest(this)) build();
  });
  // These may fire before the first build; refresh() then returns at once.
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { refresh(); });
}

void KnownHostsSection::build() {
  // Made on the first build only. A second controller would lose the search, sort and selection,
  // and would connect refresh() again.
  if (!controller_) {
    controller_ = new KnownHostsController(*ProviderScope::of(this).read(vaultProvider), this);
    connect(&controller_->state(), &NotifierSignals::changed, this, [this] { refresh(); });
  }
  const AppLocalizations& t = AppLocalizations::of(this);
  QLayout* column = layout();
  // takeAt() hands over the layout item but not its widget, so both are disposed of separately.
  // The widget is hidden at once because deleteLater() waits for the event loop, and the old one
  // would otherwise stay visible beside the new. The list and the empty view go with their stack.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }

  ParcToolbar::Options options;
  options.onQuery = [this](const QString& text) { controller_->setSearch(text); };
  options.selectionCount = int(controller_->current().selected.size());
  options.onDeleteSelection = [this] {
    const QSet<QString>& selected = controller_->current().selected;
    forget(QStringList(selected.begin(), selected.end()));
  };
  options.onClearSelection = [this] {
    controller_->clearSelection();
    // The inline inspector shows the selected pin, so it empties along with the selection.
    inspectorHost().showInline(nullptr);
  };
  toolbar_ = new ParcToolbar(options);
  // Puts the current search back into the new field after a rebuild.
  toolbar_->search()->setText(controller_->current().search);
  column->addWidget(toolbar_);

  stack_ = new QStackedWidget;
  list_ = new VoDenseList<KnownHostRow>;
  list_->setObjectName(QStringLiteral("known-hosts-list"));
  // Captures only the pointer, so it must be given string literals, which live as long as the
  // program. Each id has to be one that knownHostSortKey() recognises, or the column gets no sort
  // key.
  const auto key = [](const char* column) {
    return [column](const KnownHostRow& row) { return knownHostSortKey(QString::fromLatin1(column), row); };
  };
  list_->setColumns({
      {.id = "address",
       .title = t.text(known_hosts_texts::columnAddress),
       .cell =
           [](const KnownHostRow& row) {
             // Shows the endpoint but sorts by the address alone, so pins on different ports of
             // one address have equal keys.
             return VoCellText{row.endpoint, true};
           },
       .flex = 3,
       .sortKey = key("address")},
      {.id = "host",
       .title = t.text(known_hosts_texts::columnHost),
       .cell =
           [](const KnownHostRow& row) {
             return VoCellText{row.hostLabel, false, true};
           },
       .flex = 2,
       .sortKey = key("host"),
       .minWidth = 700},
      {.id = "type",
       .title = t.text(known_hosts_texts::columnKeyType),
       .cell =
           [](const KnownHostRow& row) {
             return VoCellText{row.pin->keyType(), true, true};
           },
       .width = 150,
       .sortKey = key("type"),
       .minWidth = 560},
      {.id = "fp",
       .title = t.text(known_hosts_texts::columnFingerprint),
       .cell =
           [](const KnownHostRow& row) {
             // Has no sort key, in line with knownHostSortKey(), which answers none for "fp".
             return VoCellText{row.pin->fingerprintSha256(), true, true};
           },
       .flex = 5,
       .minWidth = 900},
      {.id = "seen",
       .title = t.text(known_hosts_texts::columnFirstSeen),
       .cell =
           [](const KnownHostRow& row) {
             // Only the day is shown, yet pins first seen on the same day still sort by their
             // exact time.
             return VoCellText{shortDate(row.pin->firstSeenAt().toDateTime()), true, true};
           },
       .width = 96,
       .sortKey = key("seen")},
  });
  // The selection holds these ids, and the controller looks pins up and deletes them by the same
  // ids.
  list_->setIdOf([](const KnownHostRow& row) { return row.pin->id(); });
  list_->setMultiSelect(true);
  list_->setRowPadding(QMargins(16, 0, 16, 0));
  list_->setOnSelectionChanged([this](const QSet<QString>& ids) { selectionChanged(ids); });
  list_->setOnSort([this](const QString& column, bool ascending) { controller_->setSort(column, ascending); });
  list_->setOnOpen([this](const KnownHostRow& row) { open(row.pin); });

  empty_ =
      new VoEmptyState({.title = t.text(known_hosts_texts::empty), .body = t.text(known_hosts_texts::explanation)});
  empty_->setObjectName(QStringLiteral("known-hosts-empty"));
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  column->addWidget(stack_);
  refresh();
}

QWidget* KnownHostsSection::shownView() const { return stack_ ? stack_->currentWidget() : nullptr; }

void KnownHostsSection::refresh() {
  // The vault can report a change before build() has made the widgets.
  if (!controller_ || !stack_) return;
  const AppLocalizations& t = AppLocalizations::of(this);
  const KnownHostsState& state = controller_->current();
  const int total = controller_->total();
  toolbar_->setSummary(t.count(known_hosts_texts::itemCount, total));
  toolbar_->setSelectionCount(int(state.selected.size()));
  const QList<KnownHostRow> rows = controller_->rows();
  list_->setGroups({{.id = "pins", .rows = std::vector<KnownHostRow>(rows.begin(), rows.end())}});
  list_->setSort(state.sortColumn, state.ascending);
  list_->setSelected(state.selected);
  // Decided by the total, not by the rows kept. With 12 pins and a search that matches none, the
  // list stays up without rows and the summary still says 12 items; the empty view means the vault
  // holds no pins.
  stack_->setCurrentWidget(total == 0 ? static_cast<QWidget*>(empty_) : list_);
}

// Exactly one selected pin opens; none or several empty the inline inspector.
void KnownHostsSection::selectionChanged(const QSet<QString>& ids) {
  if (const KnownHostItemPtr pin = controller_->select(ids)) {
    open(pin);
  } else {
    inspectorHost().showInline(nullptr);
  }
}

void KnownHostsSection::open(const KnownHostItemPtr& pin) {
  // The callbacks live in the inspector and may run after the section is gone, so they carry a
  // guard and the pin's id.
  const LifetimeGuard guard = life_.guard();
  const QString id = pin->id();
  auto close = [this, guard] {
    if (!guard.gone()) inspectorHost().close(this);
  };
  // The task is not awaited: a QCoro task starts at once and runs on after its handle is dropped.
  auto forget = [this, guard, id] { forgetThenClose(this, guard, id); };
  inspectorHost().show(this, new KnownHostInspector(pin, close, forget, AppLocalizations::of(this)));
}

QCoro::Task<bool> KnownHostsSection::forget(QStringList ids) {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = AppLocalizations::of(this);
  QCoro::Task<bool> asking =
      confirmVo(this, {wordsOf(known_hosts_texts::cancel), wordsOf(known_hosts_texts::forget),
                       wordsOf(known_hosts_texts::forget), wordsOf(known_hosts_texts::forgetBody)});
  const bool confirmed = co_await std::move(asking);
  // Declining and losing the section both count as not forgotten, and nothing has been deleted
  // yet.
  if (guard.gone() || !confirmed) co_return false;
  // Taken before the deletion so that a failure can still be reported if the section disappears
  // meanwhile. The QPointer turns null if the window goes too.
  QPointer<QWidget> window = this->window();
  try {
    QCoro::Task<void> forgetting = controller_->forget(ids);
    co_await std::move(forgetting);
  } catch (const VaultException& error) {
    if (window) VoToasts::show(window, t.text(known_hosts_texts::somethingWentWrong, {{"detail", error.code()}}));
    // False does not mean nothing changed: with three ids and a failure on the second, the first
    // is already deleted.
    co_return false;
  }
  // The deletion succeeded even though the section is gone, so the answer is still true; only the
  // inspector is left alone.
  if (guard.gone()) co_return true;
  inspectorHost().showInline(nullptr);
  co_return true;
}

}  // namespace quorindal
