/*
 * Adapts one DbResult to Qt's table model and holds the cell and width rules that the grid shares.
 * A cell has two forms: the shown one, on a single line with NULL spelled out, and the plain one,
 * which fills the editor and is compared on commit. The setters store what the grid passes in and
 * emit the matching signal, and data() computes its answer from that state on request.
 */
#include "ui/screens/data/db_grid_model.h"

#include <QDateTime>

#include <algorithm>

namespace quorindal {

namespace {

constexpr int kMeasuredRows = 60;
constexpr double kCharWidth = 7.4;
constexpr double kPadding = 20;
constexpr double kMinWidth = 72;
constexpr double kMaxWidth = 340;

bool isDateTime(DbValueKind kind) { return kind == DbValueKind::dateTime || kind == DbValueKind::dateTimeWithZone; }

DbValueKind kindOf(const DbResult& result, int column) {
  // kinds may be shorter than the list of columns; a column without an entry counts as text.
  return column < result.kinds.size() ? result.kinds[column] : DbValueKind::text;
}

}  // namespace

// NULL is tested first, so the later steps deal with real values. A date column whose value did
// not arrive as a QDateTime falls through to its text.
QString dbCellShown(const DbResult& result, int row, int column) {
  if (result.isNull(row, column)) return QStringLiteral("NULL");
  if (isDateTime(kindOf(result, column))) {
    const QVariant value = result.value(row, column);
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString(Qt::ISODateWithMs);
  }
  QString text = result.text(row, column).value_or(QString());
  // The pair must go before the single characters: "a\r\nb" becomes "a⏎b", whereas replacing them
  // singly first would give two marks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("⏎"));
  text.replace('\n', QStringLiteral("⏎"));
  text.replace('\r', QStringLiteral("⏎"));
  return text;
}

// Returns no value for NULL, which keeps it apart from an empty string and from the text "NULL".
// Line breaks stay as they are, unlike in the shown form.
std::optional<QString> dbCellPlain(const DbResult& result, int row, int column) {
  if (result.isNull(row, column)) return std::nullopt;
  if (isDateTime(kindOf(result, column))) {
    const QVariant value = result.value(row, column);
    if (value.typeId() == QMetaType::QDateTime) {
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
  }
  return result.text(row, column);
}

bool dbColumnIsNumber(const DbResult& result, int column) {
  const DbValueKind kind = kindOf(result, column);
  return kind == DbValueKind::integer || kind == DbValueKind::real;
}

// Estimates from character counts, not font metrics. The 2 extra characters match the space and
// arrow of the sort mark, and a NULL counts as 4. A longest text of 20 gives 20 * 7.4 + 20 = 168;
// a longest of 4 gives 49.6, raised to 72; one of 45 gives 353, cut to 340.
double dbGridColumnWidth(const DbResult& result, int column) {
  qsizetype longest = result.columns.value(column).size() + 2;
  const int rows = std::min(result.rowCount(), kMeasuredRows);
  for (int row = 0; row < rows; ++row) {
    const std::optional<QString> text = result.text(row, column);
    longest = std::max(longest, text ? text->size() : qsizetype(4));
  }
  return std::clamp(double(longest) * kCharWidth + kPadding, kMinWidth, kMaxWidth);
}

void DbGridModel::setResult(DbResult result) {
  beginResetModel();
  result_ = std::move(result);
  endResetModel();
}

void DbGridModel::setSort(std::optional<QString> orderBy, bool ascending) {
  orderBy_ = std::move(orderBy);
  ascending_ = ascending;
  // Without columns the last section would be -1, so no signal is sent.
  if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DbGridModel::setSelectedRow(std::optional<int> row) {
  const std::optional<int> before = selectedRow_;
  selectedRow_ = row;
  // Both the old and the new row need repainting: going from 2 to 5 clears the tint on 2 and draws
  // it on 5. The old row may come from a longer result, hence the bounds test.
  for (const std::optional<int>& r : {before, row}) {
    if (r && *r < rowCount() && columnCount() > 0) {
      Q_EMIT dataChanged(index(*r, 0), index(*r, columnCount() - 1), {Qt::BackgroundRole});
    }
  }
}

void DbGridModel::setLook(QColor muted, QColor selected, QColor stripe, QFont mono) {
  muted_ = muted;
  selected_ = selected;
  stripe_ = stripe;
  mono_ = mono;
  if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The table is flat, so a valid parent, meaning a cell, has no rows or columns beneath it.
int DbGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : result_.rowCount(); }

int DbGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : result_.columnCount(); }

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return dbCellShown(result_, row, column);
    case Qt::EditRole:
      return dbCellPlain(result_, row, column).value_or(QString());
    case Qt::FontRole: {
      // Works on a copy, so the italics for NULL do not stick to the shared font.
      QFont font = mono_;
      font.setItalic(result_.isNull(row, column));
      return font;
    }
    case Qt::ForegroundRole:
      return result_.isNull(row, column) ? QVariant(muted_) : QVariant();
    case Qt::TextAlignmentRole:
      return int(Qt::AlignVCenter | (dbColumnIsNumber(result_, column) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
      // The selection is tested before the stripe, so a selected odd row shows the selection tint
      // alone. Rows count from 0, which makes the second visible row of a result the first striped
      // one.
      if (selectedRow_ == row) return selected_;
      if (row % 2 == 1) return stripe_;
      return {};
    case Qt::AccessibleTextRole:
      return dbCellShown(result_, row, column);
    default:
      return {};
  }
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    return role == Qt::DisplayRole ? QVariant(QStringLiteral("row ") + QString::number(section)) : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  const QString name = result_.columns.value(section);
  // An unset orderBy_ equals no name, so an unsorted result shows no mark. The match is by name,
  // so columns that share the sorted name are all marked.
  if (orderBy_ == name) return name + (ascending_ ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
  return name;
}

}  // namespace quorindal
