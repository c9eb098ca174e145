#pragma once

// A connected session's databases and, under each expanded one, its tables with their
// estimated rows ("≈ n"). Rebuilt from the session at each of its changes; the screen owns the
// expansion and the chosen table.

#include "ui/screens/data/data_controller.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>
#include <set>
#include <vector>

namespace quorindal {

class AppLocalizations;

struct SchemaRow {
  enum class Kind { hint, errorHint, database, table };
  Kind kind = Kind::hint;
  int indent = 0;
  QString label;
  QString trailing;
  bool expanded = false;
  bool selected = false;
  QString key;                      // the row's object name (databases and tables)
  QString databaseKey;              // database rows: what toggling changes
  std::optional<DbTableRef> table;  // table rows: what a click chooses
  bool operator==(const SchemaRow&) const = default;
};

// The tree's rows for the session's present state.
std::vector<SchemaRow> schemaRows(const DbSession& session, const std::optional<DbTableRef>& chosen,
                                  const std::set<QString>& expanded, int indent, const AppLocalizations& t);
// The expanded databases of a ready session whose tables are not loaded yet.
QStringList schemaTablesToLoad(const DbSession& session, const std::set<QString>& expanded);

// One line of the tree.
class SchemaRowView : public VoInteractive {
  Q_OBJECT

 public:
  explicit SchemaRowView(SchemaRow row, QWidget* parent = nullptr);
  const SchemaRow& row() const { return row_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  SchemaRow row_;
};

// The rows laid out in a column (no scrolling of its own).
class SchemaTree : public QWidget {
  Q_OBJECT

 public:
  SchemaTree(std::function<void(const QString&)> onToggle, std::function<void(const DbTableRef&)> onSelect,
             QWidget* parent = nullptr);
  void setRows(const std::vector<SchemaRow>& rows);
  const std::vector<SchemaRow>& rows() const { return rows_; }

 private:
  std::function<void(const QString&)> onToggle_;
  std::function<void(const DbTableRef&)> onSelect_;
  std::vector<SchemaRow> rows_;
};

}  // namespace quorindal
