#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace quorindal::test {

// Whether this process has the library mapped, without loading it.
inline bool libraryLoaded(const char* library) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);
  return true;
}

// The file of the library that holds this symbol.
inline QString libraryPathOf(const void* symbol) {
  Dl_info self{};
  EXPECT_NE(::dladdr(symbol, &self), 0);
  return QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absoluteFilePath();
}

// A file named `name` in `dir` that the loader refuses: it is not an ELF file.
inline QString writeNotALibrary(const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not an ELF file");
  return path;
}

}  // namespace quorindal::test
