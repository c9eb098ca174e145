#include "ui/screens/data/data_screen.h"

#include "core/ignoring_failure.h"
#include "db/db_manager.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/db_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/data/data_controller.h"
#include "ui/screens/data/data_editing_panel.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_text.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {

namespace {

QString stateText(const AppLocalizations& t, const DataConnectionRow& row) {
  switch (row.state) {
    case DbSessionState::connecting:
      return t.text(data_texts::connecting);
    case DbSessionState::ready:
      return t.text(data_texts::ready);
    case DbSessionState::failed:
      return t.text(data_texts::failed, {{"error", row.error.value_or(QString())}});
    case DbSessionState::idle:
    case DbSessionState::closed:
      break;
  }
  return t.text(data_texts::notConnected);
}

}  // namespace

DataScreen::DataScreen(std::optional<QString> connectionId, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("data-screen"));
  ProviderContainer& state = ProviderScope::of(parent);
  vault_ = state.read(vaultProvider);
  manager_ = state.read(dbManagerProvider);
  controller_ = new DataController(*vault_, *manager_, std::move(connectionId), this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  connections_ = new VoDenseList<DataConnectionRow>;
  connections_->setObjectName(QStringLiteral("data-connections"));
  connections_->setIdOf([](const DataConnectionRow& r) { return r.id; });
  connections_->setOnSelectionChanged([this](const QSet<QString>& ids) {
    if (ids.size() == 1) controller_->select(*ids.begin());
  });
  connections_->setOnOpen([this](const DataConnectionRow& r) {
    controller_->select(r.id);
    ignoringFailure(controller_->connectSelected());
  });
  row->addWidget(connections_, 2);

  auto* detail = new QWidget;
  auto* column = new QVBoxLayout(detail);
  title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.title(); });
  title_->setObjectName(QStringLiteral("data-title"));
  status_ = new VoText(QString(), [](const Vo& vo) { return vo.type.bodyMuted(); });
  status_->setObjectName(QStringLiteral("data-status"));
  status_->setMaxLines(3);
  connect_ = new VoButton(QString(), [this] { ignoringFailure(controller_->connectSelected()); });
  connect_->setObjectName(QStringLiteral("data-connect"));
  disconnect_ = new VoButton(
      QString(), [this] { ignoringFailure(controller_->disconnectSelected()); }, VoButtonVariant::secondary);
  disconnect_->setObjectName(QStringLiteral("data-disconnect"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(connect_);
  buttons->addWidget(disconnect_);
  buttons->addStretch(1);
  databases_ = new VoDenseList<QString>;
  databases_->setObjectName(QStringLiteral("data-databases"));
  databases_->setIdOf([](const QString& name) { return name; });
  databases_->setOnSelectionChanged([this](const QSet<QString>& ids) {
    if (ids.size() == 1 && controller_->current().database != *ids.begin()) {
      ignoringFailure(controller_->selectDatabase(*ids.begin()));
    }
  });
  tables_ = new VoDenseList<DbTable>;
  tables_->setObjectName(QStringLiteral("data-tables"));
  tables_->setIdOf([](const DbTable& t) { return t.name; });
  empty_ = new VoText(QString(), [](const Vo& vo) { return vo.type.bodyMuted(); });
  empty_->setObjectName(QStringLiteral("data-empty"));
  empty_->setMaxLines(2);
  auto* lists = new QHBoxLayout;
  lists->addWidget(databases_, 1);
  lists->addWidget(tables_, 2);
  column->addWidget(title_);
  column->addWidget(status_);
  column->addLayout(buttons);
  column->addWidget(empty_);
  column->addLayout(lists, 1);
  column->addWidget(dataEditingPanel(*controller_, this), 2);
  row->addWidget(detail, 3);

  followLanguage(this, [this](const AppLocalizations& t) {
    connect_->setLabel(t.text(data_texts::connect));
    disconnect_->setLabel(t.text(data_texts::disconnect));
    connections_->setColumns({
        {.id = "label",
         .title = t.text(data_texts::connections),
         .cell = [](const DataConnectionRow& r) { return VoCellText{r.label}; },
         .flex = 2},
        {.id = "state",
         .title = QString(),
         .cell =
             [&t](const DataConnectionRow& r) {
               return VoCellText{stateText(t, r), false, true};
             },
         .flex = 2,
         .minWidth = data::kConnectionStateMinWidth},
    });
    databases_->setColumns({{.id = "name", .title = t.text(data_texts::databases), .cell = [](const QString& n) {
                               return VoCellText{n};
                             }}});
    tables_->setColumns({
        {.id = "name",
         .title = t.text(data_texts::tables),
         .cell = [](const DbTable& r) { return VoCellText{r.name}; },
         .flex = 3},
        {.id = "rows",
         .title = QString(),
         .cell =
             [&t](const DbTable& r) {
               return VoCellText{
                   r.rows ? t.text(data_texts::estimatedRows, {{"count", QString::number(*r.rows)}}) : QString(), true,
                   true};
             },
         .width = data::kTableRowsWidth,
         .alignEnd = true},
    });
    show(controller_->current());
  });
  follow(this, controller_->state(), [this](const DataState& s) { show(s); });
  // A connection added, edited or removed in the vault shows at once.
  follow(this, vaultRevisionProvider, [this](qint64) { controller_->refresh(); });
}

DataScreen::~DataScreen() = default;

void DataScreen::show(const DataState& s) {
  const AppLocalizations& t = AppLocalizations::of(this);
  connections_->setGroups({VoListGroup<DataConnectionRow>{.id = "all", .title = QString(), .rows = s.connections}});
  if (s.selectedId) connections_->setSelected({*s.selectedId});
  const DataConnectionRow* chosen = nullptr;
  for (const DataConnectionRow& r : s.connections) {
    if (s.selectedId == r.id) chosen = &r;
  }
  title_->setText(chosen ? chosen->label : t.text(data_texts::connections));
  status_->setText(
      chosen ? chosen->endpoint + QStringLiteral(" — ") + stateText(t, *chosen)
             : (s.connections.empty() ? t.text(data_texts::noConnections) : t.text(data_texts::pickConnection)));
  const bool ready = chosen && chosen->state == DbSessionState::ready;
  const bool busy = chosen && chosen->state == DbSessionState::connecting;
  connect_->setVisible(chosen && !ready);
  connect_->setBusy(busy);
  disconnect_->setVisible(ready);
  databases_->setVisible(ready);
  tables_->setVisible(ready);
  databases_->setGroups({VoListGroup<QString>{
      .id = "all", .title = QString(), .rows = std::vector<QString>(s.databases.begin(), s.databases.end())}});
  if (s.database) databases_->setSelected({*s.database});
  tables_->setGroups(
      {VoListGroup<DbTable>{.id = "all", .title = QString(), .rows = s.tables.value_or(std::vector<DbTable>{})}});
  QString emptyText;
  if (chosen && !ready && !busy) emptyText = t.text(data_texts::connectToBrowse);
  if (ready && s.tablesError) emptyText = *s.tablesError;
  if (ready && s.tables && s.tables->empty()) emptyText = t.text(data_texts::noTables);
  empty_->setText(emptyText);
  empty_->setVisible(!emptyText.isEmpty());
}

}  // namespace quorindal
