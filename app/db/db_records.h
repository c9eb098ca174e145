#pragma once

// What the catalogue reads describe: tables, columns, logins, and the key that addresses a row.

#include <QString>

#include <optional>
#include <vector>

namespace quorindal {

struct DbTable {
  QString name;
  std::optional<qint64> rows;  // the server's estimate
  bool operator==(const DbTable&) const = default;
};

struct DbColumnInfo {
  QString name;
  QString type;
  bool nullable = false;
  QString key;  // "PRI" for a primary-key column
  std::optional<QString> defaultValue;
  QString extra;  // MySQL's EXTRA ("auto_increment"); "" on PostgreSQL
  bool isPrimary() const { return key == QLatin1String("PRI"); }
  bool operator==(const DbColumnInfo&) const = default;
};

struct DbUser {
  QString name;
  std::optional<QString> host;  // the MySQL account's host part
  bool superuser = false;
  QString display() const { return host ? name + '@' + *host : name; }
  bool operator==(const DbUser&) const = default;
};

// One column of a row's key and its value. A row is addressed by every column of its key, so
// that a key of several columns never reaches the rows that share only its first value.
struct DbKeyPart {
  QString column;
  QString value;
  bool operator==(const DbKeyPart&) const = default;
};
using DbRowKey = std::vector<DbKeyPart>;

// A column to write and its value (none for NULL), in the order the columns are written.
struct DbColumnValue {
  QString column;
  std::optional<QString> value;
  bool operator==(const DbColumnValue&) const = default;
};

}  // namespace quorindal
