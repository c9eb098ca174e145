#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace quorindal {

// A sealed blob as held in memory: the bytes its base64 text stands for, about a third of the
// 16-bit text a QString would keep (a vault holds one per record). Text that is not canonical
// padded base64 (a damaged row, another writer's form) is kept as it came, so whatever was read
// is written and sent again unchanged.
class SealedBlob {
 public:
  SealedBlob() = default;  // the empty text
  static SealedBlob fromBytes(QByteArray sealed);
  static SealedBlob fromText(std::string_view text);
  static SealedBlob fromText(const QString& text);
  static SealedBlob fromText(const char* text) { return fromText(std::string_view(text)); }

  // The sealed bytes; null when the text was kept as it came.
  const QByteArray* bytes() const { return decoded_ ? &data_ : nullptr; }
  // The text, as in the vault file and on the wire.
  std::string text() const;
  QString toQString() const;
  // Appends the text as a JSON string.
  void appendJsonString(std::string& out) const;

  friend bool operator==(const SealedBlob&, const SealedBlob&) = default;
  // Equal when its text is that text.
  friend bool operator==(const SealedBlob& blob, std::string_view text) { return blob.text() == text; }

 private:
  QByteArray data_;  // the sealed bytes when decoded_, else the text in UTF-8
  bool decoded_ = false;
};

// Standard padded base64 with no stray bits: the only text whose bytes give it back exactly.
// None for anything else.
std::optional<QByteArray> decodeCanonicalBase64(std::string_view text);
void appendBase64(std::string& out, const QByteArray& bytes);

}  // namespace quorindal
