#pragma once

// A read-only table model over one DbResult: a cell is decoded only when a view paints it, so a
// million-row result costs what the client library already holds.

#include "db/db_result.h"

#include <QAbstractTableModel>

#include <memory>

namespace quorindal {

class DbResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit DbResultModel(QObject* parent = nullptr);

  void setResult(std::shared_ptr<const DbResult> result);
  const std::shared_ptr<const DbResult>& result() const { return result_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Display: the server's text, "NULL" for SQL NULL (drawn muted through ForegroundRole's
  // absence of a value: the view asks `isNull`).
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The role whose value is true for an SQL NULL.
  static constexpr int kNullRole = Qt::UserRole + 1;

 private:
  std::shared_ptr<const DbResult> result_;
};

}  // namespace quorindal
