#include "core/sealed_blob_file.h"

#include "core/owner_only.h"

#include <unistd.h>

#include <cerrno>

namespace quorindal {

SealedBlobFile::~SealedBlobFile() { ::close(fd_); }

void SealedBlobFile::failChanged() const {
  throw FileSystemException(QStringLiteral("the vault file no longer holds a sealed record"), path_);
}

QByteArray SealedBlobFile::read(qint64 offset, qsizetype length) const {
  QByteArray out(length, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd_, out.data() + got, size_t(length - got), off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failChanged();
    got += n;
  }
  return out;
}

}  // namespace quorindal
