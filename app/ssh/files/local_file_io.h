#pragma once

#include "ssh/files/sftp_browser.h"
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
// Creates a new file where nothing stands (never through a link: `exists` for a link too),
// gives it `attrs` on the open descriptor and returns it; -1 when the owner (or a required
// mode) was refused (the empty file stays).
int openNewLocalFile(const QString& path, const NewFileAttrs& attrs);
// The same, then every byte, flushed to disk; false when the owner was refused.
bool writeNewLocalFile(const QString& path, const QByteArray& bytes, const NewFileAttrs& attrs);
// Writes every byte to an open descriptor and flushes them to disk.
void writeAll(int fd, const QByteArray& bytes, const QString& path);
// The whole file; once more than `limit` bytes came, reading stops.
QByteArray readLocalFile(const QString& path, std::optional<qint64> limit = std::nullopt);

}  // namespace quorindal
