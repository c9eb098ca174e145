#include "core/crypto/kdf.h"

#include "core/crypto/bytes.h"
#include "core/json_number.h"
#include "core/late_bound/late_bound_libraries.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <sodium.h>

#include <limits>
#include <stdexcept>

namespace quorindal {
namespace {

constexpr const char* kArgon2WorkerName = "quorindal-argon2id";

qint64 requiredInt(const Json& map, const char* key) {
  if (!map.contains(key)) {
    throw Json::type_error::create(302, std::string("kdf \"") + key + "\" is missing", nullptr);
  }
  const std::optional<qint64> value = jsonTruncatedInt(map.at(key));
  if (!value) throw Json::type_error::create(302, std::string("kdf \"") + key + "\" must be a number", nullptr);
  return *value;
}

// Everything one derivation needs, shared by the awaiting coroutine and its worker so that
// neither outlives the data the other still uses.
struct Argon2Job {
  KdfParams params;
  QByteArray password;
  QByteArray salt;
  QByteArray secret;
  QByteArray associatedData;
  int outputLength = 32;
  QByteArray output;
  int status = ARGON2_OK;
};

bool fitsUint32(qint64 value) { return value >= 0 && value <= std::numeric_limits<uint32_t>::max(); }

uint8_t* bytePointer(QByteArray& bytes) { return bytes.isEmpty() ? nullptr : reinterpret_cast<uint8_t*>(bytes.data()); }

void runArgon2(Argon2Job& job) {
  job.output = QByteArray(job.outputLength, '\0');
  argon2_context context{};
  context.out = reinterpret_cast<uint8_t*>(job.output.data());
  context.outlen = static_cast<uint32_t>(job.outputLength);
  context.pwd = bytePointer(job.password);
  context.pwdlen = static_cast<uint32_t>(job.password.size());
  context.salt = bytePointer(job.salt);
  context.saltlen = static_cast<uint32_t>(job.salt.size());
  context.secret = bytePointer(job.secret);
  context.secretlen = static_cast<uint32_t>(job.secret.size());
  context.ad = bytePointer(job.associatedData);
  context.adlen = static_cast<uint32_t>(job.associatedData.size());
  context.t_cost = static_cast<uint32_t>(job.params.t);
  context.m_cost = static_cast<uint32_t>(job.params.m);
  context.lanes = static_cast<uint32_t>(job.params.p);
  // The lanes are computed one after another: one worker per derivation, nothing more.
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.flags = ARGON2_DEFAULT_FLAGS;
  job.status = argon2_ctx(&context, Argon2_id);
  zeroBytes(job.password);
  zeroBytes(job.secret);
  if (job.status != ARGON2_OK) zeroBytes(job.output);
}

QFuture<void> startArgon2Worker(std::shared_ptr<Argon2Job> job) {
  // What follows an unlock (the key derivation after this one, the sessions) needs libcrypto and
  // libssh: they load on another core while Argon2id runs.
  loadLateBoundLibrariesMeanwhile();
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  QThread* worker = QThread::create([job, promise] {
    runArgon2(*job);
    promise->finish();
  });
  worker->setObjectName(QString::fromLatin1(kArgon2WorkerName));
  QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
  return future;
}

// Wipes a secret when the scope ends, also when a step throws.
class WipeOnExit {
 public:
  explicit WipeOnExit(QByteArray& bytes) : bytes_(bytes) {}
  ~WipeOnExit() { zeroBytes(bytes_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  QByteArray& bytes_;
};

}  // namespace

Json KdfParams::toJson() const {
  Json json = Json::object();
  json["algo"] = algo.toStdString();
  json["m"] = m;
  json["t"] = t;
  json["p"] = p;
  return json;
}

KdfParams KdfParams::fromJson(const Json& map) {
  if (!map.is_object()) throw Json::type_error::create(302, "kdf must be an object", nullptr);
  KdfParams params;
  const auto algo = map.find("algo");
  if (algo != map.end() && !algo->is_null()) {
    if (!algo->is_string()) throw Json::type_error::create(302, "kdf \"algo\" must be text", nullptr);
    params.algo = QString::fromStdString(algo->get<std::string>());
  }
  params.m = requiredInt(map, "m");
  params.t = requiredInt(map, "t");
  const auto p = map.find("p");
  if (p != map.end() && !p->is_null()) params.p = requiredInt(map, "p");
  return params;
}

bool KdfParams::meetsMasterMinimum() const {
  return algo == QLatin1String("argon2id") && m >= 19456 && t >= 2 && p >= 1;
}

QString KdfParams::toString() const {
  return QStringLiteral("KdfParams(%1, m=%2, t=%3, p=%4)").arg(algo).arg(m).arg(t).arg(p);
}

KdfException::KdfException(QString message) : message_(std::move(message)) {
  what_ = ("KdfException(" + message_ + ")").toStdString();
}

MasterKeys::MasterKeys(QByteArray authKey, QByteArray wrapKey)
    : authKey_(std::move(authKey)), wrapKey_(std::move(wrapKey)) {}

MasterKeys::~MasterKeys() { dispose(); }

MasterKeys::MasterKeys(MasterKeys&& other) noexcept
    : authKey_(std::exchange(other.authKey_, {})), wrapKey_(std::exchange(other.wrapKey_, {})) {}

MasterKeys& MasterKeys::operator=(MasterKeys&& other) noexcept {
  if (this != &other) {
    dispose();
    authKey_ = std::exchange(other.authKey_, {});
    wrapKey_ = std::exchange(other.wrapKey_, {});
  }
  return *this;
}

void MasterKeys::dispose() {
  zeroBytes(authKey_);
  zeroBytes(wrapKey_);
}

QDebug operator<<(QDebug debug, const MasterKeys& keys) {
  QDebugStateSaver saver(debug);
  debug.noquote() << keys.toString();
  return debug;
}

QDebug operator<<(QDebug debug, const KdfParams& params) {
  QDebugStateSaver saver(debug);
  debug.noquote() << params.toString();
  return debug;
}

QByteArray normalizePassword(const QString& text) {
  QString normalized = text.normalized(QString::NormalizationForm_KC);
  QByteArray bytes = normalized.toUtf8();
  if (!normalized.isEmpty() && normalized.data_ptr().isMutable() && !normalized.isSharedWith(text)) {
    sodium_memzero(normalized.data(), static_cast<size_t>(normalized.size()) * sizeof(QChar));
  }
  return bytes;
}

QCoro::Task<QByteArray> argon2id(KdfParams params, QByteArray password, QByteArray salt) {
  co_return co_await argon2id(std::move(params), std::move(password), std::move(salt), {}, {}, 32);
}

QCoro::Task<QByteArray> argon2id(KdfParams params, QByteArray password, QByteArray salt, QByteArray secret,
                                 QByteArray associatedData, int outputLength) {
  if (params.algo != QLatin1String("argon2id")) throw KdfException("unsupported kdf " + params.algo);
  if (!fitsUint32(params.m) || !fitsUint32(params.t) || !fitsUint32(params.p) || outputLength <= 0) {
    throw KdfException(QStringLiteral("argon2id parameters out of range"));
  }
  auto job = std::make_shared<Argon2Job>();
  job->params = params;
  job->password = deepCopy(password);
  job->salt = deepCopy(salt);
  job->secret = deepCopy(secret);
  job->associatedData = deepCopy(associatedData);
  job->outputLength = outputLength;
  co_await startArgon2Worker(job);
  if (job->status != ARGON2_OK) {
    throw KdfException(QStringLiteral("argon2id failed: ") + QString::fromLatin1(argon2_error_message(job->status)));
  }
  co_return std::exchange(job->output, {});
}

QByteArray hkdfSha256(const QByteArray& inputKey, const QString& info) {
  return hkdfSha256(inputKey, {}, info.toUtf8(), 32);
}

QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info, int length) {
  if (length <= 0) throw std::invalid_argument("hkdf length must be positive");
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
  if (!kdf) throw std::runtime_error("HKDF is not available");
  EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
  EVP_KDF_free(kdf);
  if (!context) throw std::runtime_error("HKDF is not available");

  char digest[] = "SHA256";
  // OpenSSL takes non-const pointers but only reads them; data() would copy the key instead.
  auto writable = [](const QByteArray& bytes) { return const_cast<char*>(bytes.constData()); };
  OSSL_PARAM params[5];
  int count = 0;
  params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  params[count++] =
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, writable(inputKey), static_cast<size_t>(inputKey.size()));
  // Without a salt OpenSSL uses HashLen zero bytes, which RFC 5869 defines as the empty salt.
  if (!salt.isEmpty()) {
    params[count++] =
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, writable(salt), static_cast<size_t>(salt.size()));
  }
  params[count++] =
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, writable(info), static_cast<size_t>(info.size()));
  params[count] = OSSL_PARAM_construct_end();

  QByteArray output(length, '\0');
  const int ok =
      EVP_KDF_derive(context, reinterpret_cast<unsigned char*>(output.data()), static_cast<size_t>(length), params);
  EVP_KDF_CTX_free(context);
  if (ok != 1) {
    zeroBytes(output);
    throw std::runtime_error("HKDF derivation failed");
  }
  return output;
}

QCoro::Task<MasterKeys> deriveMasterKeys(QByteArray salt, QString password, KdfParams params) {
  QByteArray pw = normalizePassword(password);
  WipeOnExit wipePw(pw);
  QByteArray master = co_await argon2id(std::move(params), pw, std::move(salt));
  WipeOnExit wipeMaster(master);
  QByteArray authKey = hkdfSha256(master, QString::fromLatin1(kHkdfAuthLabel));
  QByteArray wrapKey;
  try {
    wrapKey = hkdfSha256(master, QString::fromLatin1(kHkdfWrapLabel));
  } catch (...) {
    zeroBytes(authKey);
    throw;
  }
  co_return MasterKeys(std::move(authKey), std::move(wrapKey));
}

}  // namespace quorindal
