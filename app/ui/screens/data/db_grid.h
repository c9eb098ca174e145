#pragma once

// One DbResult as a table: the column names with the sort mark, rows of a fixed height drawn
// only where visible, column widths measured from the data. When its owner allows, a cell is
// edited in place (Enter or a click elsewhere commits, Escape cancels, Shift+Delete commits
// NULL) and the new value goes back to the owner, who patches or reloads the result. Selection
// and sorting are the owner's: the grid only reports clicks. It never talks to a database.

#include "ui/screens/data/db_grid_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

#include <QLineEdit>

namespace quorindal {

struct DbGridOptions {
  bool editable = false;
  // Row, column name, new value (none for NULL).
  std::function<QCoro::Task<void>(int, QString, std::optional<QString>)> onEdit;
  std::optional<QString> orderBy;
  bool ascending = true;
  std::function<void(QString)> onSort;
  std::optional<int> selectedRow;
  std::function<void(std::optional<int>)> onSelect;
  std::function<void(int, QPoint)> onRowMenu;
  std::optional<QString> emptyText;
};

class DbGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DbGrid(QWidget* parent = nullptr);

  void setResult(DbResult result);
  const DbResult& result() const { return model_.result(); }
  void setOptions(DbGridOptions options);
  const DbGridOptions& options() const { return options_; }
  // The measured widths, one per column, before the last one is widened to fill.
  const std::vector<double>& measuredWidths() const { return widths_; }
  // The text shown where there are no rows (or no columns); empty when rows show.
  QString emptyTextShown() const;

  void startEdit(int row, int column);
  // The open cell editor, or null.
  QLineEdit* cellEditor() const { return editor_; }
  // Ends the edit and hands the value back when it differs from the cell's.
  void commit(bool asNull = false);
  void cancelEdit();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void applyLook();
  void applyWidths();
  void placeEditor();

  DbGridModel model_;
  DbGridOptions options_;
  std::vector<double> widths_;
  QPointer<QLineEdit> editor_;
  int editRow_ = -1;
  int editColumn_ = -1;
};

}  // namespace quorindal
