#include "ui/screens/data/db_result_model.h"

#include "ui/screens/data/db_grid_model.h"

namespace quorindal {

DbResultModel::DbResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void DbResultModel::setResult(std::shared_ptr<const DbResult> result) {
  beginResetModel();
  result_ = std::move(result);
  endResetModel();
}

int DbResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !result_ ? 0 : result_->rowCount();
}

int DbResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !result_ ? 0 : result_->columnCount();
}

QVariant DbResultModel::data(const QModelIndex& index, int role) const {
  if (!result_ || !index.isValid()) return {};
  if (role == kNullRole) return result_->isNull(index.row(), index.column());
  // Numbers decoded as numbers line up on the right, as in the table view's grid.
  if (role == Qt::TextAlignmentRole) {
    return int(Qt::AlignVCenter | (dbColumnIsNumber(*result_, index.column()) ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role == Qt::ToolTipRole) return result_->text(index.row(), index.column()).value_or(QStringLiteral("NULL"));
  if (role != Qt::DisplayRole) return {};
  // One line per cell, dates in ISO 8601: the grid's own cell text.
  return dbCellShown(*result_, index.row(), index.column());
}

QVariant DbResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!result_ || role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return result_->columns.value(section);
  return section + 1;
}

}  // namespace quorindal
