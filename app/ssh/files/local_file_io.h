#pragma once

#include "ssh/files/sftp_failure.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorindal {

// Blocking POSIX file calls on this computer, with their failures as SftpFailure. Callers
// run them off the UI thread where files may be large or slow.

// The failure of a system call on `path`: "<what>: <system's reason> (<path>)", its kind
// from the error number.
SftpFailure localFailure(int error, const QString& what, const QString& path);
SftpFailureKind localFailureKind(int error);

// Creates the file with `createMode` (0666 less the umask without it) or truncates it, then
// writes every byte and flushes them to disk.
void writeLocalFile(const QString& path, const QByteArray& bytes, std::optional<int> createMode = std::nullopt);
// The whole file; once more than `limit` bytes came, reading stops.
QByteArray readLocalFile(const QString& path, std::optional<qint64> limit = std::nullopt);

}  // namespace quorindal
