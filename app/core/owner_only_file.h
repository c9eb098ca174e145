#pragma once

#include <QByteArray>
#include <QString>

namespace quorindal {

// Replaces `path` with `bytes` so that a crash or a full disk leaves either the old or the new
// content: the bytes go to an exclusively created sibling "<path>.tmp-XXXXXX" (mode 0600 set on
// its handle, flushed to disk), which is then renamed over `path`. Missing folders are created owner-only (0700);
// existing ones are left as they are. Throws FileException; the old file is untouched on failure.
void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

// Removes `path` if it exists. Throws FileException when it exists and cannot be removed.
void removeFileIfExists(const QString& path);

}  // namespace quorindal
