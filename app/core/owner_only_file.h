#pragma once

#include <QByteArray>
#include <QString>

namespace quorindal {

// Replaces `path` with `bytes` so that a crash or a full disk leaves either the old or the new
// content: the bytes go to an exclusively created sibling "<path>.tmp-XXXXXX" (mode 0600 set on
// its handle, flushed to disk), which is then renamed over `path`. Missing folders are created owner-only (0700);
// existing ones are left as they are. Throws FileException; the old file is untouched on failure.
// Once the rename succeeded, what stopped writes of `path` left beside it goes too
// (removeStaleTemporaries).
void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

// Removes the temporaries of `path` that writes stopped by a crash left in its folder: regular
// files named exactly "<name>.tmp-XXXXXX" (six letters or digits), not changed for ten minutes,
// so a write under way elsewhere keeps its own. Links and anything else stay; never throws.
void removeStaleTemporaries(const QString& path);

// Removes `path` if it exists. Throws FileException when it exists and cannot be removed.
void removeFileIfExists(const QString& path);

}  // namespace quorindal
