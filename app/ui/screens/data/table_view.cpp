/*
 * Shows one database table page by page under a toolbar for filtering, reloading, adding, deleting
 * and paging. Input goes to the TableViewController, whose changed signal brings back showState(),
 * the one place that sets which widgets are visible and enabled. Edits, inserts and deletions run
 * as coroutines that await a dialog or the session and end in a toast. Each takes a LifetimeGuard
 * before its first co_await and touches the view afterwards only if it is not gone.
 */
#include "ui/screens/data/table_view.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_container.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/data/data_icons.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/db_grid.h"
#include "ui/screens/data/new_row_dialog.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// A one pixel rule; the layout stretches it along its free side, and the colour is read at each
// paint so that it follows the theme.
class Line : public QWidget {
 public:
  Line(Qt::Orientation orientation, QWidget* parent = nullptr) : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
      setFixedHeight(1);
    } else {
      setFixedWidth(1);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.line); }
};

class ProgressLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.accent); }
};

QString keyText(const AppLocalizations& t, const DbRowKey& key) {
  QStringList parts;
  for (const DbKeyPart& part : key)
    parts << t.text(data_texts::keyPart, {{"column", part.column}, {"value", part.value}});
  return parts.join(t.text(data_texts::keyJoin));
}

}  // namespace

// Builds the widgets first and starts the first load last, because showState() touches widgets
// from every part of the view and none may still be null.
TableView::TableView(DbSession& session, DbTableRef table, QWidget* parent)
    : QWidget(parent), controller_(new TableViewController(session, std::move(table), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* toolbar = new QWidget;
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(data::kGap, data::kGap / 2, data::kGap, data::kGap / 2);
  row->setSpacing(data::kGap / 2);
  // The callback reads where_ only on a click, so it may be set up before the field exists.
  // Emptying the field does not lift the filter by itself, hence the applyWhere() call.
  clear_ = new VoIconButton(VoGlyph::close, QString(), [this] {
    where_->setText(QString());
    controller_->applyWhere(QString());
  });
  VoTextFieldOptions whereOptions;
  whereOptions.mono = true;
  whereOptions.dense = true;
  whereOptions.prefix = new VoIconButton(dataIcon(DataIcon::filter));
  whereOptions.suffix = clear_;
  whereOptions.onSubmitted = [this](const QString& text) { controller_->applyWhere(text); };
  // Typing does not query: only a submitted text becomes the filter. The state is shown again just
  // to bring the clear button up to date.
  whereOptions.onChanged = [this](const QString&) { showState(controller_->state()); };
  where_ = new VoTextField(whereOptions);
  where_->setObjectName(QStringLiteral("data-where"));
  row->addWidget(where_, 1);
  refresh_ =
      new VoIconButton(dataIcon(DataIcon::refresh), QString(), [this] { ignoringFailure(controller_->load(true)); });
  refresh_->setObjectName(QStringLiteral("data-refresh"));
  add_ = new VoIconButton(VoGlyph::plus, QString(), [this] { ignoringFailure(addRow()); });
  add_->setObjectName(QStringLiteral("data-add-row"));
  delete_ = new VoIconButton(dataIcon(DataIcon::bin), QString(), [this] {
    if (const auto selected = controller_->state().selectedRow) ignoringFailure(deleteRow(*selected));
  });
  delete_->setDanger(true);
  delete_->setObjectName(QStringLiteral("data-delete-row"));
  pageSize_ = new VoSelect<int>;
  pageSize_->setObjectName(QStringLiteral("data-page-size"));
  pageSize_->setSmall(true);
  pageSize_->setFixedWidth(data::kPageSizeWidth);
  std::vector<VoMenuItem<int>> sizes;
  for (const int size : kTablePageSizes) sizes.push_back({.value = size, .label = QString::number(size)});
  pageSize_->setItems(sizes);
  pageSize_->setOnChanged([this](const int& size) { controller_->setPageSize(size); });
  previous_ = new VoIconButton(dataIcon(DataIcon::chevronLeft), QString(), [this] { controller_->previous(); });
  previous_->setObjectName(QStringLiteral("data-prev"));
  range_ = new VoText(QStringLiteral("0"), [](const Vo& v) { return v.type.mono(11, v.colors.inkMuted); });
  range_->setObjectName(QStringLiteral("data-range"));
  next_ = new VoIconButton(VoGlyph::chevronRight, QString(), [this] { controller_->next(); });
  next_->setObjectName(QStringLiteral("data-next"));
  for (QWidget* w : std::initializer_list<QWidget*>{refresh_, add_, delete_}) row->addWidget(w);
  row->addWidget(new Line(Qt::Vertical));
  for (QWidget* w : std::initializer_list<QWidget*>{pageSize_, previous_, range_, next_}) row->addWidget(w);
  column->addWidget(toolbar);
  column->addWidget(new Line(Qt::Horizontal));

  banner_ = new VoBanner(QString(), dataIcon(DataIcon::lock));
  banner_->setObjectName(QStringLiteral("data-read-only"));
  column->addWidget(banner_);

  auto* area = new QWidget;
  auto* areaColumn = new QVBoxLayout(area);
  areaColumn->setContentsMargins(0, 0, 0, 0);
  error_ = new VoText(QString(), [](const Vo& v) { return v.type.ui(13, v.colors.danger); });
  error_->setObjectName(QStringLiteral("data-error"));
  voWrapping(error_, 6);
  error_->setAlignment(Qt::AlignHCenter);
  // Equal stretches centre the error while the grid is hidden. Once the grid shows, its stretch of
  // 100 against 1 and 1 gives it nearly all the height.
  areaColumn->addStretch(1);
  areaColumn->addWidget(error_);
  areaColumn->addStretch(1);
  grid_ = new DbGrid;
  grid_->setObjectName(QStringLiteral("data-grid"));
  areaColumn->addWidget(grid_, 100);
  // Kept out of the layout so that it lies over the grid's top edge without pushing it down;
  // showState() therefore sets its geometry.
  progress_ = new ProgressLine(area);
  progress_->setFixedHeight(data::kProgressHeight);
  column->addWidget(area, 1);

  // The tooltips and the hint were left empty above and get their words here; showState() follows
  // because it sets translated texts of its own.
  followLanguage(this, [this](const AppLocalizations& t) {
    where_->setHint(t.text(data_texts::whereHint));
    clear_->setTip(t.text(data_texts::clear));
    refresh_->setTip(t.text(data_texts::refresh));
    previous_->setTip(t.text(data_texts::previousPage));
    next_->setTip(t.text(data_texts::nextPage));
    banner_->message()->setText(t.text(data_texts::readOnly));
    showState(controller_->state());
  });
  connect(controller_, &TableViewController::changed, this, [this] { showState(controller_->state()); });
  ignoringFailure(controller_->load(true));
}

// Ends the guards first: the controller is a child and is deleted later, in the base class
// destructor, so a coroutine that wakes up after this must leave both alone.
TableView::~TableView() { life_.end(); }

void TableView::showState(const TableViewState& s) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const bool readOnly = controller_->readOnly();
  // Either one is enough. With "id > 5" in force and the field emptied by hand, the button must
  // stay so that the filter can still be lifted.
  clear_->setVisible(!where_->text().isEmpty() || !s.where.isEmpty());
  refresh_->setEnabled(!s.loading);
  add_->setEnabled(!readOnly);
  add_->setTip(t.text(readOnly ? data_texts::readOnly : data_texts::addRow));
  delete_->setEnabled(!readOnly && s.selectedRow.has_value());
  delete_->setTip(t.text(readOnly ? data_texts::readOnly : data_texts::deleteRow));
  pageSize_->setValue(s.pageSize);
  previous_->setEnabled(controller_->canGoBack());
  next_->setEnabled(controller_->canGoOn());
  range_->setText(controller_->rangeText(t));
  // Held back until a page has arrived, so the notice does not show during the first load.
  banner_->setVisible(readOnly && s.result.has_value());
  error_->setText(s.error.value_or(QString()));
  error_->setVisible(s.error.has_value());
  // A failure hides the grid but leaves the result in the state, so the old rows are back as soon
  // as the next load clears the error.
  grid_->setVisible(!s.error && s.result);
  // A new page or a patched cell; otherwise only the options change.
  if (s.result && (grid_->result().cells != s.result->cells || grid_->result().columns != s.result->columns)) {
    // The cells are compared by pointer, not by value. withCell() makes a new cell object, so a
    // saved edit gets here, while a new selection keeps the old one and skips this.
    grid_->setResult(*s.result);
  }
  grid_->setOptions({
      .editable = !readOnly,
      .onEdit = [this](int row, QString column, std::optional<QString> value) { return edit(row, column, value); },
      .orderBy = s.orderBy,
      .ascending = s.ascending,
      .onSort = [this](QString column) { controller_->sort(column); },
      .selectedRow = s.selectedRow,
      .onSelect = [this](std::optional<int> row) { controller_->select(row); },
      .onRowMenu = [this](int row, QPoint at) { ignoringFailure(rowMenu(row, at)); },
  });
  progress_->setVisible(s.loading);
  progress_->setGeometry(0, 0, progress_->parentWidget()->width(), data::kProgressHeight);
  // Must lie above the grid, which shares the same parent.
  progress_->raise();
}

void TableView::toast(const TableOutcome& outcome) {
  VoToasts::show(this, outcomeText(AppLocalizations::inEffect(this), outcome));
}

// The arguments are taken by value because they must outlive the caller across the co_await. A
// database failure also ends in the toast, as the controller returns it as an outcome.
QCoro::Task<void> TableView::edit(int row, QString column, std::optional<QString> value) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<TableOutcome> saving = controller_->edit(row, column, value);
  const TableOutcome outcome = co_await std::move(saving);
  if (!guard.gone()) toast(outcome);
}

QCoro::Task<void> TableView::addRow() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<std::vector<DbColumnValue>>> asking = showNewRowDialog(this, controller_->state().columns);
  const std::optional<std::vector<DbColumnValue>> values = co_await std::move(asking);
  // No values means the dialog gave none to insert; the guard is asked too, since the view may
  // have closed with the dialog open.
  if (!values || guard.gone()) co_return;
  QCoro::Task<TableOutcome> inserting = controller_->insertRow(*values);
  const TableOutcome outcome = co_await std::move(inserting);
  if (!guard.gone()) toast(outcome);
}

QCoro::Task<void> TableView::deleteRow(int row) {
  // Without a primary key, or with a NULL in it, the row cannot be named, so the question is not
  // even asked.
  const std::optional<DbRowKey> key = controller_->keyOf(row);
  if (!key) co_return;
  const LifetimeGuard guard = life_.guard();
  // The body is built from the localizations it is given, when the dialog asks for it, so the
  // lambda carries its own copy of the key.
  const DbRowKey parts = *key;
  QCoro::Task<bool> asking = confirmVo(this, {.cancel = wordsOf(data_texts::cancel),
                                              .confirm = wordsOf(data_texts::deleteLabel),
                                              .title = wordsOf(data_texts::deleteRow),
                                              .body = [parts](const AppLocalizations& t) {
                                                return t.text(data_texts::deleteRowBody, {{"key", keyText(t, parts)}});
                                              }});
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || guard.gone()) co_return;
  QCoro::Task<TableOutcome> deleting = controller_->deleteRow(row);
  const TableOutcome outcome = co_await std::move(deleting);
  if (!guard.gone()) toast(outcome);
}

void TableView::copyRow(int row) {
  const auto& result = controller_->state().result;
  // The row number can come from a menu that stayed open while a shorter page arrived, hence the
  // check against the current result.
  if (!result || row < 0 || row >= result->rowCount()) return;
  const QString line = rowCopyText(*result, row);
  voCopyText(line);
  voClearClipboardLater(*ProviderScope::of(this).read(clockProvider), line);
  VoToasts::show(this, AppLocalizations::inEffect(this).text(data_texts::copied));
}

QCoro::Task<void> TableView::rowMenu(int row, QPoint globalPos) {
  controller_->select(row);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  VoMenuEntries<QString> items{
      VoMenuItem<QString>{.value = QStringLiteral("copy"), .label = t.text(data_texts::copy), .icon = VoGlyph::copy}};
  if (!controller_->readOnly()) {
    items.push_back(std::nullopt);
    items.push_back(VoMenuItem<QString>{.value = QStringLiteral("delete"),
                                        .label = t.text(data_texts::deleteRow),
                                        .icon = dataIcon(DataIcon::bin),
                                        .danger = true});
  }
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(this, items, globalPos);
  const std::optional<QString> choice = co_await std::move(choosing);
  if (!choice || guard.gone()) co_return;
  // The choice is a fixed word, not the translated label, so the comparison holds in every
  // language.
  if (*choice == QLatin1String("copy")) copyRow(row);
  if (*choice == QLatin1String("delete")) {
    QCoro::Task<void> deleting = deleteRow(row);
    co_await std::move(deleting);
  }
}

}  // namespace quorindal
