#include "vault/vault_sealing.h"

#include "core/bounded_json.h"
#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "core/owner_only.h"
#include "vault/vault_exception.h"
#include "vault/vault_item_codec.h"

#include <new>

namespace quorindal {

QByteArray openWrappedVaultKey(const QByteArray& key, const QString& blob, const QString& context) {
  QByteArray opened;
  try {
    opened = open(key, blob, context);
  } catch (const SealException& error) {
    if (error.code() == QLatin1String("wrong_key")) throw VaultException("wrong_password");
    throw VaultException(error.code());
  }
  if (opened.size() != kSealKeyLength) {
    zeroBytes(opened);
    throw VaultException("corrupted", "vault key length");
  }
  return opened;
}

namespace {

// The record in the opened text: read straight from it when it is the plain JSON this program
// writes, else from its full tree, to the same record. A text that is not a JSON object throws.
VaultItemPtr decodeOpened(const QString& id, const QByteArray& plain) {
  const char* begin = plain.constData();
  const char* end = begin + plain.size();
  if (VaultItemPtr item = VaultItemCodec::decodePlain(id, begin, end)) return item;
  const Json map = parseBoundedJson(begin, end);
  if (!map.is_object()) throw Json::type_error::create(302, "sealed value is not a JSON object", nullptr);
  return VaultItemCodec::decode(id, map);
}

}  // namespace

VaultItemPtr decodeRow(const QByteArray& key, const QString& id, const SealedBlob& blob) {
  try {
    QByteArray plain = open(key, blob, SealAad::item(id));
    VaultItemPtr item;
    try {
      item = decodeOpened(id, plain);
    } catch (...) {
      zeroBytes(plain);
      throw;
    }
    zeroBytes(plain);
    return item;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const FileSystemException&) {
    throw;  // the vault file changed behind our back: not one damaged row, the whole file
  } catch (const std::exception&) {
    throw VaultException("corrupted", QStringLiteral("stored record ") + id);
  }
}

namespace {

template <class Blob>
bool opens(const QByteArray& key, const Blob& blob, const QString& context) {
  try {
    QByteArray plain = open(key, blob, context);
    zeroBytes(plain);
    return true;
  } catch (const SealException&) {
    return false;
  }
}

}  // namespace

bool opensUnder(const QByteArray& key, const QString& blob, const QString& context) {
  return opens(key, blob, context);
}

bool opensUnder(const QByteArray& key, const SealedBlob& blob, const QString& context) {
  return opens(key, blob, context);
}

}  // namespace quorindal
