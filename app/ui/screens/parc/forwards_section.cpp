/*
 * Lists the vault's port forwards by host under a searchable toolbar and edits them in the
 * inspector. The section itself holds the query, the selected ids and the last loaded records, and
 * a stack switches between the list and an empty state. Language changes go through retranslate(),
 * which ends in refresh(); query, vault and status changes call refresh() directly. Selecting a
 * single row or opening one leads to open(), whose callbacks write to the vault and close the
 * inspector.
 */
#include "ui/screens/parc/forwards_section.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/forward_editor.h"
#include "ui/screens/parc/forward_texts.h"
#include "ui/screens/parc/forwards_model.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon.h"
#include "vault/vault_repository.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace forward_texts;

namespace {

constexpr int kKindColumn = 96;
constexpr int kDestinationColumnFrom = 640;

}  // namespace

ForwardsSection::ForwardsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("forwards-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The label starts empty and is set in retranslate(), which knows the language.
  add_ = new VoButton(QString(), [this] { open(nullptr); });
  add_->setObjectName(QStringLiteral("forwards-new"));
  add_->setIcon(VoGlyph::plus);
  // The button is small except on touch, where it keeps its full size.
  add_->setSmall(!Vo::of(this).touch());
  toolbar_ = new ParcToolbar({.onQuery =
                                  [this](const QString& text) {
                                    // Stored rather than just passed on, because refreshes caused
                                    // by the vault must apply the same search again.
                                    query_ = text;
                                    refresh();
                                  },
                              .actions = {add_}});
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget;
  list_ = new VoDenseList<PortForwardItemPtr>;
  list_->setObjectName(QStringLiteral("forwards-list"));
  list_->setIdOf([](const PortForwardItemPtr& f) { return f->id(); });
  list_->setOnSelectionChanged([this](const QSet<QString>& ids) { select(ids); });
  list_->setOnOpen([this](const PortForwardItemPtr& f) { open(f); });
  stack_->addWidget(list_);
  // The stretch of 1 gives the stack the height that the toolbar leaves over.
  column->addWidget(stack_, 1);

  followLanguage(this, [this](const AppLocalizations& t) { retranslate(t); });
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { refresh(); });
}

void ForwardsSection::retranslate(const AppLocalizations& t) {
  add_->setLabel(t.text(newForward));
  // The kind column's callback keeps this pointer beyond the call, so the localizations must
  // outlive the columns that use it.
  const AppLocalizations* words = &t;
  VoColumn<PortForwardItemPtr> nameColumn{QStringLiteral("name"), t.text(name),
                                          [](const PortForwardItemPtr& f) { return VoCellText{f->label()}; }};
  nameColumn.flex = 3;
  VoColumn<PortForwardItemPtr> kindColumn{QStringLiteral("kind"), t.text(kind), [words](const PortForwardItemPtr& f) {
                                            return VoCellText{forwardKindCell(*words, f->kind()), false, true};
                                          }};
  kindColumn.width = kKindColumn;
  VoColumn<PortForwardItemPtr> bindColumn{QStringLiteral("bind"), t.text(bind), [](const PortForwardItemPtr& f) {
                                            return VoCellText{forwardBindCell(*f), true};
                                          }};
  bindColumn.flex = 3;
  VoColumn<PortForwardItemPtr> destColumn{QStringLiteral("dest"), t.text(destination), [](const PortForwardItemPtr& f) {
                                            return VoCellText{forwardDestinationCell(*f), true, true};
                                          }};
  destColumn.flex = 3;
  destColumn.minWidth = kDestinationColumnFrom;
  list_->setColumns({nameColumn, kindColumn, bindColumn, destColumn});
  // There is nothing to replace on the first run. Later, removeWidget only takes the old page out
  // of the stack without deleting it, and deleteLater waits for the event loop, so a page still
  // handling an event is not destroyed under it.
  if (empty_) {
    stack_->removeWidget(empty_);
    empty_->deleteLater();
  }
  empty_ = new VoEmptyState(
      {.title = t.text(emptyTitle), .body = t.text(emptyBody), .primaryLabel = t.text(newForward), .onPrimary = [this] {
         open(nullptr);
       }});
  empty_->setObjectName(QStringLiteral("forwards-empty"));
  stack_->addWidget(empty_);
  refresh();
}

void ForwardsSection::refresh() {
  const ProviderScope* scope = ProviderScope::nearest(this);
  ProviderContainer* state = scope ? scope->container() : nullptr;
  // Without a provider scope there is no vault to read, and without empty_ the stack has no page
  // for an empty vault. The rows are then left as they are.
  if (!state || !empty_) return;
  const std::shared_ptr<VaultRepository> vault = state->read(vaultProvider);
  const bool unlocked = vault->status().value() == VaultStatus::unlocked;
  // A vault that is not unlocked counts as empty, so locking it clears the rows and shows the
  // empty state.
  all_ = unlocked ? vault->allOf<PortForwardItem>() : QList<PortForwardItemPtr>();
  const QList<HostItemPtr> hosts = unlocked ? vault->allOf<HostItem>() : QList<HostItemPtr>();
  toolbar_->setSummary(AppLocalizations::inEffect(this).count(itemCount, all_.size()));
  // The choice depends on all records, not on the matches: a search without results keeps the list
  // page, just with no rows. The casts give both branches one type, as the two widget classes do
  // not convert to each other.
  stack_->setCurrentWidget(all_.isEmpty() ? static_cast<QWidget*>(empty_) : static_cast<QWidget*>(list_));
  std::vector<VoListGroup<PortForwardItemPtr>> groups;
  for (const ForwardGroup& group : groupForwards(all_, hosts, query_)) {
    groups.push_back(
        {group.hostId, group.title, std::vector<PortForwardItemPtr>(group.forwards.begin(), group.forwards.end())});
  }
  list_->setGroups(std::move(groups));
  // Applied again once the new groups are in, from the ids kept here. Ids that the query hides
  // stay in selected_, so they can show as selected when the search is cleared.
  list_->setSelected(selected_);
}

void ForwardsSection::select(const QSet<QString>& ids) {
  selected_ = ids;
  list_->setSelected(ids);
  // Only a single selection opens the editor; none or several leave the inspector as it is.
  if (ids.size() != 1) return;
  for (const PortForwardItemPtr& f : all_) {
    // The set has exactly one id at this point, so begin() can be read. The search covers all_,
    // and an id missing from it opens nothing.
    if (f->id() == *ids.begin()) {
      open(f);
      return;
    }
  }
}

void ForwardsSection::open(PortForwardItemPtr forward) {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  // Becomes null when the section is destroyed, which the editor's callbacks test before they use
  // it.
  QPointer<ForwardsSection> self(this);
  ForwardEditor::Actions actions;
  actions.newId = [vault] { return vault->newId(); };
  actions.close = [self] {
    if (self) self->inspectorHost().close(self);
  };
  actions.save = [self, vault](PortForwardItemPtr item) -> QCoro::Task<void> {
    QCoro::Task<void> storing = vault->upsert(item);
    co_await std::move(storing);
    // On a wide layout the editor stays open after a save; on the narrower ones it closes. The
    // test comes after the wait because the section may have gone in the meantime.
    if (self && self->widthClass() != WidthClass::wide) self->inspectorHost().close(self);
  };
  actions.remove = [self, vault](PortForwardItemPtr item) -> QCoro::Task<void> {
    QCoro::Task<void> removing = vault->remove(item->id());
    co_await std::move(removing);
    if (!self) co_return;
    // The removed id leaves the selection first, or later refreshes would keep selecting a record
    // that is gone. The editor then closes at any width, unlike after a save.
    self->selected_.remove(item->id());
    self->list_->setSelected(self->selected_);
    self->inspectorHost().close(self);
  };
  auto* editor = new ForwardEditor(std::move(forward), std::move(actions), *clock, this);
  // The section is the parent only while the constructor runs; once detached, the editor is not
  // deleted as its child.
  editor->setParent(nullptr);
  inspectorHost().show(this, editor);
}

}  // namespace quorindal
