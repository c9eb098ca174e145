#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace quorindal::test {

// How many threads of this process carry `name` (the kernel keeps 15 characters of one).
inline int threadsNamed(const QByteArray& name) {
  int count = 0;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) ++count;
  }
  return count;
}

}  // namespace quorindal::test
