/*
 * Joins the hosts list to the vault, the sessions and the inspector. A new vault revision replaces
 * the catalogue, and refresh() turns catalogue and query into the page to show; a session change
 * only replaces sessions_ and repaints, because the cells look their marks up while painting. A
 * new selection normally passes through select(), which brings the list, the toolbar and the bar
 * into step before the inspector reacts. Work that waits for the vault or a menu keeps its own
 * copies and asks a guard before it touches the section again.
 */
#include "ui/screens/parc/hosts/hosts_section.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/account_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/hosts/group_editor.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/screens/parc/hosts/host_editor.h"
#include "ui/screens/parc/hosts/host_name_cell.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/screens/parc/parc_icons.h"
#include "ui/screens/parc/parc_texts.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/screens/parc/tag_chips_cell.h"
#include "ui/shell/handoff_actions.h"
#include "ui/shell/host_context_menu.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"
#include "ui/util/endpoint_format.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/signal_line_painter.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "vault/group_ops.h"
#include "vault/live_session_item.h"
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

Timestamp nowOf(QWidget* view) { return Timestamp::fromDateTime(ProviderScope::of(view).read(clockProvider)->now()); }

// Gives the text for the language in effect at the call. What is made from it either follows the
// language through followText or is remade by the followLanguage handler in the constructor.
QString hostsSectionText(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

// The box of the row's link line.
constexpr int kLinkBox = 20;
// Chips in a row's tags cell, then how many more.
constexpr int kShownTags = 3;

// A still link line, as the session's own line shows its state, in a box at the cell's end.
void paintLinkLine(QPainter& painter, const QRectF& cell, LinkState state, const Vo& vo) {
  // Two high, on the cell's middle, and flush with its right edge: in a cell 100 wide and 40 high
  // at the origin the box runs from 80 to 100 across and from 19 to 21 down.
  const QRectF box(cell.right() - kLinkBox, cell.center().y() - 1, kLinkBox, 2);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const SignalStroke& stroke : signalLineStrokes(state, 0, false, true, box.width(), box.height())) {
    QColor color = vo.colors.inkMuted;
    if (stroke.tone == SignalTone::success) color = vo.colors.success;
    if (stroke.tone == SignalTone::warning) color = vo.colors.warning;
    if (stroke.tone == SignalTone::danger) color = vo.colors.danger;
    // The flat cap ends a stroke exactly at its end point. Qt's default square cap would reach
    // past it by half the pen's width and narrow the gaps between strokes.
    painter.setPen(QPen(color, box.height(), Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(stroke.line.translated(box.topLeft()));
  }
}

// In screen coordinates, which the menus opened from here take as their position.
QPoint belowLeft(const QWidget* widget) { return widget->mapToGlobal(QPoint(0, widget->height())); }

std::shared_ptr<VaultRepository> vaultOf(const QWidget* view) { return ProviderScope::of(view).read(vaultProvider); }

// The editor's actions, as coroutines of their own: they may outlive the list and the editor.
QCoro::Task<void> storeHost(std::shared_ptr<VaultRepository> vault, HostItemPtr record, InspectorHost host,
                            QPointer<QWidget> editor) {
  // All parameters are taken by value, so the coroutine's own frame keeps them during the write.
  // `editor` turns null by itself if the widget is deleted meanwhile.
  QCoro::Task<void> writing = vault->upsert(record);
  co_await std::move(writing);
  // In the wide class the editor stays open in the side panel.
  if (host.widthClass() != WidthClass::wide && editor) host.close(editor);
}

QCoro::Task<void> removeHost(std::shared_ptr<VaultRepository> vault, QString id, InspectorHost host,
                             QPointer<QWidget> editor, HostsSection* list, LifetimeGuard guard) {
  QCoro::Task<void> removing = vault->remove(id);
  co_await std::move(removing);
  // `list` is a plain pointer and may no longer be valid after the wait, so the guard is asked
  // before it is used.
  if (!guard.gone()) {
    // Read after the wait, so whatever was selected meanwhile is kept and only the removed id
    // drops out.
    QSet<QString> selection = list->selection();
    selection.remove(id);
    list->list()->setSelected(selection);
  }
  if (editor) host.close(editor);
}

}  // namespace

// All the widgets are made before the section starts to follow anything, because the
// followLanguage handler runs straight away and already uses the stack, the list and the selection
// bar.
HostsSection::HostsSection(InspectorHost host, QWidget* parent) : ParcSectionView(std::move(host), parent) {
  setObjectName(QStringLiteral("hosts-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbarBox_ = new QWidget;
  auto* toolbarLayout = new QVBoxLayout(toolbarBox_);
  toolbarLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(toolbarBox_);

  // Holds three pages: the empty state, the no-result box and the list. refresh() decides which
  // one shows.
  stack_ = new QStackedWidget;
  noResultBox_ = new QWidget;
  noResultBox_->setObjectName(QStringLiteral("hosts-no-result"));
  auto* noResultLayout = new QVBoxLayout(noResultBox_);
  noResultLayout->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(noResultBox_);

  list_ = new VoDenseList<HostRow>;
  list_->setObjectName(QStringLiteral("hosts-list"));
  // The selection is a set of these ids, and they are looked up as host ids in the vault, so the
  // two have to stay the same.
  list_->setIdOf([](const HostRow& row) { return row.host->id(); });
  list_->setAccessibleLabel(
      [](const HostRow& row) { return row.host->label() + QStringLiteral(", ") + row.host->address(); });
  list_->setSort(sortColumn_, ascending_);
  list_->setOnSort([this](const QString& column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    list_->setSort(column, ascending);
  });
  list_->setOnToggleGroup([this](const QString& id) {
    // remove() tells whether the id was there: a collapsed group is opened by it, and one that was
    // not in the set is added and so collapsed.
    if (!collapsed_.remove(id)) collapsed_.insert(id);
    list_->setCollapsed(collapsed_);
  });
  list_->setOnSelectionChanged([this](const QSet<QString>& selection) { select(selection); });
  list_->setOnOpen([this](const HostRow& row) { activate(row); });
  list_->setOnContextMenu([this](const HostRow& row, QPoint position) { contextMenu(row, position); });
  list_->setOnLongPress([this](const HostRow& row, QPoint position) { contextMenu(row, position); });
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
  auto* connectButton = new VoButton(hostsSectionText(this, hosts_texts::connect), [this] {
    // Looks at the selection when pressed, not when the button is made, and does nothing unless
    // exactly one host is selected.
    if (selection_.size() == 1) focusOrOpenHostSession(sessionActionContext(this), *selection_.begin());
  });
  followText(connectButton, hosts_texts::connect, &VoButton::setLabel);
  connectButton->setObjectName(QStringLiteral("hosts-connect"));
  connectButton->setIcon(shellIcon(ShellIcon::bolt));
  connectButton->setSmall(true);
  barRow->addWidget(connectButton);
  selectionBar_ = bar;
  selectionBar_->hide();
  voWatch(selectionBar_, [this] { selectionBar_->setFixedHeight(Vo::of(this).space.topBar()); });
  column->addWidget(selectionBar_);

  // The toolbar, the columns, the group rows and the empty state: made now, and again in another
  // language.
  followLanguage(this, [this](const AppLocalizations&) {
    // Noted first, because makeEmptyState() replaces the page and the stack would not turn to the
    // new one by itself. On the first run empty_ is null while the stack already has a page, so
    // this is false.
    const bool emptyShown = stack_->currentWidget() == empty_;
    makeEmptyState();
    if (emptyShown) stack_->setCurrentWidget(empty_);
    // Remakes the toolbar and the columns, whose texts are fixed when they are made; refresh()
    // then does the same for the group rows.
    widthClassChanged();
    refresh();
  });
  follow(this, vaultRevisionProvider, [this](qint64) { rebuildCatalogueIfChanged(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { rebuildCatalogueIfChanged(); });
  // Other devices' sessions count only while the account is signed in.
  follow(this, accountStatusProvider, [this](AccountStatus) { refreshSessions(); });
  follow(this, sessionsProvider, [this](const TerminalSessions& sessions) {
    // The watch is remade for each new list, so that sessions added since are heard as well.
    watchLinks(sessions);
    refreshSessions();
  });
}

void HostsSection::watchLinks(const TerminalSessions& sessions) {
  // A link that closes leaves the sessions open here; one that reconnects changes the row's line.
  delete linkWatch_;
  // The connections use this object as their context, so deleting it ends them all at once,
  // including those to sessions that have left the list.
  linkWatch_ = new QObject(this);
  for (const TerminalSessionPtr& session : sessions) {
    connect(session.get(), &TerminalSession::linkChanged, linkWatch_, [this] { refreshSessions(); });
  }
}

// Works out sessions_ afresh and repaints. Rows and columns stay as they are, since their paint
// and spot functions read the map when they run.
void HostsSection::refreshSessions() {
  ProviderContainer& state = ProviderScope::of(this);
  const TerminalSessions sessions = state.read(sessionsProvider)->value();
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  QList<KeptSession> kept;
  // With the vault not unlocked `kept` stays empty, and the counts of kept sessions are zero.
  if (vault->status().value() == VaultStatus::unlocked) {
    kept = keptSessionsOf(vault->allOf<LiveSessionItem>(), persistentSessionsOpenHere(sessions),
                          Timestamp::fromDateTime(state.read(clockProvider)->now()),
                          [&vault](const QString& id) { return vault->byId<HostItem>(id); });
  }
  sessions_ = hostSessionsOf(sessions, kept);
  // Adds to the map made just above, so the order matters: assigning sessions_ afterwards would
  // throw these entries away.
  addOtherDevices(
      sessions_, otherDeviceSessions(state), presencesByHost(state),
      [&vault](const QString& id) { return vault->byId<HostItem>(id); },
      Timestamp::fromDateTime(state.read(clockProvider)->now()));
  list_->viewport()->update();
}

// The new page enters the stack before the old one is discarded, and empty_ is changed last.
void HostsSection::makeEmptyState() {
  auto* state =
      new VoEmptyState(VoEmptyState::Options{hostsSectionText(this, noHosts), hostsSectionText(this, noHostsBody),
                                             hostsSectionText(this, newHost), [this] { openEditor(nullptr); }});
  state->setObjectName(QStringLiteral("hosts-empty"));
  stack_->insertWidget(0, state);
  if (empty_) discardWidget(empty_);
  empty_ = state;
}

QString HostsSection::shownState() const {
  if (stack_->currentWidget() == empty_) return QStringLiteral("empty");
  if (stack_->currentWidget() == noResultBox_) return QStringLiteral("no-result");
  return QStringLiteral("list");
}

// Makes the whole toolbar again, because its buttons depend on the width class and its texts on
// the language. The query, the selection count and the number of hosts are carried over from the
// section's own fields, so nothing typed or selected is lost.
void HostsSection::buildToolbar() {
  const bool narrow = widthClass() == WidthClass::narrow;
  ParcToolbar::Options options;
  options.onQuery = [this](const QString& text) { setQuery(text); };
  if (narrow) {
    auto* groups = new VoIconButton(parcIcon(ParcIcon::folder), hostsSectionText(this, hosts_texts::groups));
    groups->setObjectName(QStringLiteral("groups-open"));
    // Set once the button exists, because the menu is placed below the button itself.
    groups->setOnPressed([this, groups] { showGroupsShortcutMenu(this, belowLeft(groups)); });
    options.extraActions = {groups};
  } else {
    auto* groups = new VoButton(
        hostsSectionText(this, hosts_texts::groups), [this] { showGroupsManager(this); }, VoButtonVariant::secondary);
    groups->setObjectName(QStringLiteral("groups-open"));
    groups->setIcon(parcIcon(ParcIcon::folder));
    groups->setSmall(!Vo::of(this).touch());
    auto* group = new VoIconButton(parcIcon(ParcIcon::folderPlus), hostsSectionText(this, newGroup),
                                   [this] { showGroupEditor(this); });
    group->setObjectName(QStringLiteral("new-group"));
    options.actions = {groups, group};
  }
  auto* add = new VoButton(hostsSectionText(this, newHost), [this] { openEditor(nullptr); });
  add->setObjectName(QStringLiteral("new-host"));
  add->setIcon(VoGlyph::plus);
  add->setSmall(!Vo::of(this).touch());
  options.actions << add;
  options.selectionCount = int(selection_.size());
  options.onDeleteSelection = [this] { deleteSelection(); };
  options.onClearSelection = [this] { select({}); };
  // The old toolbar goes before the new one is added, as the box is meant to hold one at a time.
  discardWidget(toolbar_);
  toolbar_ = new ParcToolbar(options);
  toolbar_->search()->setText(query_);
  toolbar_->setSummary(AppLocalizations::inEffect(this).count(hostCount, catalogue_.hostCount()));
  toolbarBox_->layout()->addWidget(toolbar_);
}

// Applies all that depends on the width class. The constructor's language handler calls it too, so
// it has to work when the class is the same as before.
void HostsSection::widthClassChanged() {
  const bool narrow = widthClass() == WidthClass::narrow;
  list_->setMultiSelect(!narrow);
  list_->setColumns(columns());
  buildToolbar();
  refreshSelectionBar();
}

// Makes the columns in display order: name and address in every class, identity, tags and last
// session outside the narrow one, and the link at the end. The functions stored in them run long
// after this call, so they hold values, or `this` and a look at live data, and no reference to a
// local.
std::vector<VoColumn<HostRow>> HostsSection::columns() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  std::vector<VoColumn<HostRow>> columns;
  // The id given here must be one hostSortKey() knows; for any other it returns no key.
  const auto key = [](const QString& id) { return [id](const HostRow& row) { return hostSortKey(id, row); }; };
  // The stored functions keep this pointer, so the object has to live as long as these columns do.
  // A language switch replaces them through widthClassChanged().
  const AppLocalizations* language = &t;
  const auto marksOf = [this](const HostRow& row) {
    // value() gives an empty entry for a host without sessions, so all its marks come out as zero
    // or false.
    const HostSessions sessions = sessions_.value(row.host->id());
    return HostNameMarks{int(sessions.openHere.size()), sessions.kept, int(sessions.remote.size()),
                         sessions.deviceOffline, sessions.newTerminal};
  };
  const QString offlineText = t.text(deviceOffline);
  VoColumn<HostRow> nameColumn{QStringLiteral("name"),
                               t.text(name),
                               [](const HostRow& row) { return VoCellText{row.host->label()}; },
                               std::nullopt,
                               3,
                               key(QStringLiteral("name"))};
  nameColumn.paint = [marksOf, offlineText](QPainter& painter, const QRectF& rect, const HostRow& row, const Vo& vo) {
    const HostNameMarks marks = marksOf(row);
    paintHostNameCell(painter, hostNameCell(row, marks, rect, vo, offlineText), row, marks, vo, offlineText);
  };
  nameColumn.spots = [this, marksOf, language, offlineText](const HostRow& row, const QRectF& rect, const Vo& vo) {
    const HostNameMarks marks = marksOf(row);
    // Needs the same marks, rectangle and offline text as the painting above. Any difference would
    // shift the spots away from the marks that are drawn.
    const HostNameCell layout = hostNameCell(row, marks, rect, vo, offlineText);
    const QString id = row.host->id();
    std::vector<VoCellSpot> spots;
    if (layout.openMarker) {
      spots.push_back({QStringLiteral("host-open-") + id, *layout.openMarker, language->count(openHere, marks.openHere),
                       [this, id](QPoint corner) {
                         // Asked again at the click, since sessions may have closed after the spot
                         // was made; with none left the click does nothing.
                         const TerminalSessions open = openSessionsOf(id);
                         if (!open.isEmpty()) showOpen(open, corner);
                       }});
    }
    if (layout.remoteMarker) {
      // Copied into the spot, so a click offers the very sessions whose devices the spot's text
      // named, even if sessions_ has changed since.
      const QList<OtherDeviceSession> remote = sessions_.value(id).remote;
      spots.push_back({QStringLiteral("host-remote-") + id, *layout.remoteMarker,
                       language->text(sessionOnDevices, {{"devices", remoteDeviceNames(remote)}}),
                       [this, remote](QPoint corner) { takeControlOf(this, remote, corner); }});
    }
    if (layout.offlineSign) {
      const DevicePresenceItemPtr presence = sessions_.value(id).presence;
      spots.push_back(
          {QStringLiteral("device-offline-") + id,
           *layout.offlineSign,
           language->text(deviceOfflineSeen, {{"when", relativeTime(*language, presence->lastSeenAt(), nowOf(this))}}),
           {}});
    }
    if (layout.newTerminal) {
      spots.push_back({QStringLiteral("device-new-terminal-") + id, *layout.newTerminal, language->text(newTerminal),
                       [this, id](QPoint) { focusOrOpenHostSession(sessionActionContext(this), id, true); }});
    }
    if (layout.keptCount) {
      // Like the offline sign, this spot carries a text but no action.
      spots.push_back(
          {QStringLiteral("kept-count-") + id, *layout.keptCount, language->count(keptSessions, marks.kept), {}});
    }
    return spots;
  };
  columns.push_back(nameColumn);
  columns.push_back({QStringLiteral("address"), t.text(address),
                     [](const HostRow& row) {
                       return VoCellText{endpointOf(*row.host, row.identity.get()), true};
                     },
                     std::nullopt, 4, key(QStringLiteral("address"))});
  // A function of its own because both class branches end with this column. It is 32 wide: 20 for
  // the line and 12 left blank before it. Capturing by reference is fine here, as it runs only
  // before columns() returns.
  const auto addOpen = [&] {
    // The link of the host's last listed session, as a short line at the row's end.
    VoColumn<HostRow> link{QStringLiteral("link"), QString(), [](const HostRow&) { return VoCellText{}; },
                           kLinkBox + 12};
    link.paint = [this](QPainter& painter, const QRectF& rect, const HostRow& row, const Vo& vo) {
      // Null when the host has no listed session, and then nothing is drawn. A closed session
      // still gets its line, in the look of its state.
      const TerminalSessionPtr last = sessions_.value(row.host->id()).last;
      if (last) paintLinkLine(painter, rect, last->state(), vo);
    };
    columns.push_back(link);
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
  VoColumn<HostRow> tagsColumn{
      QStringLiteral("tags"),
      t.text(tags),
      [](const HostRow& row) { return VoCellText{row.host->tags().join(QStringLiteral(", "))}; },
      std::nullopt,
      3,
      {},
      false,
      760};
  tagsColumn.paint = [](QPainter& painter, const QRectF& rect, const HostRow& row, const Vo& vo) {
    paintTagChips(painter, rect, row.host->tags(), kShownTags, vo);
  };
  // A row cut short names every tag under the pointer.
  tagsColumn.spots = [](const HostRow& row, const QRectF& rect, const Vo& vo) {
    const TagChipsLayout layout = tagChipsLayout(row.host->tags(), kShownTags, rect, vo);
    if (!layout.partial()) return std::vector<VoCellSpot>{};
    const qreal right = layout.hidden.isEmpty() ? layout.chips.back().rect.right() : layout.more.right();
    // Covers what is drawn, up to the mark for further tags or else the last chip, but no further
    // than the cell: if a chip ends at 150 in a cell that ends at 120, the spot ends at 120.
    const QRectF shown(rect.left(), rect.top(), std::min(right, rect.right()) - rect.left(), rect.height());
    return std::vector<VoCellSpot>{
        {QStringLiteral("host-tags-") + row.host->id(), shown, row.host->tags().join(QStringLiteral(", ")), {}}};
  };
  columns.push_back(tagsColumn);
  columns.push_back({QStringLiteral("last"), t.text(lastSession),
                     [language](const HostRow& row) {
                       return VoCellText{relativeTime(*language, row.host->lastConnectedAt()), false, true};
                     },
                     120, 1, key(QStringLiteral("last")), false, 560});
  addOpen();
  return columns;
}

void HostsSection::rebuildCatalogueIfChanged() {
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  // Every change of the records bumps the revision (an unlock and a lock too): a status change
  // alone, as the unlocked status right after an unlock's bump, leaves the rows as they are.
  const std::pair<const void*, qint64> source{vault.get(), vault->revision().value()};
  // The vault's address is part of the comparison, so another vault counts as a change even at the
  // same revision number. The address is only compared, never followed.
  if (source == catalogueSource_) return;
  catalogueSource_ = source;
  rebuildCatalogue();
}

void HostsSection::rebuildCatalogue() {
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  const std::shared_ptr<Clock> clock = ProviderScope::of(this).read(clockProvider);
  catalogue_ =
      HostsCatalogue(vault->allOf<HostItem>(), GroupOps(*vault, *clock).sortedGroups(), vault->allOf<IdentityItem>());
  // The toolbar was given the count when it was built and has to be told of the new one.
  if (toolbar_) toolbar_->setSummary(AppLocalizations::inEffect(this).count(hostCount, catalogue_.hostCount()));
  refreshSessions();  // kept sessions are vault records
  refresh();
}

void HostsSection::setQuery(const QString& query) {
  query_ = query;
  // Text that comes from the search field is already there. The comparison keeps it from being set
  // again, which could report the same text once more.
  if (toolbar_ && toolbar_->search()->text() != query) toolbar_->search()->setText(query);
  refresh();
}

// Chooses between no hosts at all, no host that matches, and the list. Each way out updates the
// selection bar too, because the selected host may have been changed or removed along with the
// rows.
void HostsSection::refresh() {
  if (catalogue_.hostCount() == 0) {
    stack_->setCurrentWidget(empty_);
    refreshSelectionBar();
    return;
  }
  std::vector<HostGroupRows> shown = catalogue_.grouped(query_);
  if (shown.empty()) {
    // The message quotes the query, so each refresh replaces the former one. Direct children are
    // enough, as whatever they contain goes with them.
    for (QWidget* old : noResultBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) discardWidget(old);
    auto* state =
        new VoEmptyState(VoEmptyState::Options{hostsSectionText(this, noResult),
                                               hostsSectionText(this, nothingMatches, {{"query", query_.trimmed()}}),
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
  const QString ungroupedTitle = hostsSectionText(this, ungrouped);
  std::vector<VoListGroup<HostRow>> groups;
  groups.reserve(shown.size());
  for (HostGroupRows& g : shown) {
    VoListGroup<HostRow> group;
    group.id = g.id;
    auto* menu = new VoIconButton(VoGlyph::more, hostsSectionText(this, groupOptions));
    menu->setSide(28);
    menu->setIconSize(16);
    if (g.group) {
      group.title = g.group->label();
      if (g.group->color()) group.dot = groupColorOf(*g.group->color(), vo.colors);
      menu->setObjectName(QStringLiteral("group-menu-") + g.group->id());
      // The button outlives `shown`, so it keeps its own pointer to the group and none to `g`.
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
    group.rows = std::move(g.rows);
    groups.push_back(std::move(group));
  }
  list_->setGroups(std::move(groups));
  // Turned to only after the groups are set, so the list does not come up with its former rows.
  stack_->setCurrentWidget(list_);
  refreshSelectionBar();
}

// Passes a new selection to everything that shows it, and only then lets the inspector react. The
// toolbar must have been built by now, as it is used without a check.
void HostsSection::select(const QSet<QString>& selection) {
  selection_ = selection;
  list_->setSelected(selection);
  toolbar_->setSelectionCount(int(selection.size()));
  refreshSelectionBar();
  HostItemPtr single;
  // Read from the vault at this moment. If the host is gone the pointer is null and no editor
  // opens.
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

void HostsSection::refreshSelectionBar() {
  HostItemPtr host;
  // The bar is for exactly one selected host and does not appear in the narrow class; with two
  // selected it hides again.
  if (selection_.size() == 1 && widthClass() != WidthClass::narrow) {
    host = vaultOf(this)->byId<HostItem>(*selection_.begin());
    selectionBar_->show();
  } else {
    selectionBar_->hide();
  }
  // A host deleted elsewhere leaves the bar empty.
  selectionLabel_->setText(host ? host->label() : QString());
  // The port is added even when it is the usual one: a host at `alpha` with port 22 reads
  // `alpha:22`.
  selectionAddress_->setText(host ? host->address() + QLatin1Char(':') + QString::number(host->port()) : QString());
  // Hides the contents and not the bar, whose fixed height then stays in the layout, so the list
  // above does not move.
  for (QWidget* child : selectionBar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->setVisible(host != nullptr);
}

void HostsSection::activate(const HostRow& row) {
  // Opening a row leads to the editor in the narrow class, where the bar with the connect button
  // is hidden; the editor's own connect action starts the session from there.
  if (widthClass() == WidthClass::narrow) {
    openEditor(row.host);
    return;
  }
  focusOrOpenHostSession(sessionActionContext(this), row.host->id());
}

QCoro::Task<void> HostsSection::contextMenu(HostRow row, QPoint position) {
  // A row outside the selection becomes the selection. A row already in it leaves a selection of
  // several hosts as it is.
  if (!selection_.contains(row.host->id())) select({row.host->id()});
  // Both callbacks below may be called once the section is gone, so each asks this guard before it
  // uses `this`.
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<HostMenuAction>> showing = showHostContextMenu(
      this, row.host, position,
      [this, guard](HostItemPtr copy) {
        if (guard.gone()) return;
        // Does not go through select(), whose reaction would treat the copy as an existing host.
        // The selection is brought into step by hand, and the editor is opened with isNew set.
        selection_ = {copy->id()};
        list_->setSelected(selection_);
        toolbar_->setSelectionCount(1);
        refreshSelectionBar();
        openEditor(copy, true);
      },
      [this, guard](HostItemPtr host) {
        if (!guard.gone()) openEditor(host);
      });
  co_await std::move(showing);
}

// A null host means a new one, whatever `isNew` says. The actions hold copies of the vault pointer
// and the inspector and a QPointer to the editor, so a save can finish after the section or the
// editor is gone. Those that use the section itself ask the guard or pass it on.
void HostsSection::openEditor(HostItemPtr host, bool isNew) {
  const InspectorHost inspector = inspectorHost();
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  const LifetimeGuard guard = life_.guard();
  auto* editor = new HostEditor(host, isNew || !host, {});
  editor->setObjectName(QStringLiteral("host-editor-") + (host ? host->id() : QStringLiteral("new")));
  QPointer<QWidget> view = editor;
  HostEditorActions actions;
  actions.close = [inspector, view] {
    if (view) inspector.close(view);
  };
  actions.save = [vault, inspector, view](HostItemPtr record) { return storeHost(vault, record, inspector, view); };
  actions.remove = [this, vault, inspector, view, guard](HostItemPtr record) {
    return removeHost(vault, record->id(), inspector, view, this, guard);
  };
  actions.connect = [this, inspector, view, guard](HostItemPtr record) {
    if (guard.gone()) return;
    // Made from the section before the editor closes, so the opening that follows needs only the
    // context and the record.
    const SessionActionContext context = sessionActionContext(this);
    if (view) inspector.close(view);
    focusOrOpenHostSession(context, record->id());
  };
  editor->setActions(std::move(actions));
  inspector.show(this, editor);
}

// Prepares a record in memory with its id, its group and SSH's standard port 22; it reaches the
// vault only when the editor saves it. Since the record is not null, the editor has to be told
// explicitly that the host is new.
void HostsSection::newHostInGroup(const GroupItemPtr& group) {
  HostItem::Fields fields;
  fields.port = 22;
  fields.groupId = group->id();
  const Timestamp now = Timestamp::fromDateTime(ProviderScope::of(this).read(clockProvider)->now());
  openEditor(std::make_shared<const HostItem>(vaultOf(this)->newId(), now, std::move(fields)), true);
}

QCoro::Task<void> HostsSection::showOpen(TerminalSessions sessions, QPoint position) {
  const LifetimeGuard guard = viewGuard(this);
  // Fetched before the menu is awaited, because the section it is looked up through may be gone
  // afterwards.
  const std::shared_ptr<NavController> nav = ProviderScope::of(this).read(navProvider);
  // A single session is opened straight away; the menu is only for a choice between several.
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
  // `chosen` is empty when the menu was closed without a choice, and then nothing opens.
  if (chosen && !guard.gone()) nav->openSession(*chosen);
}

QCoro::Task<void> HostsSection::deleteSelection() {
  const LifetimeGuard guard = viewGuard(this);
  // Copied before the question is asked, so the number it names and the hosts deleted are the same
  // even if the selection changes meanwhile.
  const QStringList ids = selection_.values();
  const std::shared_ptr<VaultRepository> vault = vaultOf(this);
  QCoro::Task<bool> asking = confirmVo(this, {wordsOf(parc_texts::cancel), wordsOf(parc_texts::delete_),
                                              [count = QString::number(ids.size())](const AppLocalizations& t) {
                                                return t.text(deleteItemsTitle, {{"count", count}});
                                              }});
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  // Removes one host after another and waits for each. The loop uses only the copied ids and its
  // own hold on the vault, so it goes on even if the section disappears midway.
  for (const QString& id : ids) {
    QCoro::Task<void> removing = vault->remove(id);
    co_await std::move(removing);
  }
  // Asked again, because the section may have gone during any of the waits above and select()
  // needs it. Clearing the selection also empties the inline panel, which could still show a
  // deleted host.
  if (guard.gone()) co_return;
  select({});
}

}  // namespace quorindal
