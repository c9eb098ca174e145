/*
 * Turns a session's state into a flat list of rows and shows that list as a column of widgets.
 * Nesting exists only as an indent number, and a session that is not ready gives a single hint
 * row. SchemaTree compares a new list with the one it shows and rebuilds its row widgets when they
 * differ. Taps go out through two callbacks; the tree itself changes neither the expansion nor the
 * selection, so the caller has to pass new rows to make a tap visible.
 */
#include "ui/screens/data/schema_tree.h"

#include "l10n/app_localizations.h"
#include "ui/screens/data/data_icons.h"
#include "ui/screens/data/data_metrics.h"
#include "ui/screens/data/data_texts.h"
#include "ui/theme/vo_text_style.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

namespace {

SchemaRow hint(QString text, int indent, bool error = false) {
  return {.kind = error ? SchemaRow::Kind::errorHint : SchemaRow::Kind::hint, .indent = indent, .label = text};
}

}  // namespace

// At indent 1, an expanded database with two cached tables gives three rows: the database at 1 and
// its tables at 2. Collapsed, it gives one.
std::vector<SchemaRow> schemaRows(const DbSession& session, const std::optional<DbTableRef>& chosen,
                                  const std::set<QString>& expanded, int indent, const AppLocalizations& t) {
  switch (session.state()) {
    case DbSessionState::connecting:
      return {hint(t.text(data_texts::connecting), indent)};
    case DbSessionState::failed:
      return {hint(session.error().value_or(t.text(data_texts::connectionFailed)), indent, true)};
    case DbSessionState::idle:
    case DbSessionState::closed:
      return {hint(t.text(data_texts::connect), indent)};
    case DbSessionState::ready:
      break;
  }
  const QString id = session.connection().id();
  std::vector<SchemaRow> rows;
  for (const QString& name : session.databases()) {
    const QString key = databaseKey(id, name);
    const bool open = expanded.contains(key);
    // No value means the tables have not been loaded; an empty list means they have and there are
    // none. The two lead to different hints below, and only a loaded list gets a count.
    const std::optional<std::vector<DbTable>> tables = session.cachedTables(name);
    rows.push_back({.kind = SchemaRow::Kind::database,
                    .indent = indent,
                    .label = name,
                    .trailing = tables ? t.count(data_texts::tableCount, int(tables->size())) : QString(),
                    .expanded = open,
                    .key = QStringLiteral("data-db-") + id + '-' + name,
                    .databaseKey = key});
    if (!open) continue;
    if (!tables) {
      rows.push_back(hint(t.text(data_texts::loading), indent + 1));
    } else if (tables->empty()) {
      rows.push_back(hint(t.text(data_texts::emptyTable), indent + 1));
    }
    // With nothing cached this walks an empty list, so the loading hint stands alone.
    for (const DbTable& table : tables.value_or(std::vector<DbTable>{})) {
      const DbTableRef ref{name, table.name};
      // With no table chosen, the comparison with `chosen` is false for every ref and no row is
      // selected.
      rows.push_back({.kind = SchemaRow::Kind::table,
                      .indent = indent + 1,
                      .label = table.name,
                      .trailing = table.rows
                                      ? t.text(data_texts::estimatedRows, {{"count", QString::number(*table.rows)}})
                                      : QString(),
                      .selected = chosen == ref,
                      .key = QStringLiteral("data-table-") + id + '-' + name + '-' + table.name,
                      .table = ref});
    }
  }
  return rows;
}

// Uses the same key and the same cache test as schemaRows, so these are the databases that show
// the loading hint there.
QStringList schemaTablesToLoad(const DbSession& session, const std::set<QString>& expanded) {
  QStringList out;
  if (session.state() != DbSessionState::ready) return out;
  for (const QString& name : session.databases()) {
    if (expanded.contains(databaseKey(session.connection().id(), name)) && !session.cachedTables(name)) {
      out << name;
    }
  }
  return out;
}

SchemaRowView::SchemaRowView(SchemaRow row, QWidget* parent) : VoInteractive(parent), row_(std::move(row)) {
  if (!row_.key.isEmpty()) setObjectName(row_.key);
  setSemanticLabel(row_.label);
  setSelected(row_.selected);
  // A long error is cut off when painted, so its full text goes into the tooltip.
  setToolTip(row_.kind == SchemaRow::Kind::errorHint ? row_.label : QString());
  const bool tappable = row_.kind == SchemaRow::Kind::database || row_.kind == SchemaRow::Kind::table;
  setFocusable(tappable);
  setIsButton(tappable);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SchemaRowView::sizeHint() const {
  const Vo vo = Vo::of(this);
  const bool hintRow = row_.kind == SchemaRow::Kind::hint || row_.kind == SchemaRow::Kind::errorHint;
  return {data::kSchemaMinWidth, hintRow ? data::schemaHintHeight(vo) : data::schemaRowHeight(vo)};
}

void SchemaRowView::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = Vo::of(this);
  const QRectF r = rect();
  if (row_.selected || state.hovered) {
    painter.fillRect(r, voWithAlpha(vo.colors.ink, row_.selected ? 0.08 : 0.05));
  }
  if (row_.selected) painter.fillRect(QRectF(0, 0, data::kSchemaAccentBar, r.height()), vo.colors.accent);
  // One guide per level above the row's own.
  painter.setPen(QPen(vo.colors.line, 1));
  // Each guide stands in the middle of its indent step: with a step of 16 and a lead of 8, indent
  // 2 draws lines at x = 16 and x = 32.
  for (int level = 1; level <= row_.indent; ++level) {
    const qreal x = data::kSchemaIndent * level - data::kSchemaIndent / 2.0 + data::kSchemaLead;
    painter.drawLine(QPointF(x, 0), QPointF(x, r.height()));
  }
  qreal x = data::kSchemaLead + data::kSchemaIndent * row_.indent;
  const bool hintRow = row_.kind == SchemaRow::Kind::hint || row_.kind == SchemaRow::Kind::errorHint;
  if (hintRow) {
    const VoTextStyle style = vo.type.smallMuted();
    painter.setFont(style.font());
    painter.setPen(row_.kind == SchemaRow::Kind::errorHint ? vo.colors.danger : vo.colors.inkMuted);
    const QRectF box(x + data::kSchemaGlyph, 0, r.width() - x - data::kSchemaGlyph - 4, r.height());
    // Eliding to twice the box width leaves text for about two wrapped lines.
    painter.drawText(box, Qt::AlignVCenter | Qt::TextWordWrap,
                     painter.fontMetrics().elidedText(row_.label, Qt::ElideRight, int(box.width()) * 2));
    return;
  }
  const qreal mid = r.height() / 2.0;
  const qreal glyph = data::kSchemaGlyph;
  if (row_.kind == SchemaRow::Kind::database) {
    painter.save();
    // The origin moves to the glyph's centre so that the quarter turn for an expanded database
    // spins the chevron in place, from right to down.
    painter.translate(x + glyph / 2, mid);
    if (row_.expanded) painter.rotate(90);
    voDrawGlyph(painter, VoGlyph::chevronRight, QRectF(-glyph / 2 + 2, -glyph / 2 + 2, glyph - 4, glyph - 4),
                vo.colors.inkMuted);
    painter.restore();
  }
  // Table rows draw no chevron but keep its space, so their icons sit one indent step to the right
  // of the database's.
  x += glyph + 2;
  dataIcon(row_.kind == SchemaRow::Kind::database ? DataIcon::database : DataIcon::table)
      .paint(painter, QRectF(x, mid - glyph / 2, glyph, glyph), row_.selected ? vo.colors.accent : vo.colors.inkMuted);
  x += glyph + 6;
  // The trailing text is placed first because the label gets what is left: in a row 240 wide with
  // 40 of trailing text, `right` goes from 232 to 184, and the label is elided there.
  qreal right = r.width() - 8;
  if (!row_.trailing.isEmpty()) {
    const VoTextStyle small = vo.type.ui(11, vo.colors.inkMuted);
    painter.setFont(small.font());
    painter.setPen(vo.colors.inkMuted);
    const qreal w = painter.fontMetrics().horizontalAdvance(row_.trailing);
    painter.drawText(QRectF(right - w, 0, w, r.height()), Qt::AlignVCenter | Qt::AlignRight, row_.trailing);
    right -= w + 8;
  }
  const VoTextStyle label = vo.type.mono(12, vo.colors.ink, row_.selected ? 600 : 400);
  painter.setFont(label.font());
  painter.setPen(vo.colors.ink);
  painter.drawText(QRectF(x, 0, right - x, r.height()), Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(row_.label, Qt::ElideRight, int(right - x)));
}

SchemaTree::SchemaTree(std::function<void(const QString&)> onToggle, std::function<void(const DbTableRef&)> onSelect,
                       QWidget* parent)
    : QWidget(parent), onToggle_(std::move(onToggle)), onSelect_(std::move(onSelect)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

void SchemaTree::setRows(const std::vector<SchemaRow>& rows) {
  // Equal rows leave the widgets alone, and with them their focus and hover state.
  if (rows == rows_ && layout()->count() > 0) return;
  rows_ = rows;
  // Later: the tap that changed the rows may still be running in one of them.
  while (QLayoutItem* item = layout()->takeAt(0)) {
    // takeAt hands over the layout item but not its widget, which stays a child of the tree;
    // hiding it keeps it out of sight until the event loop deletes it.
    item->widget()->hide();
    item->widget()->deleteLater();
    delete item;
  }
  for (const SchemaRow& row : rows_) {
    auto* view = new SchemaRowView(row, this);
    if (row.kind == SchemaRow::Kind::database) {
      view->setOnTap([this, key = row.databaseKey] { onToggle_(key); });
    } else if (row.kind == SchemaRow::Kind::table) {
      // The dereference needs every table row to carry its `table`, as schemaRows provides. The
      // handler keeps its own copy because a rebuild replaces rows_.
      view->setOnTap([this, table = *row.table] { onSelect_(table); });
    }
    layout()->addWidget(view);
  }
}

}  // namespace quorindal
