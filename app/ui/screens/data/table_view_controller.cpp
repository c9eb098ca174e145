/*
 * Keeps the state of one table page (columns, rows, sorting, filter, offset, selection) and turns
 * requests into session calls. Sorting, filtering and paging change the state first and then call
 * load(), which reads the page those values describe. Cell edits and deletions find their row
 * through keyOf() and expect exactly one changed row; otherwise notOneRow() reloads and reports
 * it. Views hear of changes through update(). Database failures end in the state's error or in a
 * TableOutcome rather than reaching the caller.
 */
#include "ui/screens/data/table_view_controller.h"

#include "core/ignoring_failure.h"
#include "db/db_exception.h"
#include "l10n/app_localizations.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/db_grid_model.h"

#include <QCoreApplication>

#include <algorithm>

namespace quorindal {

namespace {

using Kind = TableOutcome::Kind;

TableOutcome failure(const DbException& e) { return {.kind = Kind::failed, .error = e.shown()}; }

}  // namespace

QString outcomeText(const AppLocalizations& t, const TableOutcome& outcome) {
  switch (outcome.kind) {
    case Kind::cellSaved:
      return t.text(data_texts::cellSaved);
    case Kind::rowDeleted:
      return t.text(data_texts::rowDeleted);
    case Kind::rowAdded:
      return t.text(data_texts::rowAdded);
    case Kind::noRowChanged:
      return t.text(data_texts::noRowChanged);
    case Kind::manyRowsChanged:
      return t.text(data_texts::manyRowsChanged, {{"count", QString::number(outcome.count)}});
    case Kind::readOnly:
      return t.text(data_texts::readOnly);
    case Kind::failed:
      break;
  }
  return outcome.error;
}

// Builds a new result with one cell replaced and leaves the given one untouched, as others may
// still hold it. The other cells are copied one by one, so the cost grows with the whole page; a
// row or column out of range changes nothing.
DbResult withCell(const DbResult& result, int row, int column, std::optional<QString> value) {
  std::vector<DbOwnedCells::Row> rows;
  rows.reserve(std::size_t(result.rowCount()));
  for (int r = 0; r < result.rowCount(); ++r) {
    DbOwnedCells::Row cells;
    for (int c = 0; c < result.columnCount(); ++c) {
      if (r == row && c == column) {
        cells.push_back(value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt);
        continue;
      }
      const std::optional<QByteArrayView> cell = result.cells->cell(r, c);
      cells.push_back(cell ? std::optional<QByteArray>(cell->toByteArray()) : std::nullopt);
    }
    rows.push_back(std::move(cells));
  }
  DbResult copy = result;
  copy.cells = std::make_shared<DbOwnedCells>(std::move(rows));
  return copy;
}

// A NULL becomes an empty field, so the columns keep their places: 1, NULL, x gives 1, two tabs,
// x.
QString rowCopyText(const DbResult& result, int row) {
  QStringList values;
  for (int c = 0; c < result.columnCount(); ++c) values << dbCellPlain(result, row, c).value_or(QString());
  return values.join('\t');
}

TableViewController::TableViewController(DbSession& session, DbTableRef table, QObject* parent)
    : QObject(parent), session_(&session), table_(std::move(table)) {}

TableViewController::~TableViewController() { life_.end(); }

DbSession& TableViewController::session() const {
  // Thrown instead of returning null so that a closed session is handled by the same catch as a
  // database failure; call this inside the try.
  if (!session_) throw DbException(QStringLiteral("closed"));
  return *session_;
}

void TableViewController::update(const std::function<void(TableViewState&)>& change) {
  change(state_);
  Q_EMIT changed();
}

QStringList TableViewController::keyColumns() const {
  QStringList key;
  for (const DbColumnInfo& column : state_.columns) {
    if (column.isPrimary()) key << column.name;
  }
  return key;
}

// All or nothing: a key with a part left out could match several rows. Gives nothing without a
// primary key, for a row outside the page, for a key column the page lacks and for a NULL in the
// key.
std::optional<DbRowKey> TableViewController::keyOf(int row) const {
  const QStringList key = keyColumns();
  if (key.isEmpty() || !state_.result || row < 0 || row >= state_.result->rowCount()) return std::nullopt;
  DbRowKey parts;
  for (const QString& name : key) {
    const int column = int(state_.result->columns.indexOf(name));
    if (column < 0) return std::nullopt;
    const std::optional<QString> value = state_.result->text(row, column);
    if (!value) return std::nullopt;
    parts.push_back({name, *value});
  }
  return parts;
}

QString TableViewController::rangeText(const AppLocalizations& t) const {
  const int rows = state_.result ? state_.result->rowCount() : 0;
  if (rows == 0) return QStringLiteral("0");
  return t.text(data_texts::range,
                {{"from", QString::number(state_.offset + 1)}, {"to", QString::number(state_.offset + rows)}});
}

bool TableViewController::canGoOn() const {
  // A full page is taken as a sign of more, with no count asked of the server: 50 rows at a page
  // size of 50 allow a step that may find an empty page.
  return !state_.loading && state_.result && state_.result->rowCount() >= state_.pageSize;
}

QCoro::Task<void> TableViewController::load(bool withColumns) {
  update([](TableViewState& s) {
    s.loading = true;
    s.error.reset();
  });
  // The latest request wins: a sort or a filter may start while a page is on its way.
  const LifetimeGuard guard = life_.renew();
  try {
    if (withColumns) {
      QCoro::Task<std::vector<DbColumnInfo>> reading = session().columns(table_.database, table_.table);
      std::vector<DbColumnInfo> columns = co_await std::move(reading);
      // A newer load has taken over and will clear the loading flag itself, or the controller has
      // ended, so nothing is written here.
      if (guard.stale()) co_return;
      // Set without a signal; the update() that ends this load announces it together with the
      // page.
      state_.columns = std::move(columns);
    }
    // A copy, so the request keeps its values across the co_await. An empty filter is passed as no
    // filter.
    const TableViewState s = state_;
    QCoro::Task<DbResult> paging =
        session().page(table_.database, table_.table, s.orderBy, s.ascending, s.pageSize, s.offset,
                       s.where.isEmpty() ? std::nullopt : std::optional<QString>(s.where));
    DbResult page = co_await std::move(paging);
    if (guard.stale()) co_return;
    update([&](TableViewState& next) {
      // Must come before the move, which may empty page. A selected row 40 does not survive a page
      // of 20 rows.
      if (next.selectedRow && *next.selectedRow >= page.rowCount()) next.selectedRow.reset();
      next.result = std::move(page);
      next.loading = false;
    });
  } catch (const DbException& e) {
    if (guard.stale()) co_return;
    update([&](TableViewState& next) {
      next.error = e.shown();
      next.loading = false;
    });
  }
}

void TableViewController::sort(const QString& column) {
  update([&](TableViewState& s) {
    if (s.orderBy == column) {
      s.ascending = !s.ascending;
    } else {
      s.orderBy = column;
      s.ascending = true;
    }
    // An offset means little in another order, so paging starts over from the first row.
    s.offset = 0;
  });
  ignoringFailure(load());
}

void TableViewController::applyWhere(const QString& text) {
  update([&](TableViewState& s) {
    s.where = text.trimmed();
    s.offset = 0;
  });
  ignoringFailure(load());
}

void TableViewController::setPageSize(int size) {
  update([&](TableViewState& s) {
    s.pageSize = size;
    s.offset = 0;
  });
  ignoringFailure(load());
}

void TableViewController::previous() {
  update([](TableViewState& s) { s.offset = std::max<qint64>(0, s.offset - s.pageSize); });
  ignoringFailure(load());
}

void TableViewController::next() {
  update([](TableViewState& s) { s.offset += s.pageSize; });
  ignoringFailure(load());
}

void TableViewController::select(std::optional<int> row) {
  update([&](TableViewState& s) { s.selectedRow = row; });
}

// The row was changed or deleted elsewhere, or the key did not single it out: the page shows
// what the table now holds.
TableOutcome TableViewController::notOneRow(qint64 count) {
  ignoringFailure(load());
  if (count == 0) return {.kind = Kind::noRowChanged};
  return {.kind = Kind::manyRowsChanged, .count = count};
}

QCoro::Task<TableOutcome> TableViewController::edit(int row, QString column, std::optional<QString> value) {
  const std::optional<DbRowKey> key = keyOf(row);
  if (!key) co_return TableOutcome{.kind = Kind::readOnly};
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<qint64> saving = session().updateCell(table_.database, table_.table, column, *key, value);
    const qint64 changed = co_await std::move(saving);
    if (guard.gone()) co_return TableOutcome{};
    if (changed != 1) co_return notOneRow(changed);
    // Looked up in the result held now, as a load may have replaced it during the wait.
    const int index = state_.result ? int(state_.result->columns.indexOf(column)) : -1;
    if (index >= 0 && row < state_.result->rowCount()) {
      // Patched without a reload. keyOf() reads keys from these cells, so if a key column was
      // edited the next change looks for the new value.
      update([&](TableViewState& s) { s.result = withCell(*s.result, row, index, value); });
    }
    co_return TableOutcome{.kind = Kind::cellSaved};
  } catch (const DbException& e) {
    co_return failure(e);
  }
}

QCoro::Task<TableOutcome> TableViewController::deleteRow(int row) {
  const std::optional<DbRowKey> key = keyOf(row);
  if (!key) co_return TableOutcome{.kind = Kind::readOnly};
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<qint64> deleting = session().deleteRow(table_.database, table_.table, *key);
    const qint64 changed = co_await std::move(deleting);
    if (guard.gone()) co_return TableOutcome{};
    if (changed != 1) co_return notOneRow(changed);
    // After the reload the same number would point at another row.
    update([](TableViewState& s) { s.selectedRow.reset(); });
    ignoringFailure(load());
    co_return TableOutcome{.kind = Kind::rowDeleted};
  } catch (const DbException& e) {
    co_return failure(e);
  }
}

QCoro::Task<TableOutcome> TableViewController::insertRow(std::vector<DbColumnValue> values) {
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<qint64> inserting = session().insertRow(table_.database, table_.table, std::move(values));
    co_await std::move(inserting);
    if (guard.gone()) co_return TableOutcome{};
    // Reads the current page again, so the new row shows only if its place in the order falls
    // there.
    ignoringFailure(load());
    co_return TableOutcome{.kind = Kind::rowAdded};
  } catch (const DbException& e) {
    co_return failure(e);
  }
}

}  // namespace quorindal
