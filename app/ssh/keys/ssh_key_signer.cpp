#include "ssh/keys/ssh_key_signer.h"

#include "vault/keys/openssh_key_file.h"
#include "vault/keys/ssh_key_import_exception.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/keys/ssh_wire.h"

#include <libssh/libssh.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <cstring>
#include <stdexcept>

namespace quorindal {
namespace {

[[noreturn]] void fail(const char* what) {
  ERR_clear_error();
  throw std::runtime_error(what);
}

using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

Bignum bignumOf(QByteArrayView magnitude) {
  return Bignum(BN_bin2bn(reinterpret_cast<const unsigned char*>(magnitude.data()), int(magnitude.size()), nullptr),
                BN_clear_free);
}

// A key pair from OpenSSL parameters ("RSA" or "EC").
EVP_PKEY* keyFromParams(const char* algorithm, OSSL_PARAM_BLD* builder) {
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(builder), OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new_from_name(nullptr, algorithm, nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    ERR_clear_error();
    return nullptr;
  }
  return key;
}

// RSA fields of the OpenSSH format: n, e, d, iqmp, p, q. OpenSSL also wants d mod (p-1)
// and d mod (q-1).
EVP_PKEY* rsaFromFields(SshWireReader& fields) {
  Bignum n = bignumOf(fields.stringView());
  Bignum e = bignumOf(fields.stringView());
  Bignum d = bignumOf(fields.stringView());
  Bignum iqmp = bignumOf(fields.stringView());
  Bignum p = bignumOf(fields.stringView());
  Bignum q = bignumOf(fields.stringView());
  if (!fields.ok() || !n || !e || !d || !iqmp || !p || !q) return nullptr;
  Bignum dmp1(BN_secure_new(), BN_clear_free);
  Bignum dmq1(BN_secure_new(), BN_clear_free);
  Bignum p1(BN_dup(p.get()), BN_clear_free);
  Bignum q1(BN_dup(q.get()), BN_clear_free);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> bnContext(BN_CTX_secure_new(), BN_CTX_free);
  if (!dmp1 || !dmq1 || !p1 || !q1 || !bnContext || BN_sub_word(p1.get(), 1) != 1 || BN_sub_word(q1.get(), 1) != 1 ||
      BN_mod(dmp1.get(), d.get(), p1.get(), bnContext.get()) != 1 ||
      BN_mod(dmq1.get(), d.get(), q1.get(), bnContext.get()) != 1) {
    return nullptr;
  }
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dmp1.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dmq1.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, iqmp.get()) != 1) {
    return nullptr;
  }
  return keyFromParams("RSA", builder.get());
}

// ECDSA fields: the curve's SSH name, the public point, the private scalar.
EVP_PKEY* ecdsaFromFields(SshWireReader& fields) {
  const QByteArray curve = fields.string();
  const QByteArray point = fields.string();
  Bignum scalar = bignumOf(fields.stringView());
  if (!fields.ok() || !scalar) return nullptr;
  const char* group = curve == "nistp256"   ? "prime256v1"
                      : curve == "nistp384" ? "secp384r1"
                      : curve == "nistp521" ? "secp521r1"
                                            : nullptr;
  if (!group) return nullptr;
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(),
                                       size_t(point.size())) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) != 1) {
    return nullptr;
  }
  return keyFromParams("EC", builder.get());
}

EVP_PKEY* keyFromOpenSshFields(const QByteArray& keyType, const QByteArray& privateFields) {
  SshWireReader fields(privateFields);
  if (keyType == "ssh-ed25519") {
    fields.stringView();                                // public key
    const QByteArrayView secret = fields.stringView();  // seed, then the public key
    if (!fields.ok() || secret.size() != 64) return nullptr;
    return EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(secret.data()), 32);
  }
  if (keyType == "ssh-rsa") return rsaFromFields(fields);
  if (keyType.startsWith("ecdsa-sha2-")) return ecdsaFromFields(fields);
  return nullptr;
}

int givePassphrase(char* buffer, int size, int, void* passphrase) {
  const auto* secret = static_cast<const QByteArray*>(passphrase);
  if (!secret || secret->size() > size) return -1;
  std::memcpy(buffer, secret->constData(), size_t(secret->size()));
  return int(secret->size());
}

QByteArray digestSign(EVP_PKEY* key, const EVP_MD* digest, QByteArrayView data) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (!context || EVP_DigestSignInit(context.get(), nullptr, digest, nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, bytes, size_t(data.size())) != 1) {
    fail("signing failed");
  }
  QByteArray signature(qsizetype(length), '\0');
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                     size_t(data.size())) != 1) {
    fail("signing failed");
  }
  signature.truncate(qsizetype(length));
  return signature;
}

// An ECDSA signature is the DER sequence (r, s); SSH wants mpint r followed by mpint s.
QByteArray ecdsaWireSignature(const QByteArray& der) {
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> parsed(d2i_ECDSA_SIG(nullptr, &cursor, long(der.size())),
                                                               ECDSA_SIG_free);
  if (!parsed) fail("malformed ECDSA signature");
  const auto magnitude = [](const BIGNUM* value) {
    QByteArray bytes(BN_num_bytes(value), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
  };
  SshWireWriter out;
  out.mpint(magnitude(ECDSA_SIG_get0_r(parsed.get()))).mpint(magnitude(ECDSA_SIG_get0_s(parsed.get())));
  return out.data();
}

}  // namespace

std::shared_ptr<const SshKeySigner> SshKeySigner::open(const QString& pemText,
                                                       const std::optional<QString>& passphrase) {
  const QString text = pemText.trimmed() + QLatin1Char('\n');
  QByteArray secret = passphrase ? passphrase->toUtf8() : QByteArray();
  struct Wipe {
    QByteArray& bytes;
    ~Wipe() { wipe(bytes); }
  } wipeSecret{secret};

  EVP_PKEY* key = nullptr;
  QByteArray publicBlob;
  if (OpenSshKeyFile::hasArmour(text)) {
    const OpenSshKeyFile::Envelope envelope = OpenSshKeyFile::parse(text);
    if (envelope.encrypted() && secret.isEmpty()) throw SshKeyImportException(QStringLiteral("passphrase_required"));
    OpenSshKeyPair pair = OpenSshKeyFile::openFirst(envelope, envelope.encrypted() ? secret : QByteArray());
    key = keyFromOpenSshFields(pair.keyType, pair.privateFields);
    wipe(pair.privateFields);
    publicBlob = pair.publicBlob;
  } else {
    // PEM: the keychain checks the text and gives the public key; OpenSSL reads the private one.
    const SshKeychain::KeyHandle checked = SshKeychain::openPrivateKey(text, passphrase);
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(checked.get(), &base64) != SSH_OK || !base64) fail("no public key");
    publicBlob = QByteArray::fromBase64(QByteArray(base64));
    ssh_string_free_char(base64);
    QByteArray bytes = text.toLatin1();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())), BIO_free);
    key = PEM_read_bio_PrivateKey(bio.get(), nullptr, &givePassphrase, &secret);
    wipe(bytes);
  }
  if (!key) fail("the private key cannot be used for signing");
  return std::shared_ptr<const SshKeySigner>(
      new SshKeySigner(std::shared_ptr<evp_pkey_st>(key, EVP_PKEY_free), std::move(publicBlob)));
}

SshKeySigner::SshKeySigner(std::shared_ptr<evp_pkey_st> key, QByteArray publicBlob)
    : key_(std::move(key)), publicBlob_(std::move(publicBlob)) {
  SshWireReader blob(publicBlob_);
  keyType_ = blob.string();
  if (!blob.ok()) fail("malformed public key");
}

QByteArray SshKeySigner::sign(QByteArrayView data, uint32_t flags) const {
  SshWireWriter out;
  if (keyType_ == "ssh-ed25519") {
    out.string(keyType_).string(digestSign(key_.get(), nullptr, data));
  } else if (keyType_ == "ssh-rsa") {
    const bool sha512 = flags & kRsaSha512Flag;
    const bool sha256 = !sha512 && (flags & kRsaSha256Flag);
    const QByteArray algorithm = sha512 ? "rsa-sha2-512" : sha256 ? "rsa-sha2-256" : "ssh-rsa";
    const EVP_MD* digest = sha512 ? EVP_sha512() : sha256 ? EVP_sha256() : EVP_sha1();
    out.string(algorithm).string(digestSign(key_.get(), digest, data));
  } else if (keyType_.startsWith("ecdsa-sha2-nistp")) {
    const EVP_MD* digest = keyType_.endsWith("nistp521")   ? EVP_sha512()
                           : keyType_.endsWith("nistp384") ? EVP_sha384()
                                                           : EVP_sha256();
    out.string(keyType_).string(ecdsaWireSignature(digestSign(key_.get(), digest, data)));
  } else {
    fail("unsupported key type");
  }
  return out.data();
}

}  // namespace quorindal
