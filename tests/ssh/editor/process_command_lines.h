#pragma once

// What the clone tests read of this machine's processes: a file's bytes, and the command lines
// that hold a given text (a token must never be among them).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace quorindal::test {

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The command lines of every process of this machine that hold `text`.
inline QStringList commandLinesHolding(const QByteArray& text) {
  QStringList found;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QByteArray commandLine = readFile("/proc/" + pid + "/cmdline");
    if (commandLine.contains(text)) found << pid + ": " + QString::fromUtf8(commandLine).replace(QChar(0), ' ');
  }
  return found;
}

}  // namespace quorindal::test
