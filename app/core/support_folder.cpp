#include "core/support_folder.h"

#include "core/owner_only.h"

#include <QDir>
#include <QStandardPaths>

namespace quorindal {

QString platformDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString supportFolderPath() { return platformDataFolder() + QStringLiteral("/quorindal"); }

QCoro::Task<void> ensureOwnerOnlyFolder(QString folder) {
  if (!QDir().mkpath(folder)) throw FileSystemException(QStringLiteral("cannot create folder"), folder);
  co_await restrictToOwner(folder, 0700);
}

}  // namespace quorindal
