#include "core/sealed_blob_file.h"

#include "core/owner_only.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorindal {

SealedBlobFile::~SealedBlobFile() { ::close(fd_); }

void SealedBlobFile::failChanged() const {
  throw FileSystemException(QStringLiteral("the vault file no longer holds a sealed record"), path_);
}

namespace {
thread_local SealedBlobFile::ReadAhead* currentReadAhead = nullptr;
constexpr qsizetype kReadAheadBytes = 256 * 1024;
}  // namespace

SealedBlobFile::ReadAhead::ReadAhead() : outer_(currentReadAhead) { currentReadAhead = this; }
SealedBlobFile::ReadAhead::~ReadAhead() { currentReadAhead = outer_; }

QByteArray SealedBlobFile::readUpTo(qint64 offset, qsizetype length) const {
  QByteArray out(length, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd_, out.data() + got, size_t(length - got), off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failChanged();
    if (n == 0) break;
    got += n;
  }
  out.truncate(got);
  return out;
}

QByteArray SealedBlobFile::read(qint64 offset, qsizetype length) const {
  if (ReadAhead* ahead = currentReadAhead) {
    const bool held =
        ahead->file_ == this && offset >= ahead->start_ && offset + length <= ahead->start_ + ahead->bytes_.size();
    if (!held) {
      ahead->bytes_ = readUpTo(offset, std::max(length, kReadAheadBytes));
      ahead->file_ = this;
      ahead->start_ = offset;
    }
    if (offset + length > ahead->start_ + ahead->bytes_.size()) failChanged();
    return ahead->bytes_.mid(offset - ahead->start_, length);
  }
  QByteArray out = readUpTo(offset, length);
  if (out.size() != length) failChanged();
  return out;
}

}  // namespace quorindal
