#pragma once

// The Data tab of a connection's workspace: one table a page at a time, with a filter, sorting,
// paging, in-place edits, new rows, copies and deletions. A thin widget over
// TableViewController.

#include "ui/screens/data/table_view_controller.h"

#include <QWidget>

namespace quorindal {

class DbGrid;
class VoBanner;
class VoIconButton;
class VoText;
class VoTextField;
template <typename T>
class VoSelect;

class TableView : public QWidget {
  Q_OBJECT

 public:
  TableView(DbSession& session, DbTableRef table, QWidget* parent = nullptr);
  ~TableView() override;

  TableViewController& controller() const { return *controller_; }
  DbGrid* grid() const { return grid_; }

  QCoro::Task<void> addRow();
  QCoro::Task<void> deleteRow(int row);
  void copyRow(int row);
  QCoro::Task<void> rowMenu(int row, QPoint globalPos);

 private:
  void showState(const TableViewState& state);
  QCoro::Task<void> edit(int row, QString column, std::optional<QString> value);
  void toast(const TableOutcome& outcome);

  TableViewController* controller_;
  VoTextField* where_ = nullptr;
  VoIconButton* clear_ = nullptr;
  VoIconButton* refresh_ = nullptr;
  VoIconButton* add_ = nullptr;
  VoIconButton* delete_ = nullptr;
  VoSelect<int>* pageSize_ = nullptr;
  VoIconButton* previous_ = nullptr;
  VoText* range_ = nullptr;
  VoIconButton* next_ = nullptr;
  VoBanner* banner_ = nullptr;
  VoText* error_ = nullptr;
  QWidget* progress_ = nullptr;
  DbGrid* grid_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
