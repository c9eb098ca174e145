#pragma once

#include "ssh/files/local_files.h"

#include <QFile>
#include <QList>
#include <QString>

namespace quorindal::test {

// Picks the files a test names; saves into a folder of the test, or is dismissed.
class TestLocalFiles final : public LocalFiles {
 public:
  QList<LocalPickedFile> picked;
  bool accept = true;
  QString saveFolder;

  QCoro::Task<QList<LocalPickedFile>> pick() override { co_return picked; }
  QCoro::Task<bool> save(QString name, QString file) override {
    if (!accept) co_return false;
    co_return QFile::rename(file, saveFolder + '/' + name);
  }
};

}  // namespace quorindal::test
