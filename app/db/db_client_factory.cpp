#include "db/db_client_factory.h"

#include "db/db_exception.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

namespace quorindal {
namespace {

// The library beside the App library (as the program and the tests are laid out, and installed).
QString clientLibraryPath() {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&loadDbClientLibrary), &self) == 0 || !self.dli_fname)
    throw DbException(QStringLiteral("client"),
                      QStringLiteral("the database clients cannot be loaded: the App library's folder is unknown"));
  return QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QStringLiteral("/libquorindal-db.so");
}

// Loaded once and kept for the process's life; a failure is not kept, so that every try says why.
DbClientEntry clientsEntry() {
  static std::mutex lock;
  static DbClientEntry entry = nullptr;
  const std::lock_guard held(lock);
  if (!entry) entry = loadDbClientLibrary(clientLibraryPath());
  return entry;
}

}  // namespace

DbClientEntry loadDbClientLibrary(const QString& path) {
  const auto failed = [](const QString& why) {
    return DbException(QStringLiteral("client"), QStringLiteral("the database clients cannot be loaded: ") + why);
  };
  void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw failed(QString::fromLocal8Bit(::dlerror()));
  auto* found = reinterpret_cast<DbClientEntry>(::dlsym(library, "quorindalNewDbClient"));
  if (!found) {
    ::dlclose(library);
    throw failed(path + QStringLiteral(" has no entry"));
  }
  return found;
}

std::unique_ptr<DbEngineClient> clientFor(DbEngine engine, Clock& clock) {
  return std::unique_ptr<DbEngineClient>(clientsEntry()(static_cast<int>(engine), &clock));
}

DbClientFactory dbClientFactory(Clock& clock) {
  return [&clock](DbEngine engine) { return clientFor(engine, clock); };
}

}  // namespace quorindal
