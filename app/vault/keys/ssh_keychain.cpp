#include "vault/keys/ssh_keychain.h"

#include "vault/keys/openssh_key_file.h"
#include "vault/keys/ssh_wire.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QThread>

#include <libssh/libssh.h>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sodium.h>

#include <coroutine>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorindal {

namespace {

[[noreturn]] void importError(const char* code, std::optional<QString> detail = std::nullopt) {
  throw SshKeyImportException(QString::fromLatin1(code), std::move(detail));
}

// A public line is one authorized_keys entry: a line break in a comment taken from a key
// file would add a second entry of the file's choosing where the line is installed.
QString oneLineComment(const QString& comment) {
  QString cleaned;
  cleaned.reserve(comment.size());
  for (QChar c : comment) cleaned += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
  return cleaned.trimmed();
}

// ---- generation ----

OpenSshKeyPair ed25519Pair(const QString& comment) {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];  // the 32-byte seed, then the public key
  crypto_sign_keypair(publicKey, secretKey);
  const QByteArrayView pub(publicKey, sizeof publicKey);

  OpenSshKeyPair pair;
  pair.keyType = "ssh-ed25519";
  pair.comment = comment;
  SshWireWriter blob;
  blob.string(pair.keyType).string(pub);
  pair.publicBlob = blob.data();
  SshWireWriter fields;
  fields.string(pub).string(QByteArrayView(secretKey, sizeof secretKey));
  pair.privateFields = fields.data();
  wipe(fields.data());
  sodium_memzero(secretKey, sizeof secretKey);
  return pair;
}

QByteArray bignumParam(const EVP_PKEY* key, const char* name) {
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &value) != 1) throw std::runtime_error("rsa key parameter missing");
  QByteArray bytes(BN_num_bytes(value), '\0');
  BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
  BN_clear_free(value);
  return bytes;
}

// EVP_RSA_gen's steps, spelled out: libcrypto is bound on first use, and a variadic function
// cannot be forwarded.
EVP_PKEY* generatedRsaKey() {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), SshKeychain::kRsaBits) != 1 ||
      EVP_PKEY_generate(context.get(), &key) != 1) {
    return nullptr;
  }
  return key;
}

// Runs on the worker thread: only the finished PEM text leaves it.
QString rsaPrivateKeyText(const QString& comment) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(generatedRsaKey(), EVP_PKEY_free);
  if (!key) throw std::runtime_error("rsa key generation failed");
  QByteArray n = bignumParam(key.get(), OSSL_PKEY_PARAM_RSA_N);
  QByteArray e = bignumParam(key.get(), OSSL_PKEY_PARAM_RSA_E);
  QByteArray d = bignumParam(key.get(), OSSL_PKEY_PARAM_RSA_D);
  QByteArray p = bignumParam(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1);
  QByteArray q = bignumParam(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2);
  QByteArray iqmp = bignumParam(key.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1);  // q⁻¹ mod p, as OpenSSH stores it

  OpenSshKeyPair pair;
  pair.keyType = "ssh-rsa";
  pair.comment = comment;
  SshWireWriter blob;
  blob.string(pair.keyType).mpint(e).mpint(n);
  pair.publicBlob = blob.data();
  SshWireWriter fields;
  fields.mpint(n).mpint(e).mpint(d).mpint(iqmp).mpint(p).mpint(q);
  pair.privateFields = fields.data();
  wipe(fields.data());
  for (QByteArray* secret : {&d, &p, &q, &iqmp}) wipe(*secret);

  QString text = OpenSshKeyFile::encode(pair);
  wipe(pair.privateFields);
  return text;
}

// One RSA generation on its own thread. The worker posts its result to `receiver`, which
// lives on the caller's thread; only then is the (finishing) thread joined and freed.
// QThread::finished is not used: a deleteLater queued from it can run before a second
// slot of the same signal is even posted, and that slot is then lost.
struct RsaJob {
  QObject receiver;
  std::unique_ptr<QThread> thread;
  QString text;
  std::exception_ptr error;
  bool done = false;
  std::coroutine_handle<> waiter;
};

// Holds a plain pointer: g++ 12 may destroy a co_await operand's temporaries twice, which
// would release a shared owner twice.
struct RsaJobAwaiter {
  RsaJob* job;
  bool await_ready() const noexcept { return job->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { job->waiter = handle; }
  void await_resume() const noexcept {}
};

void finishRsaJob(const std::shared_ptr<RsaJob>& job) {
  job->thread->wait();
  job->thread.reset();
  job->done = true;
  if (auto waiter = std::exchange(job->waiter, nullptr)) waiter.resume();
}

QCoro::Task<QString> generateRsaOnWorker(QString comment) {
  auto job = std::make_shared<RsaJob>();
  job->thread.reset(QThread::create([job, comment] {
    try {
      job->text = rsaPrivateKeyText(comment);
    } catch (...) {
      job->error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        &job->receiver, [job] { finishRsaJob(job); }, Qt::QueuedConnection);
  }));
  job->thread->setObjectName(QString::fromLatin1(SshKeychain::kRsaWorkerName));
  job->thread->start();
  co_await RsaJobAwaiter{job.get()};
  if (job->error) std::rethrow_exception(job->error);
  co_return std::move(job->text);
}

// ---- decoding through libssh ----

int refusePassphrasePrompt(const char*, char*, size_t, int, int, void*) { return -1; }

using SshKeyPtr = SshKeychain::KeyHandle;

// libssh never prompts here: a passphrase is given exactly for encrypted text.
SshKeyPtr decodeWithLibssh(const QByteArray& text, const QByteArray* passphrase) {
  ssh_key key = nullptr;
  const int rc = ssh_pki_import_privkey_base64(text.constData(), passphrase ? passphrase->constData() : nullptr,
                                               refusePassphrasePrompt, nullptr, &key);
  ERR_clear_error();
  if (rc != SSH_OK || !key) {
    if (key) ssh_key_free(key);
    return nullptr;
  }
  return SshKeyPtr(key);
}

QByteArray publicBlobOf(ssh_key key) {
  char* base64 = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK || !base64) importError("invalid_key");
  QByteArray bytes = QByteArray::fromBase64(QByteArray(base64));
  ssh_string_free_char(base64);
  return bytes;
}

SshKeyAlgorithm algorithmOf(const QString& keyType) {
  if (keyType == "ssh-ed25519") return SshKeyAlgorithm::ed25519;
  if (keyType == "ssh-rsa") return SshKeyAlgorithm::rsa;
  if (keyType.startsWith("ecdsa-")) return SshKeyAlgorithm::ecdsa;
  importError("unsupported_format", keyType);
}

struct DecodedKey {
  SshKeyPtr key;
  QString ownComment;
};

DecodedKey decodeOpenSsh(const OpenSshKeyFile::Envelope& envelope, const QByteArray& passphrase) {
  OpenSshKeyPair pair = OpenSshKeyFile::openFirst(envelope, passphrase);
  // libssh gets the opened pair as a plain key; the passphrase never reaches it.
  QString plain = OpenSshKeyFile::encode(pair);
  wipe(pair.privateFields);
  QByteArray plainBytes = plain.toLatin1();
  wipe(plain);
  DecodedKey decoded{decodeWithLibssh(plainBytes, nullptr), pair.comment};
  wipe(plainBytes);
  if (!decoded.key) importError("invalid_key", QStringLiteral("unreadable key fields"));
  if (publicBlobOf(decoded.key.get()) != pair.publicBlob) {
    importError("invalid_key", QStringLiteral("public key does not match the private key"));
  }
  return decoded;
}

// ---- PEM (PKCS#1, SEC1, PKCS#8) ----

struct PemKind {
  QString label;  // "RSA", "EC", "" (PKCS#8) or "ENCRYPTED" (encrypted PKCS#8)
  bool encrypted = false;
};

std::optional<PemKind> pemKind(const QString& text) {
  static const QRegularExpression armour(QStringLiteral("-----BEGIN ((?:[A-Z0-9]+ )*)PRIVATE KEY-----"));
  const auto match = armour.match(text);
  if (!match.hasMatch()) return std::nullopt;
  PemKind kind;
  kind.label = match.captured(1).trimmed();
  if (kind.label == "DSA") importError("unsupported_format", QStringLiteral("ssh-dss"));
  if (kind.label != "RSA" && kind.label != "EC" && !kind.label.isEmpty() && kind.label != "ENCRYPTED") {
    importError("unsupported_format", kind.label + QStringLiteral(" PRIVATE KEY"));
  }
  kind.encrypted = kind.label == "ENCRYPTED" || text.contains(QStringLiteral("Proc-Type: 4,ENCRYPTED"));
  return kind;
}

// The most PBKDF2 (or PKCS#12) iterations an encrypted PKCS#8 key may ask for: at most a few
// seconds of work, as OpenSshKeyFile::kMaxImportRounds bcrypt rounds are.
constexpr long kMaxPemIterations = 10'000'000;

template <typename T, void (*Free)(T*)>
using OpenSslPtr = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// The iterations the key derivation of an encrypted PKCS#8 body asks for: -1 when more than a
// long holds, 0 when it names no iterated derivation (scrypt is bounded by OpenSSL's memory
// limit).
long pkcs8Iterations(const X509_SIG* sealed) {
  const X509_ALGOR* algorithm = nullptr;
  X509_SIG_get0(sealed, &algorithm, nullptr);
  if (!algorithm) return 0;
  if (OBJ_obj2nid(algorithm->algorithm) == NID_pbes2) {
    const OpenSslPtr<PBE2PARAM, PBE2PARAM_free> pbes2(
        static_cast<PBE2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), algorithm->parameter)));
    if (!pbes2 || !pbes2->keyfunc || OBJ_obj2nid(pbes2->keyfunc->algorithm) != NID_id_pbkdf2) return 0;
    const OpenSslPtr<PBKDF2PARAM, PBKDF2PARAM_free> pbkdf2(
        static_cast<PBKDF2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), pbes2->keyfunc->parameter)));
    return pbkdf2 && pbkdf2->iter ? ASN1_INTEGER_get(pbkdf2->iter) : 0;
  }
  const OpenSslPtr<PBEPARAM, PBEPARAM_free> pbes1(
      static_cast<PBEPARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBEPARAM), algorithm->parameter)));
  return pbes1 && pbes1->iter ? ASN1_INTEGER_get(pbes1->iter) : 0;
}

// Checks the armour, headers and Base64 of the private-key block, so that a failure to
// decode afterwards can only mean a wrong passphrase for an encrypted key. Refuses a key whose
// derivation asks for more than kMaxPemIterations before any of that work is done.
void checkPemStructure(const QByteArray& text, const PemKind& kind) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.constData(), int(text.size())), BIO_free);
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) {
      ERR_clear_error();
      importError("invalid_key", QStringLiteral("bad PEM encoding"));
    }
    const QByteArray blockName(name);
    bool cipherKnown = true;
    bool bodyReadable = length > 0;
    bool tooMuchWork = false;
    if (blockName.endsWith("PRIVATE KEY")) {
      if (kind.encrypted && kind.label != "ENCRYPTED") {
        EVP_CIPHER_INFO cipher;
        cipherKnown = PEM_get_EVP_CIPHER_INFO(header, &cipher) == 1;
      } else if (kind.label == "ENCRYPTED") {
        const unsigned char* cursor = data;
        X509_SIG* sealed = d2i_X509_SIG(nullptr, &cursor, length);
        bodyReadable = sealed && cursor == data + length;
        if (bodyReadable) {
          const long iterations = pkcs8Iterations(sealed);
          tooMuchWork = iterations < 0 || iterations > kMaxPemIterations;
        }
        X509_SIG_free(sealed);
      }
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_clear_free(data, size_t(length));
    ERR_clear_error();
    if (!blockName.endsWith("PRIVATE KEY")) continue;
    if (!cipherKnown) importError("unsupported_format", QStringLiteral("PEM encryption"));
    if (!bodyReadable) importError("invalid_key", QStringLiteral("bad PEM body"));
    if (tooMuchWork) importError("unsupported_format", QStringLiteral("too many key derivation rounds"));
    return;
  }
}

int givePemPassphrase(char* buffer, int size, int, void* passphrase) {
  const auto* secret = static_cast<const QByteArray*>(passphrase);
  if (!secret || secret->size() > size) return -1;
  std::memcpy(buffer, secret->constData(), size_t(secret->size()));
  return int(secret->size());
}

// libssh 0.10 does not read Ed25519 keys in PKCS#8 (what `openssl genpkey` writes) into a key
// it can use; OpenSSL does, and libssh then gets the same key in the OpenSSH format. Null when the text holds no
// such key (or the passphrase does not open it).
SshKeyPtr ed25519FromPkcs8(const QByteArray& text, const QByteArray* passphrase) {
  const OpenSslPtr<BIO, BIO_free_all> bio(BIO_new_mem_buf(text.constData(), int(text.size())));
  const OpenSslPtr<EVP_PKEY, EVP_PKEY_free> key(
      PEM_read_bio_PrivateKey(bio.get(), nullptr, &givePemPassphrase, const_cast<QByteArray*>(passphrase)));
  ERR_clear_error();
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  unsigned char seed[32];
  unsigned char publicKey[32];
  size_t seedLength = sizeof seed;
  size_t publicLength = sizeof publicKey;
  const bool read = EVP_PKEY_get_raw_private_key(key.get(), seed, &seedLength) == 1 && seedLength == sizeof seed &&
                    EVP_PKEY_get_raw_public_key(key.get(), publicKey, &publicLength) == 1 &&
                    publicLength == sizeof publicKey;
  if (!read) {
    sodium_memzero(seed, sizeof seed);
    return nullptr;
  }
  const QByteArrayView pub(publicKey, sizeof publicKey);
  OpenSshKeyPair pair;
  pair.keyType = "ssh-ed25519";
  SshWireWriter blob;
  blob.string(pair.keyType).string(pub);
  pair.publicBlob = blob.data();
  QByteArray secretKey = QByteArray(reinterpret_cast<const char*>(seed), sizeof seed) + pub.toByteArray();
  sodium_memzero(seed, sizeof seed);
  SshWireWriter fields;
  fields.string(pub).string(secretKey);
  wipe(secretKey);
  pair.privateFields = fields.data();
  wipe(fields.data());
  QString plain = OpenSshKeyFile::encode(pair);
  wipe(pair.privateFields);
  QByteArray plainBytes = plain.toLatin1();
  wipe(plain);
  SshKeyPtr opened = decodeWithLibssh(plainBytes, nullptr);
  wipe(plainBytes);
  return opened;
}

DecodedKey decodePem(const QString& text, const PemKind& kind, const QByteArray& passphrase) {
  const QByteArray bytes = text.toLatin1();
  checkPemStructure(bytes, kind);
  DecodedKey decoded{decodeWithLibssh(bytes, kind.encrypted ? &passphrase : nullptr), {}};
  const bool pkcs8 = kind.label.isEmpty() || kind.label == "ENCRYPTED";
  // libssh reads some builds' Ed25519 PKCS#8 keys but then can neither export nor use them.
  const bool ed25519 = decoded.key && ssh_key_type(decoded.key.get()) == SSH_KEYTYPE_ED25519;
  if (pkcs8 && (!decoded.key || ed25519)) decoded.key = ed25519FromPkcs8(bytes, kind.encrypted ? &passphrase : nullptr);
  if (!decoded.key) {
    if (kind.encrypted) importError("wrong_passphrase");
    importError("invalid_key", QStringLiteral("unreadable key"));
  }
  return decoded;
}

// The key of a private-key text with its own comment; `encrypted` tells whether the text
// needed the passphrase.
DecodedKey decodePrivateText(const QString& text, const std::optional<QString>& passphrase, bool& encrypted) {
  std::optional<OpenSshKeyFile::Envelope> envelope;
  std::optional<PemKind> pem;
  if (OpenSshKeyFile::hasArmour(text)) {
    envelope = OpenSshKeyFile::parse(text);
  } else if (text.startsWith(QStringLiteral("PuTTY-User-Key-File-"))) {
    importError("unsupported_format", QStringLiteral("PuTTY private key"));
  } else {
    pem = pemKind(text);
    if (!pem) importError("invalid_key", QStringLiteral("not a private key"));
  }
  encrypted = envelope ? envelope->encrypted() : pem->encrypted;
  if (encrypted && (!passphrase || passphrase->isEmpty())) importError("passphrase_required");

  QByteArray secret = encrypted ? passphrase->toUtf8() : QByteArray();
  DecodedKey decoded;
  try {
    decoded = envelope ? decodeOpenSsh(*envelope, secret) : decodePem(text, *pem, secret);
  } catch (...) {
    wipe(secret);
    throw;
  }
  wipe(secret);
  return decoded;
}

}  // namespace

// ---- SshKeychain ----

QCoro::Task<SshKeyMaterial> SshKeychain::generate(SshKeyAlgorithm algorithm, QString comment) {
  comment = oneLineComment(comment);
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  QString privateKey;
  QByteArray wireKey;
  switch (algorithm) {
    case SshKeyAlgorithm::ed25519: {
      OpenSshKeyPair pair = ed25519Pair(comment);
      privateKey = OpenSshKeyFile::encode(pair);
      wipe(pair.privateFields);
      wireKey = pair.publicBlob;
      break;
    }
    case SshKeyAlgorithm::rsa: {
      privateKey = co_await generateRsaOnWorker(comment);
      SshKeyPtr key = decodeWithLibssh(privateKey.toLatin1(), nullptr);
      if (!key) throw std::runtime_error("generated rsa key cannot be read back");
      wireKey = publicBlobOf(key.get());
      break;
    }
    case SshKeyAlgorithm::ecdsa:
      throw std::logic_error("ecdsa generation is not offered in v1");
  }
  const QString type = algorithm == SshKeyAlgorithm::rsa ? QStringLiteral("ssh-rsa") : QStringLiteral("ssh-ed25519");
  co_return SshKeyMaterial(algorithm, privateKey, publicLine(type, wireKey, comment), fingerprintOfWireKey(wireKey),
                           comment);
}

void SshKeychain::KeyFree::operator()(ssh_key_struct* key) const { ssh_key_free(key); }

SshKeychain::KeyHandle SshKeychain::openPrivateKey(const QString& pemText, const std::optional<QString>& passphrase) {
  bool encrypted = false;
  return decodePrivateText(pemText.trimmed() + QLatin1Char('\n'), passphrase, encrypted).key;
}

SshKeyMaterial SshKeychain::importKey(const QString& comment, const QString& pemText,
                                      const std::optional<QString>& passphrase) {
  const QString text = pemText.trimmed() + QLatin1Char('\n');
  bool encrypted = false;
  DecodedKey decoded = decodePrivateText(text, passphrase, encrypted);

  const QString keyType = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(decoded.key.get())));
  const SshKeyAlgorithm algorithm = algorithmOf(keyType);
  const QByteArray wireKey = publicBlobOf(decoded.key.get());
  const QString finalComment = oneLineComment(decoded.ownComment.isEmpty() ? comment : decoded.ownComment);
  return SshKeyMaterial(algorithm, text, publicLine(keyType, wireKey, finalComment), fingerprintOfWireKey(wireKey),
                        finalComment, encrypted ? passphrase : std::nullopt);
}

QString SshKeychain::publicLine(const QString& keyType, const QByteArray& wireKey, const QString& comment) {
  QString line = keyType + QLatin1Char(' ') + QString::fromLatin1(wireKey.toBase64());
  if (!comment.isEmpty()) line += QLatin1Char(' ') + comment;
  return line;
}

QString SshKeychain::fingerprintOfWireKey(const QByteArray& wireKey) {
  QByteArray digest = QCryptographicHash::hash(wireKey, QCryptographicHash::Sha256).toBase64();
  digest.replace("=", "");
  return QStringLiteral("SHA256:") + QString::fromLatin1(digest);
}

QString SshKeychain::fingerprintOfPublicLine(const QString& line) {
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  const QStringList fields = line.trimmed().split(spaces, Qt::SkipEmptyParts);
  if (fields.size() < 2) importError("invalid_key", QStringLiteral("public key line"));
  const auto wireKey = QByteArray::fromBase64Encoding(fields[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!wireKey || wireKey.decoded.isEmpty()) importError("invalid_key", QStringLiteral("public key line"));
  return fingerprintOfWireKey(wireKey.decoded);
}

}  // namespace quorindal
