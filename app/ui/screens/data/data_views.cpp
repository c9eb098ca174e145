#include "ui/screens/data/data_views.h"

#include "l10n/follow_text.h"
#include "ui/app/editor_providers.h"
#include "ui/app/provider_scope.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/sql_console.h"
#include "ui/screens/data/table_view.h"
#include "ui/screens/data/users_view.h"
#include "ui/screens/editor/code_editor_library.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_empty_state.h"

namespace quorindal {

namespace {

struct ViewRow {
  DataView view;
  bool needsTable;  // without a chosen table the tab shows "Pick a table"
  const char* keyPrefix;
  // Null: this build has no such view yet, and the tab shows an empty area.
  QWidget* (*make)(const DataViewContext&, QWidget* parent);
};

// Dereferences the optional table without a test, as structureView does. That holds because their
// rows set needsTable, so makeDataView turns a context without a table away first.
QWidget* tableView(const DataViewContext& c, QWidget* parent) { return new TableView(c.session, *c.table, parent); }
QWidget* structureView(const DataViewContext& c, QWidget* parent) {
  return new StructureView(c.session, c.table->database, c.table->table, parent);
}
// One console per connection: it starts in the database of the table chosen when it opened. It
// comes from the code editor's library, which says why when it cannot be loaded.
QWidget* console(const DataViewContext& c, QWidget* parent) {
  CodeEditorLibrary& library = *ProviderScope::of(parent).read(codeEditorLibraryProvider);
  const CodeEditorEntries* code = library.entries();
  if (!code) return codeEditorUnavailable(library.failure(), parent);
  // The query tab does not need a table, so the optional may be empty here, and the console then
  // gets no starting database.
  return code->newSqlConsole(c.session, c.table ? std::optional<QString>(c.table->database) : std::nullopt, parent);
}
QWidget* usersView(const DataViewContext& c, QWidget* parent) { return new UsersView(c.session, parent); }

// Users must stay the last entry, because rowOf falls back to the end of the table. A factory that
// reads c.table needs true in the second column.
constexpr ViewRow kViews[] = {
    {DataView::rows, true, "data-rows-", &tableView},
    {DataView::structure, true, "data-structure-", &structureView},
    {DataView::query, false, "data-sql-", &console},
    {DataView::users, false, "data-users-", &usersView},
};

const ViewRow& rowOf(DataView view) {
  for (const ViewRow& row : kViews) {
    if (row.view == view) return row;
  }
  return kViews[std::size(kViews) - 1];  // 3 or more: users
}

// The texts start empty and are set in the followLanguage callback. The button depends on
// withAction, hence the null test before its label is set.
QWidget* noTable(const DataViewContext& c, bool withAction, QWidget* parent) {
  VoEmptyState::Options options{.title = QString(), .body = QString()};
  if (withAction) {
    options.primaryLabel = QString();
    options.onPrimary = c.pickTable;
  }
  auto* empty = new VoEmptyState(options, parent);
  followLanguage(empty, [empty](const AppLocalizations& t) {
    empty->setTexts(t.text(data_texts::pickTable), t.text(data_texts::pickTableBody));
    if (empty->primaryButton()) empty->primaryButton()->setLabel(t.text(data_texts::pickTable));
  });
  return empty;
}

}  // namespace

// For the database "shop" and the table "orders" the rows tab gets "data-rows-shop-orders", so
// choosing another table changes the key. The console and users keys hold the connection's id
// instead and stay the same when the table changes.
QString dataViewKey(DataView view, const DataViewContext& context) {
  const ViewRow& row = rowOf(view);
  if (row.needsTable) {
    if (!context.table) return QStringLiteral("data-no-table");
    return QString::fromLatin1(row.keyPrefix) + context.table->database + '-' + context.table->table;
  }
  return QString::fromLatin1(row.keyPrefix) + context.connection->id();
}

QWidget* makeDataView(DataView view, const DataViewContext& context, QWidget* parent) {
  const ViewRow& row = rowOf(view);
  QWidget* made = nullptr;
  if (row.needsTable && !context.table) {
    // The button is offered on the rows tab alone, in the narrow layout and with a callback to
    // run; the structure tab gets the texts without it.
    made = noTable(context, view == DataView::rows && context.narrow && context.pickTable, parent);
  } else if (row.make) {
    made = row.make(context, parent);
  } else {
    made = new QWidget(parent);
  }
  made->setObjectName(dataViewKey(view, context));
  return made;
}

}  // namespace quorindal
