#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quorindal::test {

// What a file holds now, or nothing when it cannot be read (absent, a folder, no right).
inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace quorindal::test
