#include "db/db_client_factory.h"

#include "core/beside_app_library.h"
#include "db/db_exception.h"

#include <mutex>

namespace quorindal {
namespace {

QString clientLibraryPath() {
  QString path = besideAppLibrary(QStringLiteral("libquorindal-db.so"));
  if (path.isEmpty())
    throw DbException(QStringLiteral("client"),
                      QStringLiteral("the database clients cannot be loaded: the App library's folder is unknown"));
  return path;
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
  const LibraryEntry loaded = openLibraryEntry(path, "quorindalNewDbClient");
  if (!loaded.symbol) throw failed(loaded.failure);
  return reinterpret_cast<DbClientEntry>(loaded.symbol);
}

std::unique_ptr<DbEngineClient> clientFor(DbEngine engine, Clock& clock) {
  return std::unique_ptr<DbEngineClient>(clientsEntry()(static_cast<int>(engine), &clock));
}

DbClientFactory dbClientFactory(Clock& clock) {
  return [&clock](DbEngine engine) { return clientFor(engine, clock); };
}

}  // namespace quorindal
