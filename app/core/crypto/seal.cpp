#include "core/crypto/seal.h"

#include "core/bounded_json.h"
#include "core/crypto/bytes.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace quorindal {
namespace {

void requireKey(const QByteArray& key) {
  if (key.size() != kSealKeyLength) throw std::invalid_argument("seal key must be 32 bytes");
}

const unsigned char* bytes(const QByteArray& array) {
  return reinterpret_cast<const unsigned char*>(array.constData());
}

// Canonical padded base64, as we write it, decoded by table: opening ten thousand records
// spends much of its time here, and Qt's and libsodium's decoders are several times slower.
// Empty for anything else.
std::optional<QByteArray> decodeCanonicalBase64(const QByteArray& text) {
  static const auto table = [] {
    std::array<qint8, 256> values{};
    values.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<qint8>(i);
    return values;
  }();
  const qsizetype size = text.size();
  if (size == 0 || size % 4 != 0) return std::nullopt;
  const qsizetype padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
  QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const unsigned char*>(text.constData());
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  qsizetype written = 0;
  for (qsizetype i = 0; i < size; i += 4) {
    const bool last = i + 4 == size;
    const int a = table[in[i]], b = table[in[i + 1]];
    const int c = last && padding == 2 ? 0 : table[in[i + 2]];
    const int d = last && padding >= 1 ? 0 : table[in[i + 3]];
    if ((a | b | c | d) < 0) return std::nullopt;
    const unsigned value = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
    const unsigned char three[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value)};
    const qsizetype take = last ? 3 - padding : 3;
    for (qsizetype k = 0; k < take; ++k) to[written++] = three[k];
  }
  return out;
}

// The strict decoding the stored blobs have always had: the quick reader, then Qt's for the
// rest (unpadded text from peers), so what opens is the same as before.
std::optional<QByteArray> decodeBase64(const QString& text) {
  const QByteArray latin1 = text.toLatin1();
  if (auto decoded = decodeCanonicalBase64(latin1)) return decoded;
  auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(decoded.decoded);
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
  // toLatin1 turns characters outside Latin-1 into '?', which both decoders refuse.
  const std::optional<QByteArray> decoded = decodeBase64(blob);
  if (!decoded || decoded->size() < kSealMinimumLength) throw SealException("corrupted");
  const QByteArray& data = *decoded;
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
