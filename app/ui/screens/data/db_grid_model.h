#pragma once

// A DbResult as a Qt table model. Cells are decoded only when a view asks for them, so a page
// or a console result of any size costs what the client library already holds.

#include "db/db_result.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <optional>

namespace quorindal {

// What a cell shows: "NULL" for NULL, a date-time in ISO 8601, every line break as "⏎".
QString dbCellShown(const DbResult& result, int row, int column);
// What the cell editor starts from and what a copy holds: "" for NULL, a date-time as the date,
// a blank and the time with its fraction of a second; none for NULL where asked.
std::optional<QString> dbCellPlain(const DbResult& result, int row, int column);
bool dbColumnIsNumber(const DbResult& result, int column);
// The measured width of a column: the longest of its name + 2 and its first 60 values (NULL
// counts 4) in characters, × 7.4 + 20, between 72 and 340.
double dbGridColumnWidth(const DbResult& result, int column);

class DbGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  void setResult(DbResult result);
  const DbResult& result() const { return result_; }
  void setSort(std::optional<QString> orderBy, bool ascending);
  void setSelectedRow(std::optional<int> row);
  void setLook(QColor muted, QColor selected, QColor stripe, QFont mono);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  DbResult result_;
  std::optional<QString> orderBy_;
  bool ascending_ = true;
  std::optional<int> selectedRow_;
  QColor muted_, selected_, stripe_;
  QFont mono_;
};

}  // namespace quorindal
