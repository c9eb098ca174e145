#include "ui/screens/data/db_result_model.h"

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
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const std::optional<QString> text = result_->text(index.row(), index.column());
  if (!text) return QStringLiteral("NULL");
  // One line per cell: a long text is cut by the view, its line breaks would make rows uneven.
  if (role == Qt::DisplayRole && text->contains(QLatin1Char('\n'))) return QString(*text).replace('\n', ' ');
  return *text;
}

QVariant DbResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!result_ || role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return result_->columns.value(section);
  return section + 1;
}

}  // namespace quorindal
