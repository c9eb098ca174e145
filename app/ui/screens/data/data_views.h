#pragma once

// The bodies of a connection's workspace tabs. `makeDataView` is the one place where each view
// is plugged in: one row of its table per tab.

#include "ui/screens/data/data_controller.h"

#include <QWidget>

#include <functional>

namespace quorindal {

struct DataViewContext {
  DbSession& session;
  DbConnectionItemPtr connection;
  std::optional<DbTableRef> table;
  bool narrow = false;
  std::function<void()> pickTable;  // narrow layout only
};

// The key of the view a tab shows: a new key builds a fresh view.
QString dataViewKey(DataView view, const DataViewContext& context);
QWidget* makeDataView(DataView view, const DataViewContext& context, QWidget* parent);

}  // namespace quorindal
