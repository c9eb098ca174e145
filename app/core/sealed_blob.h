#pragma once

#include "core/sealed_blob_file.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorindal {

// A sealed blob as held in memory: the bytes its base64 text stands for, about a third of the
// 16-bit text a QString would keep (a vault holds one per record), or only the place of that
// text in a file still open (a row unchanged since the vault file was read or written), read
// back when needed. Text that is not canonical padded base64 (a damaged row, another writer's
// form) is kept as it came, so whatever was read is written and sent again unchanged.
//
// Reading a blob kept in a file throws FileSystemException when the file no longer holds the
// text that was there (shorter, or changed in place): never other bytes in its stead.
class SealedBlob {
 public:
  SealedBlob() = default;  // the empty text
  static SealedBlob fromBytes(QByteArray sealed);
  static SealedBlob fromText(std::string_view text);
  static SealedBlob fromText(const QString& text);
  static SealedBlob fromText(const char* text) { return fromText(std::string_view(text)); }
  // The canonical base64 text of `length` bytes at `offset` of `file`, whose textCheck is `check`.
  static SealedBlob inFile(SealedBlobFilePtr file, qint64 offset, qsizetype length, quint32 check);
  // What inFile's check is made of: reading back compares it.
  static quint32 textCheck(std::string_view text);

  // The sealed bytes; none when the text was kept as it came.
  std::optional<QByteArray> bytes() const;
  // True when its text is canonical base64 (held as bytes or in a file): the text needs no
  // escaping, and a file's copy of it can stand for it.
  bool isCanonical() const { return decoded_ || std::holds_alternative<Place>(data_); }
  bool isInFile() const { return std::holds_alternative<Place>(data_); }
  // The same value as `other` holds, shared, not only equal: what a save wrote is still there.
  bool sameAs(const SealedBlob& other) const;
  // The text, as in the vault file and on the wire.
  std::string text() const;
  QString toQString() const;
  // Appends the text as a JSON string.
  void appendJsonString(std::string& out) const;

  // Equal when their texts are equal.
  friend bool operator==(const SealedBlob& a, const SealedBlob& b);
  // Equal when its text is that text.
  friend bool operator==(const SealedBlob& blob, std::string_view text) { return blob.text() == text; }

 private:
  struct Place {
    SealedBlobFilePtr file;
    qint64 offset = 0;
    quint32 length = 0;
    quint32 check = 0;
  };
  QByteArray readText(const Place& place) const;

  std::variant<QByteArray, Place> data_;  // the bytes when decoded_, else the text in UTF-8; or its place
  bool decoded_ = false;
};

// Standard padded base64 with no stray bits: the only text whose bytes give it back exactly.
// None for anything else.
std::optional<QByteArray> decodeCanonicalBase64(std::string_view text);
void appendBase64(std::string& out, const QByteArray& bytes);

}  // namespace quorindal
