/*
 * Shows the saved connections in a pane and the selected one's workspace beside it, or in its
 * place when the window is narrow. User actions go to DataController or to the navigation state;
 * their change signals come back to rebuild(), which refills the pane and then decides whether the
 * right area can stay. The pane's rows are made anew each time, while the workspace is kept as
 * long as a key of connection, layout and session is unchanged. Dialogs and menus are coroutines,
 * which check a lifetime guard before touching the screen again.
 */
#include "ui/screens/data/data_screen.h"

#include "core/ignoring_failure.h"
#include "db/db_manager.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/db_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_row.h"
#include "ui/screens/data/connection_workspace.h"
#include "ui/screens/data/data_actions.h"
#include "ui/screens/data/data_controller.h"
#include "ui/screens/data/data_icons.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/schema_tree.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// Fills itself with the theme's surface colour, looked up at each paint so that a repaint picks up
// the current theme.
class Surface : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.surface); }
};

// A one-pixel line. Only the thin side is fixed; the layout stretches the other one.
class Divider : public QWidget {
 public:
  explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr) : QWidget(parent) {
    orientation == Qt::Vertical ? setFixedWidth(1) : setFixedHeight(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.line); }
};

// Empties a layout but leaves the layout itself in place for refilling. Hiding comes first because
// deleteLater leaves the widgets alive until the event loop runs, and they would otherwise stay
// visible over their replacements.
void clearLayout(QLayout* layout) {
  // Later: the tap that asked for the rebuild may still be running in one of these.
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Null for a stretch, such as the one that ends the pane's list.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    // Deleting the item frees only the layout's record of the widget, never the widget.
    delete item;
  }
}

}  // namespace

// Builds the fixed frame first and connects the signals last, because every handler ends in code
// that uses list_, right_ or the controller.
DataScreen::DataScreen(std::optional<QString> connectionId, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("data-screen"));
  ProviderContainer& state = ProviderScope::of(parent);
  vault_ = state.read(vaultProvider);
  manager_ = state.read(dbManagerProvider);
  controller_ = new DataController(*vault_, *manager_, std::move(connectionId), this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  pane_ = makePane();
  row->addWidget(pane_);
  divider_ = new Divider(Qt::Vertical);
  row->addWidget(divider_);
  right_ = new Surface;
  right_->setObjectName(QStringLiteral("data-right"));
  new QVBoxLayout(right_);
  right_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(right_, 1);

  // Clearing the key forces the right area to be made again even though the connection is the
  // same; the empty state reads its texts only once, when built.
  followLanguage(this, [this](const AppLocalizations&) {
    rightKey_.reset();
    rebuild();
  });
  connect(&controller_->state(), &NotifierSignals::changed, this, [this] { rebuild(); });
  connect(controller_, &DataController::sessionsChanged, this, [this] { rebuild(); });
  // A connection added, edited or removed in the vault shows at once.
  follow(this, vaultRevisionProvider, [this](qint64) { controller_->refresh(); });
  // Another connection of the same kind of target updates this screen in place.
  follow(this, state.read(navProvider)->state(), [this](const NavState& nav) {
    // Targets of other kinds are ignored, so leaving for another screen does not alter the
    // selection here.
    if (const auto* data = std::get_if<DataTarget>(&nav.target)) controller_->navigated(data->id);
  });
}

DataScreen::~DataScreen() {
  // Comes first, so that a coroutine still waiting on a dialog finds its guard gone and leaves the
  // dying screen alone.
  life_.end();
  delete workspace_;  // before the controller it reads
}

// Called once, from the constructor. The header's texts follow the language by themselves, so
// later rebuilds replace only the contents of list_.
QWidget* DataScreen::makePane() {
  auto* pane = new Surface;
  pane->setObjectName(QStringLiteral("data-pane"));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget;
  header->setFixedHeight(Vo::of(this).space.topBar());
  auto* line = new QHBoxLayout(header);
  line->setContentsMargins(data::kGap * 3 / 2, 0, data::kGap, 0);
  line->setSpacing(data::kGap);
  auto* icon =
      new VoIconView(dataIcon(DataIcon::database), data::kSchemaGlyph, [](const Vo& v) { return v.colors.inkMuted; });
  line->addWidget(icon);
  line->addWidget(followText(new VoText(QString(), [](const Vo& v) { return v.type.smallStrong(); }),
                             data_texts::connections, &VoText::setText),
                  1);
  auto* add = followText(new VoIconButton(VoGlyph::plus, QString(), [this] { ignoringFailure(newConnection()); }),
                         data_texts::newConnection, &VoIconButton::setTip);
  add->setObjectName(QStringLiteral("data-new"));
  add->setSide(Vo::of(this).space.controlSmall());
  line->addWidget(add);
  column->addWidget(header);
  column->addWidget(new Divider(Qt::Horizontal));
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("data-connections"));
  auto* rows = new QVBoxLayout(list_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);
  return pane;
}

// Measures the window, not this widget, which may be smaller than the window. At 719 the layout is
// narrow, at 720 wide; a rebuild happens only when that limit is crossed, not at every resize
// step.
void DataScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = window()->width() < data::kNarrowBelow;
  if (narrow != narrow_) {
    narrow_ = narrow;
    rebuild();
  }
}

// Safe to ask for at any change: the pane is always refilled, but the right area is replaced only
// if its key differs.
void DataScreen::rebuild() {
  rebuildPane();
  rebuildRight();
}

// Refills the list from the controller's current state: one row for each connection, followed by
// its schema tree if it is expanded and has a session.
void DataScreen::rebuildPane() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  QLayout* rows = list_->layout();
  clearLayout(rows);
  const DataState& s = controller_->current();
  if (s.connections.empty()) {
    auto* text =
        voWrapping(new VoText(t.text(data_texts::noConnectionBody), [](const Vo& v) { return v.type.smallMuted(); }));
    text->setObjectName(QStringLiteral("data-no-connection"));
    text->setContentsMargins(data::kGap * 3 / 2, data::kGap, data::kGap * 3 / 2, 0);
    rows->addWidget(text);
  }
  for (const DataConnectionRow& connection : s.connections) {
    // Copied, because the row's callbacks run long after this loop and the state it reads from may
    // have changed by then.
    const QString id = connection.id();
    const bool selected = s.selectedId == id;
    auto* view =
        new ConnectionRowView(*connection.record, connection.state, selected, [this, id] { controller_->toggle(id); });
    view->setOnTap([this, id] { ignoringFailure(choose(id)); });
    // The menu callback shares ownership of the record, so it stays valid if the list drops it
    // while the row is still on screen.
    const DbConnectionItemPtr record = connection.record;
    const auto menu = [this, view, record](QPoint) {
      // Both gestures ignore the pointer's position and open the menu under the middle of the row.
      const QPoint at = view->mapToGlobal(QPoint(view->width() / 2, view->height()));
      ignoringFailure(connectionMenu(record, at));
    };
    view->setOnSecondaryTap(menu);
    view->setOnLongPress(menu);
    rows->addWidget(view);
    DbSession* session = manager_->sessionOf(id);
    // The expanded set holds connection ids as well as the tree's own keys. An expanded connection
    // without a session shows just its row.
    if (!s.expanded.contains(id) || !session) continue;
    // Loading is driven by what is expanded: each rebuild asks for the tables of whatever
    // schemaTablesToLoad returns.
    for (const QString& database : schemaTablesToLoad(*session, s.expanded)) {
      controller_->ensureTables(*session, database);
    }
    auto* tree = new SchemaTree([this](const QString& key) { controller_->toggle(key); },
                                [this, id](const DbTableRef& table) { selectTable(id, table); });
    // Only the selected connection passes its chosen table, so two expanded trees never both mark
    // one.
    tree->setRows(schemaRows(*session, selected ? controller_->tableOf(id) : std::nullopt, s.expanded, 1, t));
    rows->addWidget(tree);
  }
  // Takes up the spare height, keeping the rows at the top. The cast relies on makePane giving
  // list_ a QVBoxLayout.
  static_cast<QVBoxLayout*>(rows)->addStretch(1);
}

// Decides between keeping the right area, replacing it at once and replacing it with a fade. The
// choice rests on a key naming what should be shown.
void DataScreen::rebuildRight() {
  const DbConnectionItemPtr record = controller_->selectedRecord();
  const bool hasConnections = !controller_->current().connections.empty();
  // Every rebuild hands the latest record to the selected connection's session, registering an
  // idle one when the manager holds none (after a disconnect): the workspace follows that one.
  DbSession* session = record ? controller_->selectedSession() : nullptr;
  // For connection c1 in the narrow layout the key reads "data-conn-c1|narrow|" and the session's
  // address in hexadecimal. The address is there because the workspace holds a reference to its
  // session: a new session object must bring a new workspace. Narrow with no selection leaves the
  // key empty, which still differs from an unset rightKey_.
  QString key;
  if (record) {
    key = QStringLiteral("data-conn-") + record->id() + (narrow_ ? QStringLiteral("|narrow") : QString()) + '|' +
          QString::number(quintptr(session), 16);
  } else if (!narrow_) {
    key = hasConnections ? QStringLiteral("data-empty|some") : QStringLiteral("data-empty|none");
  }
  // Same content: the workspace survives with whatever the user has open in it and merely receives
  // the latest record.
  if (key == rightKey_) {
    arrange(record != nullptr);
    if (workspace_) workspace_->setConnection(record);
    return;
  }
  // Another connection, or none, cross-fades: the right area in the wide layout, the whole
  // screen in the narrow one (the pane gives way to the workspace). A new layout or language
  // shows at once.
  const bool fade = rightKey_.has_value() && rightNarrow_ == narrow_;
  // Stored before the swap, so that a rebuild set off while the new content is being made finds
  // the key already matching. The fade is decided above, while the old values are still there.
  rightKey_ = key;
  rightNarrow_ = narrow_;
  if (fade) {
    // The callback captures record and session by reference, so it has to run before this function
    // returns.
    voCrossFade(
        narrow_ ? static_cast<QWidget*>(this) : right_, data::kFadeMs, [&] { showRight(record, session); },
        QEasingCurve::OutCubic);
  } else {
    showRight(record, session);
  }
}

// Wide shows the pane at 280 with the divider and the right area. Narrow shows exactly one of the
// two: the right area if there is a workspace, otherwise the pane.
void DataScreen::arrange(bool workspaceShown) {
  pane_->setVisible(!narrow_ || !workspaceShown);
  pane_->setFixedWidth(narrow_ ? QWIDGETSIZE_MAX : data::kPaneWidth);
  // setFixedWidth sets the minimum as well as the maximum; without this the pane would demand the
  // largest width Qt allows.
  if (narrow_) pane_->setMinimumWidth(0);
  divider_->setVisible(!narrow_);
  right_->setVisible(!narrow_ || workspaceShown);
}

// A record must come with a session, since the session is dereferenced below. With neither, the
// wide layout gets the empty state and the narrow one nothing, the pane being shown instead.
void DataScreen::showRight(const DbConnectionItemPtr& record, DbSession* session) {
  arrange(record != nullptr);
  clearLayout(right_->layout());
  // The old workspace is only scheduled for deletion, so the QPointer would still point to it.
  workspace_ = nullptr;
  if (record) {
    const QString id = record->id();
    // View, connect and disconnect keep the id and so act on this workspace's connection, whatever
    // is selected when they run.
    ConnectionWorkspaceActions actions{
        .changeView = [this, id](int view) { controller_->setView(id, view); },
        .connect = [this, id] { ignoringFailure(controller_->connectTo(id)); },
        .disconnect = [this, id] { ignoringFailure(controller_->disconnect(id)); },
        // The record as stored now: an edit keeps this workspace.
        .edit =
            [this] {
              if (DbConnectionItemPtr now = controller_->selectedRecord()) ignoringFailure(edit(std::move(now)));
            },
        .menu =
            [this](QPoint at) {
              if (DbConnectionItemPtr now = controller_->selectedRecord()) ignoringFailure(connectionMenu(now, at));
            },
    };
    // Only here is the pane hidden, so only here does the workspace need a way back to it and
    // another way to reach the tree.
    if (narrow_) {
      actions.back = [this] { controller_->select(std::nullopt); };
      actions.pickTable = [this] { ignoringFailure(pickTable()); };
    }
    workspace_ = new ConnectionWorkspace(*controller_, *vault_, record, *session, narrow_, std::move(actions), right_);
    right_->layout()->addWidget(workspace_);
    workspace_->refresh();
  } else if (!narrow_) {
    right_->layout()->addWidget(makeEmpty());
  }
}

// Made for the wide layout only. The wording depends on whether there is a connection to pick, and
// the two cases have different keys in rebuildRight, so adding the first connection replaces it.
QWidget* DataScreen::makeEmpty() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const bool some = !controller_->current().connections.empty();
  auto* empty =
      new VoEmptyState({.title = t.text(some ? data_texts::pickConnectionTitle : data_texts::noConnectionTitle),
                        .body = t.text(some ? data_texts::pickConnectionBody : data_texts::noConnectionBody),
                        .primaryLabel = t.text(data_texts::newConnection),
                        .onPrimary = [this] { ignoringFailure(newConnection()); }});
  empty->setObjectName(QStringLiteral("data-empty"));
  return empty;
}

// The id is taken by value because a coroutine's reference parameters may dangle once it suspends.
// Navigation is updated before the controller starts its own work.
QCoro::Task<void> DataScreen::choose(QString id) {
  ProviderScope::of(this).read(navProvider)->openData(id);
  QCoro::Task<void> choosing = controller_->choose(id);
  co_await std::move(choosing);
}

// Used by the pane's tree and by the narrow sheet. The controller learns the table first, so it is
// already chosen when the navigation change arrives.
void DataScreen::selectTable(const QString& id, const DbTableRef& table) {
  controller_->selectTable(id, table);
  ProviderScope::of(this).read(navProvider)->openData(id);
}

// The guard is taken before the wait, while the screen surely exists. A null result means nothing
// was stored and leaves the selection alone.
QCoro::Task<void> DataScreen::newConnection() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<DbConnectionItemPtr> editing = editDbConnection(this, ProviderScope::of(this));
  const DbConnectionItemPtr stored = co_await std::move(editing);
  if (stored && !guard.gone()) {
    // The stored record is newer than the controller's list, so the list is refreshed before the
    // id is selected.
    controller_->refresh();
    controller_->select(stored->id());
  }
}

// No guard is needed, as nothing of the screen is used after the wait. The change arrives through
// the vault revision followed in the constructor.
QCoro::Task<void> DataScreen::edit(DbConnectionItemPtr connection) {
  QCoro::Task<DbConnectionItemPtr> editing = editDbConnection(this, ProviderScope::of(this), std::move(connection));
  co_await std::move(editing);
}

QCoro::Task<void> DataScreen::connectionMenu(DbConnectionItemPtr connection, QPoint globalPos) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const DbSession* session = manager_->sessionOf(connection->id());
  // Anything but a ready session offers Connect: none at all, an idle one or one still connecting.
  const bool ready = session && session->state() == DbSessionState::ready;
  VoMenuEntries<QString> items{
      ready ? VoMenuItem<QString>{.value = "disconnect",
                                  .label = t.text(data_texts::disconnect),
                                  .icon = dataIcon(DataIcon::linkOff)}
            : VoMenuItem<QString>{.value = "connect",
                                  .label = t.text(data_texts::connect),
                                  .icon = dataIcon(DataIcon::bolt)},
      VoMenuItem<QString>{.value = "edit", .label = t.text(data_texts::edit), .icon = dataIcon(DataIcon::pencil)},
      VoMenuItem<QString>{.value = "duplicate", .label = t.text(data_texts::duplicate), .icon = VoGlyph::copy},
      std::nullopt,
      VoMenuItem<QString>{
          .value = "delete", .label = t.text(data_texts::remove), .icon = dataIcon(DataIcon::bin), .danger = true},
  };
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(this, items, globalPos);
  const std::optional<QString> choice = co_await std::move(choosing);
  // Ends here if the menu was dismissed or the screen was destroyed while it was open; everything
  // below uses the screen.
  if (!choice || guard.gone()) co_return;
  ProviderContainer& state = ProviderScope::of(this);
  const QString id = connection->id();
  if (*choice == QLatin1String("connect")) {
    QCoro::Task<void> connecting = controller_->connectTo(id);
    co_await std::move(connecting);
  } else if (*choice == QLatin1String("disconnect")) {
    QCoro::Task<void> closing = controller_->disconnect(id);
    co_await std::move(closing);
  } else if (*choice == QLatin1String("edit")) {
    QCoro::Task<DbConnectionItemPtr> editing = editDbConnection(this, state, connection);
    co_await std::move(editing);
  } else if (*choice == QLatin1String("duplicate")) {
    // The null argument means there is no record to edit; the existing one is passed separately as
    // the source to copy.
    QCoro::Task<DbConnectionItemPtr> editing = editDbConnection(this, state, nullptr, connection);
    const DbConnectionItemPtr stored = co_await std::move(editing);
    if (stored && !guard.gone()) {
      controller_->refresh();
      controller_->select(stored->id());
    }
  } else if (*choice == QLatin1String("delete")) {
    QCoro::Task<bool> deleting = deleteDbConnection(this, state, connection);
    const bool deleted = co_await std::move(deleting);
    // Another connection may have been selected while the question was open; that selection is
    // kept.
    if (deleted && !guard.gone() && controller_->current().selectedId == id) controller_->select(std::nullopt);
  }
}

// The narrow layout's sheet: the selected connection's tree, scrolling by itself; choosing a
// table closes it.
QCoro::Task<void> DataScreen::pickTable() {
  // Without a selection or a session there is no tree to show, so the call ends without opening a
  // sheet.
  const DbConnectionItemPtr record = controller_->selectedRecord();
  DbSession* session = record ? manager_->sessionOf(record->id()) : nullptr;
  if (!session) co_return;
  const QString id = record->id();
  const LifetimeGuard guard = life_.guard();
  DataController* controller = controller_;
  // Turns null if the session is destroyed while the sheet is open; the tree then keeps its last
  // rows.
  const QPointer<DbSession> watched(session);
  const auto builder = [controller, watched, id](VoModalRoute& route) -> QWidget* {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("data-schema-sheet"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // 70% of the parent's height: a parent 800 high gives 560.
    scroll->setMinimumHeight(int(route.parentWidget() ? route.parentWidget()->height() * 0.7 : 400));
    VoModalRoute* r = &route;
    auto* tree = new SchemaTree([controller](const QString& key) { controller->toggle(key); },
                                [r](const DbTableRef& table) { r->pop(table); });
    const auto show = [controller, watched, id, tree] {
      if (!watched) return;
      const std::set<QString>& expanded = controller->current().expanded;
      for (const QString& database : schemaTablesToLoad(*watched, expanded))
        controller->ensureTables(*watched, database);
      tree->setRows(schemaRows(*watched, controller->tableOf(id), expanded, 0, AppLocalizations::inEffect(tree)));
    };
    // The tree is the receiver, so both connections end with it and show never runs on a deleted
    // tree.
    QObject::connect(&controller->state(), &NotifierSignals::changed, tree, show);
    QObject::connect(watched, &DbSession::changed, tree, show);
    // The signals report later changes only, so the first rows are filled in by hand.
    show();
    scroll->setWidget(tree);
    return scroll;
  };
  QCoro::Task<std::optional<DbTableRef>> asking =
      showVoSheet<DbTableRef>(this, builder, VoSheetOptions{.side = VoSheetSide::bottom});
  const std::optional<DbTableRef> table = co_await std::move(asking);
  // A dismissed sheet returns no table and changes nothing.
  if (table && !guard.gone()) selectTable(id, *table);
}

}  // namespace quorindal
