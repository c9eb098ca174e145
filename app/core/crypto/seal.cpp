#include "core/crypto/seal.h"

#include "core/bounded_json.h"
#include "core/crypto/bytes.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace quorindal {
namespace {

void requireKey(const QByteArray& key) {
  if (key.size() != kSealKeyLength) throw std::invalid_argument("seal key must be 32 bytes");
}

const unsigned char* bytes(const QByteArray& array) {
  return reinterpret_cast<const unsigned char*>(array.constData());
}

// The strict decoding the stored blobs have always had: the quick reader, then Qt's for the
// rest (unpadded text from peers), so what opens is the same as before.
std::optional<QByteArray> decodeBase64(const QString& text) {
  const QByteArray latin1 = text.toLatin1();
  if (auto decoded = decodeCanonicalBase64(std::string_view(latin1.constData(), size_t(latin1.size())))) return decoded;
  auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(decoded.decoded);
}

// Version byte, nonce, ciphertext and tag, opened under the key and context.
QByteArray openBytes(const QByteArray& key, const QByteArray& data, const QString& context) {
  ensureSodium();
  if (data.size() < kSealMinimumLength) throw SealException("corrupted");
  if (data[0] != kSealVersion) throw SealException("unsupported_version");

  const qsizetype cipherLength = data.size() - 1 - kSealNonceLength;  // ciphertext and tag
  const QByteArray aad = context.toUtf8();
  QByteArray plaintext(cipherLength - kSealTagLength, Qt::Uninitialized);
  unsigned long long produced = 0;
  const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plaintext.data()), &produced, nullptr, bytes(data) + 1 + kSealNonceLength,
      static_cast<unsigned long long>(cipherLength), bytes(aad), static_cast<unsigned long long>(aad.size()),
      bytes(data) + 1, bytes(key));
  if (result != 0) {
    zeroBytes(plaintext);
    throw SealException("wrong_key");
  }
  return plaintext;
}

}  // namespace

SealException::SealException(QString code) : code_(std::move(code)) {
  what_ = ("SealException(" + code_ + ")").toStdString();
}

namespace SealAad {
QString item(const QString& id) { return QStringLiteral("pellacor/item/v1|") + id; }
QString deviceKey(const QString& id) { return QStringLiteral("quorindal/device-key/v1|") + id; }
QString vaultKey() { return QStringLiteral("pellacor/vaultkey/v1"); }
QString vaultKeyRecovery() { return QStringLiteral("pellacor/vaultkey-recovery/v1"); }
QString exportPayload() { return QStringLiteral("pellacor/export/v1"); }
}  // namespace SealAad

SealedBlob sealToBlob(const QByteArray& key, const QByteArray& plaintext, const QString& context) {
  requireKey(key);
  ensureSodium();
  const QByteArray nonce = randomBytes(kSealNonceLength);
  if (nonce.size() != kSealNonceLength) throw std::logic_error("nonce must be 24 bytes");
  const QByteArray aad = context.toUtf8();

  QByteArray blob(1 + kSealNonceLength + plaintext.size() + kSealTagLength, Qt::Uninitialized);
  blob[0] = kSealVersion;
  std::memcpy(blob.data() + 1, nonce.constData(), kSealNonceLength);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char*>(blob.data()) + 1 + kSealNonceLength, &written, bytes(plaintext),
      static_cast<unsigned long long>(plaintext.size()), bytes(aad), static_cast<unsigned long long>(aad.size()),
      nullptr, bytes(nonce), bytes(key));
  return SealedBlob::fromBytes(std::move(blob));
}

QString seal(const QByteArray& key, const QByteArray& plaintext, const QString& context) {
  return sealToBlob(key, plaintext, context).toQString();
}

QByteArray open(const QByteArray& key, const QString& blob, const QString& context) {
  requireKey(key);
  // toLatin1 turns characters outside Latin-1 into '?', which both decoders refuse.
  const std::optional<QByteArray> decoded = decodeBase64(blob);
  if (!decoded) throw SealException("corrupted");
  return openBytes(key, *decoded, context);
}

QByteArray open(const QByteArray& key, const SealedBlob& blob, const QString& context) {
  if (const std::optional<QByteArray> sealed = blob.bytes()) {
    requireKey(key);
    return openBytes(key, *sealed, context);
  }
  return open(key, blob.toQString(), context);
}

SealedBlob sealJsonToBlob(const QByteArray& key, const Json& map, const QString& context) {
  std::string text = map.dump();
  QByteArray plaintext = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
  SealedBlob blob;
  try {
    blob = sealToBlob(key, plaintext, context);
  } catch (...) {
    sodium_memzero(text.data(), text.size());
    throw;
  }
  sodium_memzero(text.data(), text.size());
  return blob;
}

QString sealJson(const QByteArray& key, const Json& map, const QString& context) {
  return sealJsonToBlob(key, map, context).toQString();
}

namespace {

Json parseOpened(QByteArray plaintext) {
  Json value;
  try {
    value = parseBoundedJson(plaintext);
  } catch (const Json::exception&) {  // malformed text, invalid UTF-8, numbers out of range
    zeroBytes(plaintext);
    throw SealException("corrupted");
  }
  zeroBytes(plaintext);
  if (!value.is_object()) throw Json::type_error::create(302, "sealed value is not a JSON object", nullptr);
  return value;
}

}  // namespace

Json openJson(const QByteArray& key, const QString& blob, const QString& context) {
  return parseOpened(open(key, blob, context));
}

Json openJson(const QByteArray& key, const SealedBlob& blob, const QString& context) {
  return parseOpened(open(key, blob, context));
}

}  // namespace quorindal
