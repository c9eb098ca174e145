#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

namespace quorindal {

// A file of this computer that the user chose to send.
struct LocalPickedFile {
  QString name;  // without folder
  QString path;
  bool operator==(const LocalPickedFile&) const = default;
};

// The local side of transfers: which files to send, and where a received file goes.
class LocalFiles {
 public:
  virtual ~LocalFiles() = default;
  // What the user chose; empty when nothing.
  virtual QCoro::Task<QList<LocalPickedFile>> pick() = 0;
  // Offers to keep the received file `file` (a temporary file, which this may move away)
  // under the proposed name `name`; true once it is in the place the user chose.
  virtual QCoro::Task<bool> save(QString name, QString file) = 0;
};

}  // namespace quorindal
