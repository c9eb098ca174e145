#include "vault/keys/openssh_key_file.h"

#include "vault/keys/bcrypt_pbkdf.h"
#include "vault/keys/ssh_key_import_exception.h"
#include "vault/keys/ssh_wire.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <memory>

namespace quorindal {

namespace {

const QString kBegin = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----");
const QString kEnd = QStringLiteral("-----END OPENSSH PRIVATE KEY-----");
constexpr QByteArrayView kMagic("openssh-key-v1\0", 15);
constexpr int kLineLength = 70;

struct Cipher {
  const char* name;
  const EVP_CIPHER* (*evp)();
  int keyLength;
  int ivLength;
  int blockSize;
};

const Cipher kCiphers[] = {
    {"none", nullptr, 0, 0, 8},
    {"aes128-ctr", EVP_aes_128_ctr, 16, 16, 16},
    {"aes192-ctr", EVP_aes_192_ctr, 24, 16, 16},
    {"aes256-ctr", EVP_aes_256_ctr, 32, 16, 16},
    {"aes128-cbc", EVP_aes_128_cbc, 16, 16, 16},
    {"aes192-cbc", EVP_aes_192_cbc, 24, 16, 16},
    {"aes256-cbc", EVP_aes_256_cbc, 32, 16, 16},
};

const Cipher* findCipher(const QByteArray& name) {
  for (const Cipher& cipher : kCiphers) {
    if (name == cipher.name) return &cipher;
  }
  return nullptr;
}

[[noreturn]] void invalid(const QString& detail) { throw SshKeyImportException(QStringLiteral("invalid_key"), detail); }

QByteArray transform(const Cipher& cipher, const QByteArray& keyAndIv, const QByteArray& input, bool encrypt) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  const auto* key = reinterpret_cast<const unsigned char*>(keyAndIv.constData());
  QByteArray output(input.size(), '\0');
  int written = 0;
  const bool ok =
      ctx && EVP_CipherInit_ex(ctx.get(), cipher.evp(), nullptr, key, key + cipher.keyLength, encrypt ? 1 : 0) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(output.data()), &written,
                       reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())) == 1 &&
      written == input.size();
  if (!ok) {
    wipe(output);
    invalid(QStringLiteral("cannot decrypt the private section"));
  }
  return output;
}

QByteArray deriveKeyAndIv(const Cipher& cipher, const QByteArray& passphrase, const QByteArray& salt, uint32_t rounds) {
  QByteArray keyAndIv = bcryptPbkdf(passphrase, salt, rounds, cipher.keyLength + cipher.ivLength);
  if (keyAndIv.isEmpty()) invalid(QStringLiteral("bad key derivation options"));
  return keyAndIv;
}

// Steps over the private fields of one key of `type`.
void skipPrivateFields(SshWireReader& reader, const QByteArray& type) {
  int strings = 0;
  if (type == "ssh-ed25519") {
    strings = 2;  // public key, seed and public key
  } else if (type == "ssh-rsa") {
    strings = 6;  // n, e, d, iqmp, p, q
  } else if (type.startsWith("ecdsa-sha2-")) {
    strings = 3;  // curve, public point, private scalar
  } else {
    throw SshKeyImportException(QStringLiteral("unsupported_format"), QString::fromUtf8(type));
  }
  for (int i = 0; i < strings; ++i) reader.stringView();
}

// An Ed25519 private field is the seed and then the public key; both must belong together,
// or the key would be accepted here and then fail at every login.
bool ed25519FieldsConsistent(const QByteArray& fields) {
  SshWireReader reader(fields);
  const QByteArrayView publicKey = reader.stringView();
  const QByteArrayView secretKey = reader.stringView();
  if (!reader.ok() || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
      secretKey.size() != crypto_sign_SECRETKEYBYTES) {
    return false;
  }
  if (sodium_init() < 0) return false;
  unsigned char derivedPublic[crypto_sign_PUBLICKEYBYTES];
  unsigned char derivedSecret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(derivedPublic, derivedSecret, reinterpret_cast<const unsigned char*>(secretKey.data()));
  const bool consistent = sodium_memcmp(derivedPublic, publicKey.data(), sizeof derivedPublic) == 0 &&
                          sodium_memcmp(derivedSecret, secretKey.data(), sizeof derivedSecret) == 0;
  sodium_memzero(derivedSecret, sizeof derivedSecret);
  return consistent;
}

QString armour(const QByteArray& blob) {
  const QString body = QString::fromLatin1(blob.toBase64());
  QString text = kBegin + '\n';
  for (qsizetype at = 0; at < body.size(); at += kLineLength) text += body.mid(at, kLineLength) + '\n';
  return text + kEnd + '\n';
}

}  // namespace

bool OpenSshKeyFile::hasArmour(const QString& text) { return text.contains(kBegin); }

OpenSshKeyFile::Envelope OpenSshKeyFile::parse(const QString& text) {
  const qsizetype begin = text.indexOf(kBegin);
  if (begin < 0) invalid(QStringLiteral("not an OpenSSH private key"));
  const qsizetype end = text.indexOf(kEnd, begin + kBegin.size());
  if (end < 0) invalid(QStringLiteral("missing end line"));
  QByteArray body = text.mid(begin + kBegin.size(), end - begin - kBegin.size()).toLatin1();
  body.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
  auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) invalid(QStringLiteral("bad base64"));
  QByteArray blob = std::move(decoded.decoded);
  if (!blob.startsWith(kMagic)) {
    wipe(blob);
    invalid(QStringLiteral("bad magic"));
  }

  Envelope envelope;
  SshWireReader reader(QByteArrayView(blob).sliced(kMagic.size()));
  envelope.cipherName = reader.string();
  envelope.kdfName = reader.string();
  const QByteArray kdfOptions = reader.string();
  const uint32_t count = reader.u32();
  if (!reader.ok()) {
    wipe(blob);
    invalid(QStringLiteral("truncated header"));
  }
  const Cipher* cipher = findCipher(envelope.cipherName);
  if (!cipher) {
    wipe(blob);
    throw SshKeyImportException(QStringLiteral("unsupported_format"), QString::fromUtf8(envelope.cipherName));
  }
  if (count == 0 || count > 1024) {
    wipe(blob);
    invalid(count == 0 ? QStringLiteral("no key") : QStringLiteral("bad key count"));
  }
  for (uint32_t i = 0; i < count && reader.ok(); ++i) envelope.publicBlobs << reader.string();
  envelope.privateSection = reader.string();
  const bool complete = reader.ok() && reader.atEnd();
  wipe(blob);
  if (!complete) invalid(QStringLiteral("truncated key data"));

  if (envelope.encrypted()) {
    if (envelope.kdfName != "bcrypt") {
      throw SshKeyImportException(QStringLiteral("unsupported_format"), QString::fromUtf8(envelope.kdfName));
    }
    SshWireReader options(kdfOptions);
    envelope.salt = options.string();
    envelope.rounds = options.u32();
    if (!options.ok() || !options.atEnd() || envelope.rounds == 0)
      invalid(QStringLiteral("bad key derivation options"));
    // Opening runs where the user waits; a file asking for more work than any real key
    // would (ssh-keygen uses 16 by default) must not freeze the application.
    if (envelope.rounds > kMaxImportRounds) {
      throw SshKeyImportException(QStringLiteral("unsupported_format"),
                                  QStringLiteral("too many key derivation rounds"));
    }
  } else if (envelope.kdfName != "none") {
    invalid(QStringLiteral("key derivation without a cipher"));
  }
  if (envelope.privateSection.size() % cipher->blockSize != 0) invalid(QStringLiteral("bad private section length"));
  return envelope;
}

OpenSshKeyPair OpenSshKeyFile::openFirst(const Envelope& envelope, const QByteArray& passphrase) {
  const Cipher* cipher = findCipher(envelope.cipherName);
  if (!cipher)
    throw SshKeyImportException(QStringLiteral("unsupported_format"), QString::fromUtf8(envelope.cipherName));
  QByteArray section;
  if (envelope.encrypted()) {
    QByteArray keyAndIv = deriveKeyAndIv(*cipher, passphrase, envelope.salt, envelope.rounds);
    section = transform(*cipher, keyAndIv, envelope.privateSection, false);
    wipe(keyAndIv);
  } else {
    section = envelope.privateSection;
    section.detach();
  }

  struct Wiper {
    QByteArray& bytes;
    ~Wiper() { wipe(bytes); }
  } wiper{section};

  SshWireReader reader(section);
  const uint32_t check1 = reader.u32();
  const uint32_t check2 = reader.u32();
  if (!reader.ok()) invalid(QStringLiteral("truncated private section"));
  // Matching check words are the only sign that the passphrase was right.
  if (check1 != check2) {
    if (envelope.encrypted()) throw SshKeyImportException(QStringLiteral("wrong_passphrase"));
    invalid(QStringLiteral("check words differ"));
  }

  OpenSshKeyPair pair;
  pair.keyType = reader.string();
  if (!reader.ok()) invalid(QStringLiteral("truncated private section"));
  const qsizetype fieldsStart = reader.position();
  skipPrivateFields(reader, pair.keyType);
  const qsizetype fieldsEnd = reader.position();
  pair.comment = QString::fromUtf8(reader.stringView());
  if (!reader.ok()) invalid(QStringLiteral("truncated private section"));
  if (envelope.publicBlobs.size() == 1) {
    // The padding counts 1, 2, 3 …; its length is the writer's choice (libssh pads past
    // one cipher block), so only its bytes are checked.
    const qsizetype padding = reader.remaining();
    const QByteArrayView rest = reader.bytes(padding);
    bool padded = true;
    for (qsizetype i = 0; padded && i < padding; ++i) padded = uint8_t(rest[i]) == uint8_t(i + 1);
    if (!padded) invalid(QStringLiteral("bad padding"));
  }
  pair.privateFields = section.sliced(fieldsStart, fieldsEnd - fieldsStart);
  pair.publicBlob = envelope.publicBlobs.first();
  if (pair.keyType == "ssh-ed25519" && !ed25519FieldsConsistent(pair.privateFields)) {
    wipe(pair.privateFields);
    invalid(QStringLiteral("private key does not match its public key"));
  }

  SshWireReader publicReader(pair.publicBlob);
  if (publicReader.string() != pair.keyType || !publicReader.ok()) {
    wipe(pair.privateFields);
    invalid(QStringLiteral("public and private key types differ"));
  }
  return pair;
}

QString OpenSshKeyFile::encode(const OpenSshKeyPair& pair, const std::optional<QByteArray>& passphrase,
                               unsigned rounds) {
  const bool encrypt = passphrase && !passphrase->isEmpty();
  const Cipher& cipher = *findCipher(encrypt ? "aes256-ctr" : "none");

  uint32_t check = 0;
  randombytes_buf(&check, sizeof check);
  SshWireWriter section;
  section.u32(check).u32(check).string(pair.keyType).raw(pair.privateFields).string(pair.comment.toUtf8());
  for (uint8_t pad = 1; section.data().size() % cipher.blockSize != 0; ++pad) section.raw(QByteArrayView(&pad, 1));

  SshWireWriter kdfOptions;
  QByteArray privateSection;
  if (encrypt) {
    QByteArray salt(16, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    kdfOptions.string(salt).u32(rounds);
    QByteArray keyAndIv = deriveKeyAndIv(cipher, *passphrase, salt, rounds);
    privateSection = transform(cipher, keyAndIv, section.data(), true);
    wipe(keyAndIv);
  } else {
    privateSection = section.data();
    privateSection.detach();
  }
  wipe(section.data());

  SshWireWriter blob;
  blob.raw(kMagic)
      .string(cipher.name)
      .string(encrypt ? "bcrypt" : "none")
      .string(kdfOptions.data())
      .u32(1)
      .string(pair.publicBlob)
      .string(privateSection);
  wipe(privateSection);
  QString text = armour(blob.data());
  wipe(blob.data());
  return text;
}

}  // namespace quorindal
