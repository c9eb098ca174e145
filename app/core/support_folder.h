#pragma once

// Where this device keeps the vault, the connection log and the preferences:
// the user's data folder (~/.local/share) + "/quorindal".

#include <QCoroTask>
#include <QString>

namespace quorindal {

// The platform's data folder that holds ours (and the folders of earlier product names).
QString platformDataFolder();
// platformDataFolder() + "/quorindal".
QString supportFolderPath();

// Creates `folder` with every missing parent and restricts the folder itself to its owner
// (0700), also when it existed with a wider mode. Throws FileSystemException.
QCoro::Task<void> ensureOwnerOnlyFolder(QString folder);

}  // namespace quorindal
