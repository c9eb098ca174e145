#include "vault/encrypted_vault_export.h"

#include "core/bounded_json.h"
#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "vault/host_item.h"
#include "vault/lenient_json.h"
#include "vault/vault_exception.h"
#include "vault/vault_export_file.h"
#include "vault/vault_id_migration.h"
#include "vault/vault_ids.h"
#include "vault/vault_item_codec.h"

#include <sodium.h>

#include <string>

namespace quorindal {

namespace {

VaultException notAnExport() {
  return VaultException(QStringLiteral("corrupted"), QStringLiteral("not a quorindal export"));
}

VaultException corrupted(const QString& message = {}) { return VaultException(QStringLiteral("corrupted"), message); }

void wipeString(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
}

// Wipes a secret buffer whichever way the scope is left.
struct WipeExportOnExit {
  QByteArray& bytes;
  ~WipeExportOnExit() { zeroBytes(bytes); }
};

QByteArray derivationPassword(const QString& passphrase) { return normalizePassword(passphrase); }

Json exportedItem(const VaultItem& item) {
  Json entry = Json::object();
  entry["id"] = item.id().toStdString();
  const Json encoded = VaultItemCodec::encode(item);
  for (const auto& [key, value] : encoded.items()) entry[key] = value;
  return entry;
}

VaultItemPtr importedItem(const Json& entry) {
  if (!entry.is_object()) throw corrupted(QStringLiteral("export entry is not an object"));
  QString id;
  const Json& rawId = lenient::entry(entry, "id");
  if (rawId.is_null()) {
    id = VaultIds::random();
  } else if (rawId.is_string()) {
    id = QString::fromStdString(rawId.get<std::string>());
  } else {
    throw corrupted(QStringLiteral("export entry id is not text"));
  }
  VaultItemPtr item;
  try {
    item = VaultItemCodec::decode(id, entry);
  } catch (const VaultException&) {
    throw;
  } catch (const std::exception&) {
    throw corrupted(QStringLiteral("export entry does not decode"));
  }
  // The last connection time is this device's own; a file never brings one in.
  if (item->type() == VaultItemType::host) {
    const auto& host = static_cast<const HostItem&>(*item);
    if (host.lastConnectedAt()) {
      HostItem::Fields fields = host.fields();
      fields.lastConnectedAt.reset();
      item = std::make_shared<const HostItem>(host.id(), host.updatedAt(), std::move(fields));
    }
  }
  return item;
}

}  // namespace

QCoro::Task<QByteArray> EncryptedVaultExport::write(QList<VaultItemPtr> items, QString passphrase) {
  const KdfParams params = KdfParams::forExportFile();
  const QByteArray salt = randomBytes(kSaltLength);
  QByteArray password = derivationPassword(passphrase);
  QByteArray key;
  WipeExportOnExit wipeKey{key};
  {
    WipeExportOnExit wipePassword{password};
    key = co_await argon2id(params, password, salt);
  }

  Json list = Json::array();
  for (const VaultItemPtr& item : items) list.push_back(exportedItem(*item));
  Json payload = Json::object();
  payload["items"] = std::move(list);
  std::string plain = payload.dump();
  QString sealed;
  try {
    sealed = seal(key, QByteArray::fromRawData(plain.data(), qsizetype(plain.size())), SealAad::exportPayload());
  } catch (...) {
    wipeString(plain);
    throw;
  }
  wipeString(plain);

  Json kdf = params.toJson();
  kdf["salt"] = salt.toBase64().toStdString();
  Json file = Json::object();
  file["format"] = VaultExportFile::kFormat.toStdString();
  file["version"] = VaultExportFile::kVersion;
  file["kdf"] = std::move(kdf);
  file["payload"] = sealed.toStdString();
  const std::string text = file.dump();
  co_return QByteArray(text.data(), qsizetype(text.size()));
}

EncryptedVaultExport::Derivation EncryptedVaultExport::readDerivation(const Json& kdf) {
  if (!kdf.is_object()) throw corrupted(QStringLiteral("export kdf is not an object"));
  KdfParams params;
  try {
    params = KdfParams::fromJson(kdf);
  } catch (const Json::exception&) {
    throw corrupted(QStringLiteral("export kdf parameters unreadable"));
  }
  if (params.algo != QLatin1String("argon2id")) throw KdfException("unsupported kdf " + params.algo);
  // Argon2 itself needs at least one pass, one lane and 8 KiB per lane.
  const bool inRange = params.t >= 1 && params.t <= kMaxPasses && params.p >= 1 && params.p <= kMaxLanes &&
                       params.m >= 8 * params.p && params.m <= kMaxMemoryKib;
  if (!inRange) throw corrupted(QStringLiteral("export kdf parameters out of range"));

  const Json& saltText = lenient::entry(kdf, "salt");
  if (!saltText.is_string()) throw corrupted(QStringLiteral("export salt missing"));
  const std::string& raw = saltText.get_ref<const std::string&>();
  const auto decoded =
      QByteArray::fromBase64Encoding(QByteArray::fromStdString(raw), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSaltLength) throw corrupted(QStringLiteral("export salt is not 16 bytes"));
  return {params, decoded.decoded};
}

QCoro::Task<QList<VaultItemPtr>> EncryptedVaultExport::read(QByteArray bytes, QString passphrase) {
  if (bytes.size() > VaultExportFile::kMaxBytes) throw corrupted(QStringLiteral("export file too large"));
  Json file;
  try {
    file = parseBoundedJson(bytes);
  } catch (const Json::exception&) {
    throw notAnExport();
  }
  if (!file.is_object()) throw notAnExport();
  const Json& format = lenient::entry(file, "format");
  if (!format.is_string() ||
      !VaultExportFile::acceptedFormats().contains(QString::fromStdString(format.get<std::string>()))) {
    throw notAnExport();
  }
  const Json& version = lenient::entry(file, "version");
  if (!version.is_number() || version != Json(VaultExportFile::kVersion)) {
    throw VaultException(QStringLiteral("unsupported_version"));
  }
  const Derivation derivation = readDerivation(lenient::entry(file, "kdf"));
  const Json& payloadBlob = lenient::entry(file, "payload");
  if (!payloadBlob.is_string()) throw corrupted(QStringLiteral("export payload is not text"));
  const QString blob = QString::fromStdString(payloadBlob.get<std::string>());

  QByteArray password = derivationPassword(passphrase);
  QByteArray key;
  WipeExportOnExit wipeKey{key};
  {
    WipeExportOnExit wipePassword{password};
    key = co_await argon2id(derivation.params, password, derivation.salt);
  }

  QByteArray plain;
  WipeExportOnExit wipePlain{plain};
  try {
    plain = open(key, blob, SealAad::exportPayload());
  } catch (const SealException& error) {
    if (error.code() == QLatin1String("wrong_key")) throw VaultException(QStringLiteral("export_wrong_passphrase"));
    throw VaultException(error.code());
  }
  zeroBytes(key);

  Json payload;
  try {
    payload = parseBoundedJson(plain);
  } catch (const Json::exception&) {
    throw corrupted(QStringLiteral("export payload is not JSON"));
  }
  const Json& entries = lenient::entry(payload, "items");
  if (!entries.is_array()) throw corrupted(QStringLiteral("export payload has no items"));

  QList<VaultItemPtr> items;
  items.reserve(qsizetype(entries.size()));
  for (const Json& entry : entries) items.append(importedItem(entry));
  try {
    co_return VaultIdMigration::remap(items).items;
  } catch (const VaultException&) {
    throw;
  } catch (const std::exception&) {
    throw corrupted(QStringLiteral("export records cannot be re-identified"));
  }
}

}  // namespace quorindal
