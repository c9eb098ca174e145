#include "core/beside_app_library.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace quorindal {

QString besideAppLibrary(const QString& fileName) {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&besideAppLibrary), &self) == 0 || !self.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QLatin1Char('/') + fileName;
}

LibraryEntry openLibraryEntry(const QString& path, const char* symbol, WithoutEntry without) {
  void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return {.failure = QString::fromLocal8Bit(::dlerror())};
  void* found = ::dlsym(library, symbol);
  if (!found) {
    if (without == WithoutEntry::close) ::dlclose(library);
    return {.opened = true, .failure = path + QStringLiteral(" has no entry")};
  }
  return {.symbol = found, .opened = true};
}

}  // namespace quorindal
