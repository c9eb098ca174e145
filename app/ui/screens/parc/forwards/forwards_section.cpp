/*
 * Shows the vault's port forwards in a grouped list and opens one at a time in the inspector's
 * editor. A language change rebuilds the columns and the empty state, while a change of vault
 * content or status only reloads the rows; these paths meet in refresh(), which reads the vault,
 * groups the records and fills the list. The frame holds the query and the selection. Saving and
 * removing go through the frame too, and the vault change that follows brings the new rows in.
 */
#include "ui/screens/parc/forwards/forwards_section.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/forwards/forward_editor.h"
#include "ui/screens/parc/forwards/forward_texts.h"
#include "ui/screens/parc/forwards/forwards_model.h"
#include "ui/screens/parc/parc_list_frame.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon.h"
#include "vault/vault_repository.h"

namespace quorindal {

using namespace forward_texts;

namespace {

constexpr int kKindColumn = 96;
constexpr int kDestinationColumnFrom = 640;

}  // namespace

ForwardsSection::ForwardsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("forwards-section"));
  // A null forward asks open() for an editor on a new record.
  add_ = ParcListFrame::newButton(this, QStringLiteral("forwards-new"), [this] { open(nullptr); });
  list_ = new VoDenseList<PortForwardItemPtr>;
  list_->setObjectName(QStringLiteral("forwards-list"));
  // Rows are known by record id, since a stored change may put a different object behind the same
  // forward.
  list_->setIdOf([](const PortForwardItemPtr& f) { return f->id(); });
  list_->setOnOpen([this](const PortForwardItemPtr& f) { open(f); });
  // The frame receives the list and the button, so both must exist before this line.
  frame_ = new ParcListFrame(this, list_,
                             {.actions = {add_},
                              .onQuery = [this] { refresh(); },
                              .onPickOne =
                                  [this](const QString& id) {
                                    // The frame passes just an id, so the record is looked up in
                                    // all_, the unfiltered result of the last refresh. An id that
                                    // is no longer there opens nothing.
                                    for (const PortForwardItemPtr& f : all_) {
                                      if (f->id() == id) {
                                        open(f);
                                        return;
                                      }
                                    }
                                  }});

  followLanguage(this, [this](const AppLocalizations& t) { retranslate(t); });
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { refresh(); });
}

ParcToolbar* ForwardsSection::toolbar() const { return frame_->toolbar(); }

VoEmptyState* ForwardsSection::emptyState() const { return frame_->emptyState(); }

// Column titles and the empty state's words are plain strings taken at the time of the call, so a
// new language means building them again. The closing refresh() then renews the counted summary
// and the rows.
void ForwardsSection::retranslate(const AppLocalizations& t) {
  add_->setLabel(t.text(newForward));
  // The kind column's callback keeps this pointer after the function returns, so the localizations
  // must live as long as the columns built here.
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
  frame_->setEmptyState({.title = t.text(emptyTitle),
                         .body = t.text(emptyBody),
                         .primaryLabel = t.text(newForward),
                         .onPrimary = [this] { open(nullptr); }},
                        QStringLiteral("forwards-empty"));
  refresh();
}

void ForwardsSection::refresh() {
  // Until the frame is ready the vault is not read, and all_ keeps its earlier content.
  if (!frame_->ready()) return;
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(this).read(vaultProvider);
  const bool unlocked = vault->status().value() == VaultStatus::unlocked;
  // Any status other than unlocked gives empty lists, so locking the vault takes its forwards out
  // of the view.
  all_ = unlocked ? vault->allOf<PortForwardItem>() : QList<PortForwardItemPtr>();
  const QList<HostItemPtr> hosts = unlocked ? vault->allOf<HostItem>() : QList<HostItemPtr>();
  // The summary and the empty flag follow the whole vault, not the query: with 5 forwards and a
  // search that matches none, the count stays 5 and the flag stays false.
  frame_->showRecords(AppLocalizations::inEffect(this).count(itemCount, all_.size()), all_.isEmpty());
  std::vector<VoListGroup<PortForwardItemPtr>> groups;
  for (const ForwardGroup& group : groupForwards(all_, hosts, frame_->query())) {
    groups.push_back(
        {group.hostId, group.title, std::vector<PortForwardItemPtr>(group.forwards.begin(), group.forwards.end())});
  }
  list_->setGroups(std::move(groups));
  // Comes after setGroups, so that the selection is applied to the new rows.
  frame_->reselect();
}

void ForwardsSection::open(PortForwardItemPtr forward) {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  // Lets the close callback find out whether this section still exists before it touches it.
  const LifetimeGuard guard = life_.guard();
  ParcListFrame* frame = frame_;
  // The save and remove callbacks work on the frame rather than the section, so they carry the
  // frame's own guard next to the raw pointer.
  const LifetimeGuard frameGuard = frame_->guard();
  ForwardEditor::Actions actions;
  // The callbacks hold the vault by shared pointer, which keeps it alive for as long as the editor
  // can call them.
  actions.newId = [vault] { return vault->newId(); };
  actions.close = [this, guard] {
    if (!guard.gone()) inspectorHost().close(this);
  };
  actions.save = [frame, frameGuard, vault](PortForwardItemPtr item) {
    return ParcListFrame::storeThenClose(frame, frameGuard, vault, std::move(item));
  };
  actions.remove = [frame, frameGuard, vault](PortForwardItemPtr item) {
    return ParcListFrame::removeThenClose(frame, frameGuard, vault, item->id());
  };
  auto* editor = new ForwardEditor(std::move(forward), std::move(actions), *clock, this);
  // The section is the parent only during construction. Detaching the editor before it is handed
  // over means that Qt does not delete it as this section's child.
  editor->setParent(nullptr);
  inspectorHost().show(this, editor);
}

}  // namespace quorindal
