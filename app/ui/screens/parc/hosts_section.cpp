/*
 * Shows the vault's hosts as a searchable, grouped list, with a toolbar above and a bar for a
 * single selected host below. Vault changes rebuild catalogue_, and refresh() combines it with
 * query_ to choose one of three pages: no hosts, no match, or the list. Row events go through
 * select(), activate() and contextMenu() to an editor placed by the InspectorHost, or to a
 * terminal session. Query, selection, sorting and collapsed groups live in the section's fields,
 * so toolbar, columns and rows can be rebuilt without losing them. Coroutines that touch a view
 * after a wait first check that it still exists.
 */
#include "ui/screens/parc/hosts_section.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/group_editor.h"
#include "ui/screens/parc/groups_manager.h"
#include "ui/screens/parc/host_editor.h"
#include "ui/screens/parc/hosts_texts.h"
#include "ui/screens/parc/parc_icons.h"
#include "ui/screens/parc/parc_texts.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/shell/host_context_menu.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/util/endpoint_format.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "vault/group_ops.h"
#include "vault/vault_repository.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace hosts_texts;

namespace {

QString say(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// height() lies one pixel past the widget's last row: a button 28 pixels high gives the local
// point (0, 28), so a menu placed there starts directly under it, flush with its left edge.
QPoint belowLeft(const QWidget* widget) { return widget->mapToGlobal(QPoint(0, widget->height())); }

// Asks the provider on each call instead of keeping a vault in a field. The shared pointer lets a
// coroutine or an editor callback hold the vault after the view is gone.
std::shared_ptr<VaultRepository> vaultOf(const QWidget* view) { return ProviderScope::of(view).read(vaultProvider); }

// The editor's actions, as coroutines of their own: they may outlive the list and the editor.
QCoro::Task<void> storeHost(std::shared_ptr<VaultRepository> vault, HostItemPtr record, InspectorHost host,
                            QPointer<QWidget> editor) {
  QCoro::Task<void> writing = vault->upsert(record);
  // A write that throws leaves the coroutine here, so the editor is not closed and what was typed
  // stays on screen.
  co_await std::move(writing);
  // In the wide class the editor stays open in the side panel.
  if (host.widthClass() != WidthClass::wide && editor) host.close(editor);
}

// Works on copies and weak pointers because both the list and the editor can disappear while the
// vault removes the record. The id is taken out of the selection only after the removal has
// succeeded, and other selected hosts stay selected.
QCoro::Task<void> removeHost(std::shared_ptr<VaultRepository> vault, QString id, InspectorHost host,
                             QPointer<QWidget> editor, QPointer<HostsSection> list) {
  QCoro::Task<void> removing = vault->remove(id);
  co_await std::move(removing);
  if (list) {
    QSet<QString> selection = list->selection();
    selection.remove(id);
    list->list()->setSelected(selection);
  }
  // In the wide class close() empties the side panel whatever it shows. Without this check, a
  // removal that finishes after its editor was deleted could clear the view that replaced it.
  if (editor) host.close(editor);
}

}  // namespace

// Creates the parts in dependency order. buildToolbar() needs toolbarBox_, and widthClassChanged()
// needs the list and the selection bar, so both run after those exist. The follow() bindings come
// last because their callbacks write to the toolbar, the pages and the list.
HostsSection::HostsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("hosts-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbarBox_ = new QWidget;
  auto* toolbarLayout = new QVBoxLayout(toolbarBox_);
  toolbarLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(toolbarBox_);

  stack_ = new QStackedWidget;
  empty_ = new VoEmptyState(VoEmptyState::Options{say(this, noHosts), say(this, noHostsBody), say(this, newHost),
                                                  [this] { openEditor(nullptr); }});
  empty_->setObjectName(QStringLiteral("hosts-empty"));
  stack_->addWidget(empty_);
  noResultBox_ = new QWidget;
  noResultBox_->setObjectName(QStringLiteral("hosts-no-result"));
  auto* noResultLayout = new QVBoxLayout(noResultBox_);
  noResultLayout->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(noResultBox_);

  list_ = new VoDenseList<HostRow>;
  list_->setObjectName(QStringLiteral("hosts-list"));
  // Rows are identified by host id, so the ids in a selection set can be looked up directly in the
  // vault.
  list_->setIdOf([](const HostRow& row) { return row.host->id(); });
  list_->setSort(sortColumn_, ascending_);
  // The section owns the sort state: it stores the choice and then passes it back to the list,
  // which shows the new order through setSort().
  list_->setOnSort([this](const QString& column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    list_->setSort(column, ascending);
  });
  list_->setOnToggleGroup([this](const QString& id) {
    // remove() reports whether the id was present, which makes this a toggle: the first click on
    // an expanded group finds nothing to remove and inserts the id, the next click removes it
    // again.
    if (!collapsed_.remove(id)) collapsed_.insert(id);
    list_->setCollapsed(collapsed_);
  });
  list_->setOnSelectionChanged([this](const QSet<QString>& selection) { select(selection); });
  list_->setOnOpen([this](const HostRow& row) { activate(row); });
  list_->setOnContextMenu([this](const HostRow& row, QPoint position) { contextMenu(row, position); });
  list_->setOnLongPress([this](const HostRow& row, QPoint position) { contextMenu(row, position); });
  // The group's marker, small, before the name.
  list_->setLeading([](QPainter& painter, const QRectF& rect, const HostRow& row, const Vo& vo) {
    if (!row.group || !row.group->color()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(groupColorOf(*row.group->color(), vo.colors));
    // The centre sits 3 pixels in with a radius of 3, so the dot covers the first 6 pixels of the
    // leading area and touches its left edge.
    painter.drawEllipse(QPointF(rect.left() + 3, rect.center().y()), 3, 3);
  });
  stack_->addWidget(list_);
  column->addWidget(stack_, 1);

  auto* bar = new VoSurface;
  bar->setFill([](const VoColors& c) { return c.background; });
  bar->setBorder([](const VoColors& c) { return c.line; }, VoSurface::top);
  bar->setObjectName(QStringLiteral("hosts-selection-bar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 1, 16, 0);
  barRow->setSpacing(0);
  selectionLabel_ = new VoText(QString(), [](const Vo& vo) { return vo.type.bodyStrong(); });
  barRow->addWidget(selectionLabel_);
  barRow->addSpacing(8);
  selectionAddress_ =
      new VoText(QString(), [](const Vo& vo) { return vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted); });
  barRow->addWidget(selectionAddress_);
  barRow->addStretch();
  barRow->addWidget(new VoKeyHint(QStringLiteral("↵")));
  barRow->addSpacing(8);
  auto* connectButton = new VoButton(say(this, hosts_texts::connect), [this] {
    // The selection is read at the click, not when the button is made, since this one button
    // serves whichever host is selected. The size check also protects the dereference of begin()
    // on an empty set.
    if (selection_.size() == 1) focusOrOpenHostSession(sessionActionContext(this), *selection_.begin());
  });
  connectButton->setObjectName(QStringLiteral("hosts-connect"));
  connectButton->setIcon(shellIcon(ShellIcon::bolt));
  connectButton->setSmall(true);
  barRow->addWidget(connectButton);
  selectionBar_ = bar;
  selectionBar_->hide();
  voWatch(selectionBar_, [this] { selectionBar_->setFixedHeight(Vo::of(this).touch() ? 52 : 44); });
  column->addWidget(selectionBar_);

  buildToolbar();
  widthClassChanged();
  follow(this, vaultRevisionProvider, [this](qint64) { rebuildCatalogueIfChanged(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { rebuildCatalogueIfChanged(); });
  // Rebuilds the host-to-sessions map from scratch on each change, so ended sessions drop out
  // without separate bookkeeping. Sessions that belong to no host and sessions already closed are
  // not counted.
  follow(this, sessionsProvider, [this](const TerminalSessions& sessions) {
    openHere_.clear();
    for (const TerminalSessionPtr& session : sessions) {
      if (session->hostId() && session->state() != LinkState::closed) openHere_[*session->hostId()] << session;
    }
    // The open column looks its count up in openHere_ whenever its callbacks run, so a repaint is
    // enough and the groups need not be set again.
    list_->viewport()->update();
  });
}

QString HostsSection::shownState() const {
  if (stack_->currentWidget() == empty_) return QStringLiteral("empty");
  if (stack_->currentWidget() == noResultBox_) return QStringLiteral("no-result");
  return QStringLiteral("list");
}

// Builds a new toolbar for the current width class and discards the old one. What the user had in
// the old one is restored from the section's fields: the selection count through the options, the
// search text and the host total afterwards. A narrow window gets one folder icon with a shortcut
// menu in place of the separate group buttons.
void HostsSection::buildToolbar() {
  const bool narrow = widthClass() == WidthClass::narrow;
  ParcToolbar::Options options;
  options.onQuery = [this](const QString& text) { setQuery(text); };
  if (narrow) {
    auto* groups = new VoIconButton(parcIcon(ParcIcon::folder), say(this, hosts_texts::groups));
    groups->setObjectName(QStringLiteral("groups-open"));
    groups->setOnPressed([this, groups] { showGroupsShortcutMenu(this, belowLeft(groups)); });
    options.extraActions = {groups};
  } else {
    auto* groups = new VoButton(
        say(this, hosts_texts::groups), [this] { showGroupsManager(this); }, VoButtonVariant::secondary);
    groups->setObjectName(QStringLiteral("groups-open"));
    groups->setIcon(parcIcon(ParcIcon::folder));
    groups->setSmall(!Vo::of(this).touch());
    auto* group =
        new VoIconButton(parcIcon(ParcIcon::folderPlus), say(this, newGroup), [this] { showGroupEditor(this); });
    group->setObjectName(QStringLiteral("new-group"));
    options.actions = {groups, group};
  }
  auto* add = new VoButton(say(this, newHost), [this] { openEditor(nullptr); });
  add->setObjectName(QStringLiteral("new-host"));
  add->setIcon(VoGlyph::plus);
  add->setSmall(!Vo::of(this).touch());
  // Appended after both branches: in the narrow class this is the only entry in actions, otherwise
  // it follows the two group buttons.
  options.actions << add;
  options.selectionCount = int(selection_.size());
  options.onDeleteSelection = [this] { deleteSelection(); };
  options.onClearSelection = [this] { select({}); };
  discardWidget(toolbar_);
  toolbar_ = new ParcToolbar(options);
  toolbar_->search()->setText(query_);
  toolbar_->setSummary(AppLocalizations::inEffect(this).count(hostCount, catalogue_.hostCount()));
  toolbarBox_->layout()->addWidget(toolbar_);
}

// Applies everything that depends on the width: multiple selection, the set of columns, the
// toolbar's buttons and whether the selection bar may show. The base class holds the width itself,
// so this method only reads it.
void HostsSection::widthClassChanged() {
  const bool narrow = widthClass() == WidthClass::narrow;
  list_->setMultiSelect(!narrow);
  list_->setColumns(columns());
  buildToolbar();
  refreshSelectionBar();
}

// Returns name, address and open sessions for a narrow window, and adds identity, tags and last
// session between address and open sessions otherwise. The callbacks outlive this call, so they
// capture by value or through pointers to longer-lived objects.
std::vector<VoColumn<HostRow>> HostsSection::columns() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  std::vector<VoColumn<HostRow>> columns;
  // Binds a column id to hostSortKey(), so the string given here has to match both the column's
  // own id and a key that function knows. The same ids arrive in sortColumn_ when a header is
  // clicked.
  const auto key = [](const QString& id) { return [id](const HostRow& row) { return hostSortKey(id, row); }; };
  columns.push_back({QStringLiteral("name"), t.text(name),
                     [](const HostRow& row) { return VoCellText{row.host->label()}; }, std::nullopt, 3,
                     key(QStringLiteral("name"))});
  columns.push_back({QStringLiteral("address"), t.text(address),
                     [](const HostRow& row) {
                       return VoCellText{endpointOf(*row.host, row.identity.get()), true};
                     },
                     std::nullopt, 4, key(QStringLiteral("address"))});
  // Points at the catalogue object itself, not at the local reference t, because the cell
  // callbacks run after this method has returned. The catalogue must therefore outlive the
  // columns.
  const AppLocalizations* language = &t;
  const auto addOpen = [&] {
    // The sessions open here: a terminal mark and their number; a click shows them.
    VoColumn<HostRow> open{QStringLiteral("open"), QString(),
                           [this, language](const HostRow& row) {
                             const qsizetype count = openHere_.value(row.host->id()).size();
                             return VoCellText{count ? language->count(openHere, count) : QString()};
                           },
                           44};
    open.paint = [this](QPainter& painter, const QRectF& rect, const HostRow& row, const Vo& vo) {
      const qsizetype count = openHere_.value(row.host->id()).size();
      if (!count) return;
      // The icon is 12 pixels square and starts 6 above the centre line, which centres it
      // vertically. The number is drawn from 15 pixels in, leaving a gap of 3 after the icon.
      const QRectF icon(rect.left(), rect.center().y() - 6, 12, 12);
      shellIcon(ShellIcon::terminal).paint(painter, icon, vo.colors.accent);
      painter.setPen(vo.colors.accent);
      painter.setFont(vo.type.ui(11).font());
      painter.drawText(rect.adjusted(15, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(count));
    };
    open.onPress = [this](const HostRow& row) {
      const TerminalSessions sessions = openHere_.value(row.host->id());
      // The callback receives only the row, so the menu position comes from the mouse cursor. The
      // empty check is needed because showOpen() treats any count other than one as a menu.
      if (!sessions.isEmpty()) showOpen(sessions, QCursor::pos());
    };
    columns.push_back(open);
  };
  if (widthClass() == WidthClass::narrow) {
    addOpen();
    return columns;
  }
  columns.push_back({QStringLiteral("identity"), t.text(identity),
                     [language](const HostRow& row) {
                       return VoCellText{hostIdentityCell(*language, row), false, true};
                     },
                     std::nullopt, 2, key(QStringLiteral("identity")), false, 820});
  columns.push_back({QStringLiteral("tags"),
                     t.text(tags),
                     [](const HostRow& row) {
                       // Three tags, then how many more.
                       const QStringList& all = row.host->tags();
                       QString text = QStringList(all.mid(0, 3)).join(QStringLiteral(" · "));
                       // Five tags a, b, c, d, e read "a · b · c  +2". With exactly three there is
                       // no suffix, and mid() simply returns what there is when a host has fewer.
                       if (all.size() > 3) text += QStringLiteral("  +") + QString::number(all.size() - 3);
                       return VoCellText{text, false, true};
                     },
                     std::nullopt,
                     3,
                     {},
                     false,
                     760});
  columns.push_back({QStringLiteral("last"), t.text(lastSession),
                     [language](const HostRow& row) {
                       return VoCellText{relativeTime(*language, row.host->lastConnectedAt()), false, true};
                     },
                     120, 1, key(QStringLiteral("last")), false, 560});
  addOpen();
  return columns;
}

// Revision and status are followed separately, and one vault operation may change both. Comparing
// vault, revision and status with the values of the last build makes the second notification a
// no-op. The vault's address is part of the comparison, so a different vault at the same revision
// still causes a rebuild.
void HostsSection::rebuildCatalogueIfChanged() {
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  const std::tuple<const void*, qint64, VaultStatus> source{vault.get(), vault->revision().value(),
                                                            vault->status().value()};
  if (source == catalogueSource_) return;
  catalogueSource_ = source;
  rebuildCatalogue();
}

// Takes a fresh snapshot of hosts, sorted groups and identities, then updates the total and the
// page. The total counts the whole catalogue and does not shrink with the search.
void HostsSection::rebuildCatalogue() {
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  const std::shared_ptr<Clock> clock = ProviderScope::of(this).read(clockProvider);
  catalogue_ =
      HostsCatalogue(vault->allOf<HostItem>(), GroupOps(*vault, *clock).sortedGroups(), vault->allOf<IdentityItem>());
  if (toolbar_) toolbar_->setSummary(AppLocalizations::inEffect(this).count(hostCount, catalogue_.hostCount()));
  refresh();
}

void HostsSection::setQuery(const QString& query) {
  query_ = query;
  // Typing in the toolbar field also ends up here. The comparison avoids writing back a text the
  // field already holds, while a query set from elsewhere is still copied into it.
  if (toolbar_ && toolbar_->search()->text() != query) toolbar_->search()->setText(query);
  refresh();
}

// Chooses the visible page. An empty catalogue comes first, so a vault without hosts shows the
// invitation to create one even while a query is set; the no-match page needs at least one host.
// Each path ends by refreshing the selection bar, since the selected host may have changed or
// gone.
void HostsSection::refresh() {
  if (catalogue_.hostCount() == 0) {
    stack_->setCurrentWidget(empty_);
    refreshSelectionBar();
    return;
  }
  std::vector<HostGroupRows> shown = catalogue_.grouped(query_);
  if (shown.empty()) {
    // The message contains the query, so it is rebuilt on every miss, and the previous one has to
    // go first or they would pile up in the layout. Direct children suffice because nested widgets
    // go with their parents.
    for (QWidget* old : noResultBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) discardWidget(old);
    auto* state = new VoEmptyState(VoEmptyState::Options{say(this, noResult),
                                                         say(this, nothingMatches, {{"query", query_.trimmed()}}),
                                                         std::nullopt,
                                                         {},
                                                         std::nullopt,
                                                         {},
                                                         true});
    noResultBox_->layout()->addWidget(state);
    stack_->setCurrentWidget(noResultBox_);
    refreshSelectionBar();
    return;
  }
  const Vo vo = Vo::of(this);
  const QString ungroupedTitle = say(this, ungrouped);
  std::vector<VoListGroup<HostRow>> groups;
  groups.reserve(shown.size());
  for (HostGroupRows& g : shown) {
    VoListGroup<HostRow> group;
    group.id = g.id;
    auto* menu = new VoIconButton(VoGlyph::more, say(this, groupOptions));
    menu->setSide(28);
    menu->setIconSize(16);
    if (g.group) {
      group.title = g.group->label();
      if (g.group->color()) group.dot = groupColorOf(*g.group->color(), vo.colors);
      menu->setObjectName(QStringLiteral("group-menu-") + g.group->id());
      // The callback holds its own shared pointer to the group, because g belongs to the local
      // vector that is gone by the time the button is pressed.
      const GroupItemPtr record = g.group;
      menu->setOnPressed([this, menu, record] {
        showGroupMenu(this, record, belowLeft(menu), [this](GroupItemPtr group) { newHostInGroup(group); });
      });
    } else {
      group.title = ungroupedTitle;
      menu->setObjectName(QStringLiteral("group-menu-none"));
      menu->setOnPressed([this, menu] { showGroupsShortcutMenu(this, belowLeft(menu)); });
    }
    group.trailing = menu;
    // Moves the rows out of shown, so this has to remain the last use of g.rows.
    group.rows = std::move(g.rows);
    groups.push_back(std::move(group));
  }
  list_->setGroups(std::move(groups));
  stack_->setCurrentWidget(list_);
  refreshSelectionBar();
}

// Single entry point for a changed selection: it stores the set, passes it to list and toolbar,
// and only then refreshes the bar, which reads selection_. A single id is looked up in the vault,
// and hostSelectionEffect() learns whether that record still exists before deciding whether to
// open an editor, empty the panel or do nothing.
void HostsSection::select(const QSet<QString>& selection) {
  selection_ = selection;
  list_->setSelected(selection);
  toolbar_->setSelectionCount(int(selection.size()));
  refreshSelectionBar();
  HostItemPtr single;
  if (selection.size() == 1) single = vaultOf(this)->byId<HostItem>(*selection.begin());
  switch (hostSelectionEffect(selection, single != nullptr, widthClass())) {
    case HostSelectionEffect::openEditor:
      openEditor(single);
      break;
    case HostSelectionEffect::emptyPanel:
      inspectorHost().showInline(nullptr);
      break;
    case HostSelectionEffect::nothing:
      break;
  }
}

// The bar appears for exactly one selected host outside the narrow class. A selected id without a
// record keeps the bar itself visible but hides its children, so the connect button cannot be
// pressed for a missing host. Host nas on port 22 shows as "nas:22".
void HostsSection::refreshSelectionBar() {
  HostItemPtr host;
  if (selection_.size() == 1 && widthClass() != WidthClass::narrow) {
    host = vaultOf(this)->byId<HostItem>(*selection_.begin());
    selectionBar_->show();
  } else {
    selectionBar_->hide();
  }
  // A host deleted elsewhere leaves the bar empty.
  selectionLabel_->setText(host ? host->label() : QString());
  selectionAddress_->setText(host ? host->address() + QLatin1Char(':') + QString::number(host->port()) : QString());
  for (QWidget* child : selectionBar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->setVisible(host != nullptr);
}

// Opening a row leads to the editor in a narrow window, and elsewhere to the host's session.
void HostsSection::activate(const HostRow& row) {
  if (widthClass() == WidthClass::narrow) {
    openEditor(row.host);
    return;
  }
  focusOrOpenHostSession(sessionActionContext(this), row.host->id());
}

// Takes the row by value, since the list's reference need not survive the wait for the menu. A
// click on a row outside the selection selects that row alone; a click inside a multiple selection
// leaves it intact.
QCoro::Task<void> HostsSection::contextMenu(HostRow row, QPoint position) {
  if (!selection_.contains(row.host->id())) select({row.host->id()});
  QPointer<HostsSection> self = this;
  QCoro::Task<std::optional<HostMenuAction>> showing = showHostContextMenu(
      this, row.host, position,
      [self](HostItemPtr copy) {
        if (!self) return;
        // Sets the selection by hand instead of calling select(), which could open an editor for
        // the copy itself, without the isNew flag. The editor is opened once, explicitly, below.
        self->selection_ = {copy->id()};
        self->list_->setSelected(self->selection_);
        self->toolbar_->setSelectionCount(1);
        self->refreshSelectionBar();
        self->openEditor(copy, true);
      },
      [self](HostItemPtr host) {
        if (self) self->openEditor(host);
      });
  co_await std::move(showing);
}

// A null host means a blank new one; a given host counts as new only when isNew is set, as for a
// copy or a host prepared for a group. The actions are attached after construction because they
// need a weak pointer to the editor itself.
void HostsSection::openEditor(HostItemPtr host, bool isNew) {
  const InspectorHost inspector = inspectorHost();
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  QPointer<HostsSection> self = this;
  auto* editor = new HostEditor(host, isNew || !host, {});
  editor->setObjectName(QStringLiteral("host-editor-") + (host ? host->id() : QStringLiteral("new")));
  QPointer<QWidget> view = editor;
  HostEditorActions actions;
  actions.close = [inspector, view] {
    if (view) inspector.close(view);
  };
  // The save and remove callbacks hand everything over by value to free coroutines, so a write
  // already begun does not depend on this section or the editor staying alive.
  actions.save = [vault, inspector, view](HostItemPtr record) { return storeHost(vault, record, inspector, view); };
  actions.remove = [vault, inspector, view, self](HostItemPtr record) {
    return removeHost(vault, record->id(), inspector, view, self);
  };
  actions.connect = [inspector, view, self](HostItemPtr record) {
    if (!self) return;
    // The context is taken while the section is known to exist. Closing may take the editor down
    // along with this callback, so afterwards only the local context and the record are used.
    const SessionActionContext context = sessionActionContext(self);
    if (view) inspector.close(view);
    focusOrOpenHostSession(context, record->id());
  };
  editor->setActions(std::move(actions));
  inspector.show(this, editor);
}

// Prepares a host with a fresh id, the current time, the group and port 22, the standard SSH port.
// It exists only in memory until the editor's save action stores it. Because the record is not
// null, isNew must be passed explicitly.
void HostsSection::newHostInGroup(const GroupItemPtr& group) {
  HostItem::Fields fields;
  fields.port = 22;
  fields.groupId = group->id();
  const Timestamp now = Timestamp::fromDateTime(ProviderScope::of(this).read(clockProvider)->now());
  openEditor(std::make_shared<const HostItem>(vaultOf(this)->newId(), now, std::move(fields)), true);
}

// One session is opened directly; three would give a menu of three entries with their endpoints as
// detail. Sessions are passed by value because openHere_ can be rebuilt while the menu is open.
// The caller ensures the list is not empty.
QCoro::Task<void> HostsSection::showOpen(TerminalSessions sessions, QPoint position) {
  const LifetimeGuard guard = viewGuard(this);
  const std::shared_ptr<NavController> nav = ProviderScope::of(this).read(navProvider);
  if (sessions.size() == 1) {
    nav->openSession(sessions.first()->id());
    co_return;
  }
  VoMenuEntries<QString> items;
  for (const TerminalSessionPtr& session : sessions) {
    VoMenuItem<QString> item{session->id(), session->title(), shellIcon(ShellIcon::terminal)};
    item.detail = session->endpoint();
    items.push_back(item);
  }
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(this, std::move(items), position);
  const std::optional<QString> chosen = co_await std::move(choosing);
  // Dismissing the menu yields no value. A choice made after the section has gone is dropped too,
  // even though nav itself is kept alive by its shared pointer.
  if (chosen && !guard.gone()) nav->openSession(*chosen);
}

QCoro::Task<void> HostsSection::deleteSelection() {
  const LifetimeGuard guard = viewGuard(this);
  // A snapshot of the ids: the question names this count and the loop removes exactly these, even
  // if the selection changes while the dialog is open.
  const QStringList ids = selection_.values();
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  QCoro::Task<bool> asking = confirmVo(this, say(this, parc_texts::cancel), say(this, parc_texts::delete_),
                                       say(this, deleteItemsTitle, {{"count", QString::number(ids.size())}}));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  // Removes one host at a time and does not stop when the section disappears, because a confirmed
  // deletion needs only the ids and the vault held here. The guard is checked again before the
  // selection is cleared.
  for (const QString& id : ids) {
    QCoro::Task<void> removing = vault->remove(id);
    co_await std::move(removing);
  }
  if (guard.gone()) co_return;
  select({});
}

}  // namespace quorindal
