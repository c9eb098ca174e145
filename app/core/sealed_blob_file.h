#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace quorindal {

// A file that sealed blobs are read back from, held open by its descriptor: a save that renames
// another file over its path leaves this one readable, so rows may keep only the place of their
// blob in it. Reads may come from several threads at once.
class SealedBlobFile {
 public:
  // Takes `fd` (closed with the object); `path` only names it in errors.
  SealedBlobFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
  ~SealedBlobFile();
  SealedBlobFile(const SealedBlobFile&) = delete;
  SealedBlobFile& operator=(const SealedBlobFile&) = delete;

  // Exactly `length` bytes from `offset`; FileSystemException when the file holds fewer.
  QByteArray read(qint64 offset, qsizetype length) const;

  // While one lives, reads on its thread go through a buffer of the next bytes of the file last
  // read: a save reads every row's text in order, a system call each without it.
  class ReadAhead {
   public:
    ReadAhead();
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

   private:
    friend class SealedBlobFile;
    ReadAhead* outer_;
    const SealedBlobFile* file_ = nullptr;
    qint64 start_ = 0;
    QByteArray bytes_;
  };
  // Throws the FileSystemException of a file that no longer holds what was written there.
  [[noreturn]] void failChanged() const;
  const QString& path() const { return path_; }

 private:
  QByteArray readUpTo(qint64 offset, qsizetype length) const;

  int fd_;
  QString path_;
};

using SealedBlobFilePtr = std::shared_ptr<const SealedBlobFile>;

}  // namespace quorindal
