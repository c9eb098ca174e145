#pragma once

// The result of one statement. It keeps the client library's own text of every cell and
// decodes a value only when a view asks for it, so a million-row result costs what the
// library already holds.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace quorindal {

// How a column's text turns into a value.
enum class DbValueKind { text, integer, real, boolean, date, dateTime, dateTimeWithZone };

// The cells as the library holds them.
class DbResultCells {
 public:
  virtual ~DbResultCells() = default;
  virtual int rowCount() const = 0;
  // The cell's bytes, or none for SQL NULL.
  virtual std::optional<QByteArrayView> cell(int row, int column) const = 0;
};

// Cells held by us: results read through prepared statements, and tests.
class DbOwnedCells final : public DbResultCells {
 public:
  using Row = std::vector<std::optional<QByteArray>>;
  explicit DbOwnedCells(std::vector<Row> rows) : rows_(std::move(rows)) {}
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  std::optional<QByteArrayView> cell(int row, int column) const override;

 private:
  std::vector<Row> rows_;
};

struct DbResult {
  QStringList columns;                         // empty for a statement without a result set
  QList<DbValueKind> kinds;                    // one per column
  std::shared_ptr<const DbResultCells> cells;  // none when there are no rows
  qint64 affectedRows = 0;
  std::chrono::microseconds elapsed{0};

  int rowCount() const { return cells ? cells->rowCount() : 0; }
  int columnCount() const { return static_cast<int>(columns.size()); }
  bool isNull(int row, int column) const { return !cells || !cells->cell(row, column); }
  // The cell's text as the server sent it (UTF-8), or none for NULL.
  std::optional<QString> text(int row, int column) const;
  // The decoded value: a null QVariant for NULL; text when the text does not parse as its kind.
  QVariant value(int row, int column) const;
};

}  // namespace quorindal
