#pragma once

// One table of one database, a page at a time: sorting, a typed WHERE filter, the page size and
// steps between pages, and edits that address a row by every column of its primary key. An edit
// or a deletion succeeds when exactly one row changed; otherwise the user is told and the page
// reloads. A table without a primary key is read-only. Tested without a window.

#include "core/lifetime.h"
#include "ui/screens/data/data_controller.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace quorindal {

class AppLocalizations;

struct TableViewState {
  std::optional<DbResult> result;  // none until the first page arrives
  std::vector<DbColumnInfo> columns;
  std::optional<QString> error;
  bool loading = true;
  qint64 offset = 0;
  int pageSize = 100;
  std::optional<QString> orderBy;
  bool ascending = true;
  QString where;
  std::optional<int> selectedRow;
};

// What an edit, a deletion or an insertion came to; shown as a toast.
struct TableOutcome {
  enum class Kind { cellSaved, rowDeleted, rowAdded, noRowChanged, manyRowsChanged, readOnly, failed };
  Kind kind = Kind::failed;
  qint64 count = 0;  // manyRowsChanged: how many rows the key reached
  QString error;     // failed: the exception's text
  bool operator==(const TableOutcome&) const = default;
};
QString outcomeText(const AppLocalizations& t, const TableOutcome& outcome);

// The page sizes offered.
inline constexpr int kTablePageSizes[] = {50, 100, 500, 1000};

// A copy of `result` with one cell changed (none for NULL).
DbResult withCell(const DbResult& result, int row, int column, std::optional<QString> value);
// The row's values joined by tabs, NULL as nothing, a date-time with milliseconds.
QString rowCopyText(const DbResult& result, int row);

class TableViewController : public QObject {
  Q_OBJECT

 public:
  TableViewController(DbSession& session, DbTableRef table, QObject* parent = nullptr);
  ~TableViewController() override;

  const TableViewState& state() const { return state_; }
  const DbTableRef& table() const { return table_; }
  // The primary key's columns, in the table's order; empty until the columns are known and for a
  // table without a key.
  QStringList keyColumns() const;
  bool readOnly() const { return keyColumns().isEmpty(); }
  // The key that addresses a row of the page, or none (no key, a key column not in the page, or
  // a NULL in it).
  std::optional<DbRowKey> keyOf(int row) const;
  // "0" for a page without rows, else "101 to 200".
  QString rangeText(const AppLocalizations& t) const;
  bool canGoBack() const { return state_.offset >= 1 && !state_.loading; }
  bool canGoOn() const;

  QCoro::Task<void> load(bool withColumns = false);
  void sort(const QString& column);
  void applyWhere(const QString& text);
  void setPageSize(int size);
  void previous();
  void next();
  void select(std::optional<int> row);

  QCoro::Task<TableOutcome> edit(int row, QString column, std::optional<QString> value);
  QCoro::Task<TableOutcome> deleteRow(int row);
  QCoro::Task<TableOutcome> insertRow(std::vector<DbColumnValue> values);

 Q_SIGNALS:
  void changed();

 private:
  void update(const std::function<void(TableViewState&)>& change);
  TableOutcome notOneRow(qint64 count);
  DbSession& session() const;

  QPointer<DbSession> session_;  // the manager may drop it while the view still shows
  DbTableRef table_;
  TableViewState state_;
  Lifetime life_;
};

}  // namespace quorindal
