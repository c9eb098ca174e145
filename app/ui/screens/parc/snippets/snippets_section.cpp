/*
 * Shows the vault's snippets in a dense list and connects it to the editor and to the active
 * session. Changes of the vault, its status or the query lead to refresh, which reads the snippets
 * again, filters them and fills the list; a change of language goes through retranslate, which
 * ends in refresh. open builds an editor whose callbacks store, remove, run and close, and gives
 * it to the inspector host. run leaves the choice of session to the model and shows a toast when
 * there is none.
 */
#include "ui/screens/parc/snippets/snippets_section.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/parc_list_frame.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/screens/parc/snippets/snippet_editor.h"
#include "ui/screens/parc/snippets/snippet_texts.h"
#include "ui/screens/parc/snippets/snippets_model.h"
#include "ui/screens/parc/tag_chips_cell.h"
#include "ui/shell/shell_icons.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QPainter>
#include <cmath>

namespace quorindal {

using namespace snippet_texts;

namespace {

constexpr int kRunColumn = 40;
constexpr int kRunIcon = 26;
constexpr int kTagsColumnFrom = 700;

}  // namespace

SnippetsSection::SnippetsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("snippets-section"));
  // Made before the frame, which takes the button among its actions.
  add_ = ParcListFrame::newButton(this, QStringLiteral("snippets-new"), [this] { open(nullptr); });
  list_ = new VoDenseList<SnippetItemPtr>;
  list_->setObjectName(QStringLiteral("snippets-list"));
  list_->setIdOf([](const SnippetItemPtr& s) { return s->id(); });
  // Opening a row runs the snippet; the editor is reached by picking a single row, through
  // onPickOne below.
  list_->setOnOpen([this](const SnippetItemPtr& s) { run(s); });
  frame_ = new ParcListFrame(this, list_,
                             {.actions = {add_},
                              .onQuery = [this] { refresh(); },
                              .onPickOne =
                                  [this](const QString& id) {
                                    // Looks the id up in all_, not in the filtered rows; an id
                                    // that is no longer there opens nothing.
                                    for (const SnippetItemPtr& s : all_) {
                                      if (s->id() == id) {
                                        open(s);
                                        return;
                                      }
                                    }
                                  }});

  followLanguage(this, [this](const AppLocalizations& t) { retranslate(t); });
  follow(this, vaultRevisionProvider, [this](qint64) { refresh(); });
  // The status is followed as well as the revision, because refresh lists nothing unless the vault
  // is unlocked.
  follow(this, vaultStatusProvider, [this](VaultStatus) { refresh(); });
}

ParcToolbar* SnippetsSection::toolbar() const { return frame_->toolbar(); }

VoEmptyState* SnippetsSection::emptyState() const { return frame_->emptyState(); }

// The titles are part of the columns, so the whole set is built again for a language. The closing
// refresh brings the translated record count.
void SnippetsSection::retranslate(const AppLocalizations& t) {
  add_->setLabel(t.text(newSnippet));
  VoColumn<SnippetItemPtr> nameColumn{QStringLiteral("name"), t.text(name),
                                      [](const SnippetItemPtr& s) { return VoCellText{s->label()}; }};
  nameColumn.flex = 3;
  VoColumn<SnippetItemPtr> scriptColumn{QStringLiteral("script"), t.text(script), [](const SnippetItemPtr& s) {
                                          return VoCellText{scriptOnOneLine(s->script()), true, true};
                                        }};
  scriptColumn.flex = 6;
  VoColumn<SnippetItemPtr> tagsColumn{QStringLiteral("tags"), t.text(tags), [](const SnippetItemPtr& s) {
                                        // Uses the same limit of 2 as the painted chips below;
                                        // change both together, so that the cell's text and its
                                        // picture agree.
                                        return VoCellText{shownTags(s->tags(), 2).join(QLatin1Char(' '))};
                                      }};
  tagsColumn.flex = 2;
  tagsColumn.minWidth = kTagsColumnFrom;
  tagsColumn.paint = [](QPainter& painter, const QRectF& rect, const SnippetItemPtr& s, const Vo& vo) {
    paintTagChips(painter, rect, s->tags(), 2, vo);
  };
  VoColumn<SnippetItemPtr> runColumn{QStringLiteral("run"), QString(),
                                     [](const SnippetItemPtr&) { return VoCellText{}; }};
  runColumn.width = kRunColumn;
  runColumn.tip = t.text(snippet_texts::run);
  runColumn.paint = [](QPainter& painter, const QRectF& rect, const SnippetItemPtr&, const Vo& vo) {
    // The icon shrinks with a low row. A height of 30 gives a side of 26 and a glyph of 16 (15.6
    // rounded), drawn from 5 to 21 past the left edge; a height of 20 gives 20 and 12.
    const qreal side = std::min<qreal>(kRunIcon, rect.height());
    const qreal glyph = std::round(side * 0.6);
    const QPointF centre(rect.left() + side / 2, rect.center().y());
    shellIcon(ShellIcon::play)
        .paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph), vo.colors.inkMuted);
  };
  // Pressing the cell and opening the row end in the same run().
  runColumn.onPress = [this](const SnippetItemPtr& s) { run(s); };
  list_->setColumns({nameColumn, scriptColumn, tagsColumn, runColumn});
  frame_->setEmptyState({.title = t.text(emptyTitle),
                         .body = t.text(emptyBody),
                         .primaryLabel = t.text(newSnippet),
                         .onPrimary = [this] { open(nullptr); }},
                        QStringLiteral("snippets-empty"));
  refresh();
}

void SnippetsSection::refresh() {
  if (!frame_->ready()) return;
  const std::shared_ptr<VaultRepository> vault = ProviderScope::of(this).read(vaultProvider);
  all_ = vault->status().value() == VaultStatus::unlocked ? vault->allOf<SnippetItem>() : QList<SnippetItemPtr>();
  // Both the count and the empty flag come from all_, so a query without a match leaves an empty
  // list, not the invitation to create a first snippet.
  frame_->showRecords(AppLocalizations::inEffect(this).count(itemCount, all_.size()), all_.isEmpty());
  const QList<SnippetItemPtr> shown = filterSnippets(all_, frame_->query());
  list_->setGroups({{QStringLiteral("all"), QString(), std::vector<SnippetItemPtr>(shown.begin(), shown.end())}});
  // Comes after setGroups, so that the selection is applied to the new rows.
  frame_->reselect();
}

void SnippetsSection::open(SnippetItemPtr snippet) {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const std::shared_ptr<Clock> clock = state.read(clockProvider);
  // The callbacks can be called after the section or its frame is gone. Those that use the section
  // check this guard first; store and remove pass the frame with its own guard and share ownership
  // of the vault, so they do not need the section.
  const LifetimeGuard guard = life_.guard();
  ParcListFrame* frame = frame_;
  const LifetimeGuard frameGuard = frame_->guard();
  SnippetEditor::Actions actions;
  actions.newId = [vault] { return vault->newId(); };
  actions.close = [this, guard] {
    if (!guard.gone()) inspectorHost().close(this);
  };
  actions.save = [frame, frameGuard, vault](SnippetItemPtr item) {
    return ParcListFrame::storeThenClose(frame, frameGuard, vault, std::move(item));
  };
  actions.remove = [frame, frameGuard, vault](SnippetItemPtr item) {
    return ParcListFrame::removeThenClose(frame, frameGuard, vault, item->id());
  };
  actions.run = [this, guard](SnippetItemPtr item) {
    if (!guard.gone()) run(item);
  };
  // The section is the parent during construction, so that the editor's constructor finds the
  // language in effect through it. The parent is then taken away before the inspector host
  // receives the editor.
  auto* editor = new SnippetEditor(std::move(snippet), std::move(actions), *clock, this);
  editor->setParent(nullptr);
  inspectorHost().show(this, editor);
}

void SnippetsSection::run(const SnippetItemPtr& snippet) {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<NavController> nav = state.read(navProvider);
  const QList<TerminalSessionPtr> sessions = state.read(sessionsProvider)->value();
  // False means that nothing was sent: there is no active session, or it is not connected.
  if (!runSnippetInActiveSession(*snippet, *nav, sessions)) {
    VoToasts::show(this, AppLocalizations::inEffect(this).text(noUsableSession));
  }
}

}  // namespace quorindal
