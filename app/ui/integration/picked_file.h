#pragma once

// A file the user chose (or the system handed us), read whole once its size was found small
// enough: a wrong pick of a disk image must not fill the memory.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace quorindal {

// The largest files read: export files as the vault reads them, private keys, and pasted-in
// OpenSSH configurations.
inline constexpr qint64 kMaxExportFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxKeyFileBytes = 1024 * 1024;
inline constexpr qint64 kMaxConfigFileBytes = 4 * 1024 * 1024;

struct PickedTextFile {
  QString name;  // without folders
  QByteArray bytes;

  // The content as UTF-8; malformed sequences become replacement characters.
  QString text() const { return QString::fromUtf8(bytes); }
};

// The file could not be read: missing, unreadable, not a plain file, or above the size allowed
// (told before anything is read). Never holds any of its content.
class PickedFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the file at `path` whole, refusing it when it is larger than `maxBytes`.
PickedTextFile readPickedFile(const QString& path, qint64 maxBytes);

}  // namespace quorindal
