#pragma once

#include "core/json.h"
#include "core/sealed_blob.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <string>

namespace quorindal {

// Failure to open a sealed blob: "corrupted", "unsupported_version" or "wrong_key".
class SealException : public std::exception {
 public:
  explicit SealException(QString code);
  const QString& code() const { return code_; }
  QString toString() const { return QString::fromStdString(what_); }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString code_;
  std::string what_;
};

// The contexts (associated data) of every seal. Stored vaults, export files and the server's
// copies are sealed under exactly these texts, the older "pellacor/" prefix included.
namespace SealAad {
QString item(const QString& id);       // one vault record
QString deviceKey(const QString& id);  // one per-device secret map, never synced
QString vaultKey();                    // the vault key under the master password's wrap key
QString vaultKeyRecovery();            // the vault key under the recovery wrap key
QString exportPayload();               // the payload of an encrypted export file
}  // namespace SealAad

inline constexpr qsizetype kSealKeyLength = 32;
inline constexpr qsizetype kSealNonceLength = 24;
inline constexpr qsizetype kSealTagLength = 16;
inline constexpr char kSealVersion = 0x01;
inline constexpr qsizetype kSealMinimumLength = 1 + kSealNonceLength + kSealTagLength;

// XChaCha20-Poly1305 with a fresh random nonce; the blob is the standard base64 text of
// version byte 0x01, nonce, ciphertext and tag. The context is not stored: opening needs the
// same one. A key that is not 32 bytes long is std::invalid_argument, never a SealException.
QString seal(const QByteArray& key, const QByteArray& plaintext, const QString& context);

// The same, kept as bytes: what a vault record's row holds.
SealedBlob sealToBlob(const QByteArray& key, const QByteArray& plaintext, const QString& context);

// The plaintext as a new array; the caller wipes it when it held a secret.
QByteArray open(const QByteArray& key, const QString& blob, const QString& context);
QByteArray open(const QByteArray& key, const SealedBlob& blob, const QString& context);

// Seals the compact JSON text of the map.
QString sealJson(const QByteArray& key, const Json& map, const QString& context);
SealedBlob sealJsonToBlob(const QByteArray& key, const Json& map, const QString& context);

// Opens a blob sealed by sealJson. Plaintext that is not UTF-8 JSON is "corrupted"; valid JSON
// that is not an object is a Json::type_error. The decrypted bytes are wiped either way.
Json openJson(const QByteArray& key, const QString& blob, const QString& context);
Json openJson(const QByteArray& key, const SealedBlob& blob, const QString& context);

}  // namespace quorindal
