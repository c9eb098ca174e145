#pragma once

// The dialog that adds a row: one field per column, the column's type, NULL, default and extra
// below it; an auto-increment column cannot be typed in.

#include "db/db_records.h"

#include <QCoroTask>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace quorindal {

class VoModalRoute;
class VoTextField;

// The values to insert, in column order: a typed text as typed; an empty field as NULL only for
// a nullable column without default or auto-increment; any other empty field is left to the
// server.
std::vector<DbColumnValue> newRowValues(const std::vector<DbColumnInfo>& columns,
                                        const std::map<QString, QString>& typed);
bool isAutoIncrement(const DbColumnInfo& column);

class NewRowDialog : public QWidget {
  Q_OBJECT

 public:
  NewRowDialog(std::vector<DbColumnInfo> columns, VoModalRoute& route, QWidget* parent = nullptr);
  VoTextField* field(const QString& column) const;
  void save();

 private:
  std::vector<DbColumnInfo> columns_;
  VoModalRoute& route_;
  std::map<QString, VoTextField*> fields_;
};

// The values to insert, or none when the user cancelled.
QCoro::Task<std::optional<std::vector<DbColumnValue>>> showNewRowDialog(QWidget* context,
                                                                        std::vector<DbColumnInfo> columns);

}  // namespace quorindal
