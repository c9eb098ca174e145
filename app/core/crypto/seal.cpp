#include "core/crypto/seal.h"

#include "core/bounded_json.h"
#include "core/crypto/bytes.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace quorindal {
namespace {

void requireKey(const QByteArray& key) {
  if (key.size() != kSealKeyLength) throw std::invalid_argument("seal key must be 32 bytes");
}

const unsigned char* bytes(const QByteArray& array) {
  return reinterpret_cast<const unsigned char*>(array.constData());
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

QString seal(const QByteArray& key, const QByteArray& plaintext, const QString& context) {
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
  return QString::fromLatin1(blob.toBase64());
}

QByteArray open(const QByteArray& key, const QString& blob, const QString& context) {
  requireKey(key);
  ensureSodium();
  const auto decoded = QByteArray::fromBase64Encoding(blob.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // toLatin1 turns characters outside Latin-1 into '?', which the strict decoder refuses.
  if (!decoded || decoded.decoded.size() < kSealMinimumLength) throw SealException("corrupted");
  const QByteArray& data = decoded.decoded;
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

QString sealJson(const QByteArray& key, const Json& map, const QString& context) {
  std::string text = map.dump();
  QByteArray plaintext = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
  QString blob;
  try {
    blob = seal(key, plaintext, context);
  } catch (...) {
    sodium_memzero(text.data(), text.size());
    throw;
  }
  sodium_memzero(text.data(), text.size());
  return blob;
}

Json openJson(const QByteArray& key, const QString& blob, const QString& context) {
  QByteArray plaintext = open(key, blob, context);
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

}  // namespace quorindal
