#include "vault/vault_document.h"

#include "core/json_number.h"

namespace quorindal {
namespace {

const Json& documentField(const Json& map, const char* key) {
  static const Json null;
  const auto at = map.find(key);
  return at == map.end() ? null : *at;
}

Json jsonText(const QString& value) { return Json(value.toStdString()); }
QString qtext(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

[[noreturn]] void typeFailure(const std::string& what) { throw Json::type_error::create(302, what, nullptr); }

QString requiredText(const Json& map, const char* key) {
  const Json& value = documentField(map, key);
  if (!value.is_string()) typeFailure(std::string("vault \"") + key + "\" must be text");
  return qtext(value);
}

std::optional<QString> optionalDocumentText(const Json& map, const char* key) {
  const Json& value = documentField(map, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) typeFailure(std::string("vault \"") + key + "\" must be text or null");
  return qtext(value);
}

bool knownFormat(const Json& format) {
  if (!format.is_string()) return false;
  const std::string& tag = format.get_ref<const std::string&>();
  return tag == kVaultFormat || tag == "pellacor-local-vault" || tag == "mirabelt-local-vault";
}

}  // namespace

bool VaultDocument::boundToOther(const std::optional<QString>& otherAccountId,
                                 const std::optional<QString>& email) const {
  if (!accountId) return false;
  if (otherAccountId) return *otherAccountId != *accountId;
  if (!email || !accountEmail) return false;
  return email->trimmed().toLower() != accountEmail->trimmed().toLower();
}

Json VaultDocument::toJson() const {
  Json json = Json::object();
  json["format"] = kVaultFormat;
  json["version"] = kVaultVersion;
  json["kdf"] = kdf.toJson();
  json["kdf_salt"] = jsonText(kdfSalt);
  json["wrapped_vault_key"] = jsonText(wrappedVaultKey);
  json["recovery_wrapped_vault_key"] = recoveryWrappedVaultKey ? jsonText(*recoveryWrappedVaultKey) : Json(nullptr);
  json["recovery_auth_key"] = recoveryAuthKey ? jsonText(*recoveryAuthKey) : Json(nullptr);
  json["sync_cursor"] = syncCursor;
  json["last_synced_at"] = lastSyncedAt ? jsonText(lastSyncedAt->toIso()) : Json(nullptr);
  if (accountId) json["account_id"] = jsonText(*accountId);
  if (accountEmail) json["account_email"] = jsonText(*accountEmail);
  if (!localDeviceKeys.isEmpty()) {
    Json keys = Json::object();
    for (const auto& [id, blob] : localDeviceKeys) keys[id.toStdString()] = jsonText(blob);
    json["local_device_keys"] = std::move(keys);
  }
  Json rows = Json::array();
  rows.get_ref<Json::array_t&>().reserve(static_cast<size_t>(items.size()));
  for (const auto& [id, item] : items) rows.push_back(item.toJson());
  json["items"] = std::move(rows);

  Json localState = Json::object();
  auto hostEntry = [&localState](const QString& hostId) -> Json& {
    Json& host = localState[hostId.toStdString()];
    if (host.is_null()) host = Json::object();
    return host;
  };
  for (const auto& [hostId, at] : lastConnectedAt) hostEntry(hostId)["last_connected_at"] = jsonText(at.toIso());
  for (const auto& [hostId, path] : lastPath) {
    hostEntry(hostId)["last_path"] = Json{{"address", path.address().toStdString()}, {"port", path.port()}};
  }
  json["local_state"] = std::move(localState);
  return json;
}

VaultDocument VaultDocument::fromJson(const Json& map) {
  if (!map.is_object() || !knownFormat(documentField(map, "format"))) {
    throw VaultFormatException(QStringLiteral("not a quorindal vault"));
  }
  if (jsonTruncatedInt(documentField(map, "version")) != kVaultVersion) {
    throw VaultFormatException(QStringLiteral("unsupported vault version"));
  }

  const Json& kdf = documentField(map, "kdf");
  if (!kdf.is_object()) typeFailure("vault \"kdf\" must be an object");
  VaultDocument document(KdfParams::fromJson(kdf), requiredText(map, "kdf_salt"),
                         requiredText(map, "wrapped_vault_key"));
  document.recoveryWrappedVaultKey = optionalDocumentText(map, "recovery_wrapped_vault_key");
  document.recoveryAuthKey = optionalDocumentText(map, "recovery_auth_key");
  document.accountEmail = optionalDocumentText(map, "account_email");

  const Json& cursor = documentField(map, "sync_cursor");
  if (!cursor.is_null()) {
    const auto value = jsonTruncatedInt(cursor);
    if (!value) typeFailure("vault \"sync_cursor\" must be a number");
    document.syncCursor = *value;
  }
  const Json& syncedAt = documentField(map, "last_synced_at");
  if (syncedAt.is_string()) document.lastSyncedAt = Timestamp::parseIso(qtext(syncedAt));

  const Json& accountId = documentField(map, "account_id");
  if (accountId.is_string()) {
    document.accountId = qtext(accountId);
  } else if (accountId.is_number()) {
    document.accountId = QString::fromStdString(accountId.dump());
  }

  const Json& rows = documentField(map, "items");
  if (!rows.is_null()) {
    if (!rows.is_array()) typeFailure("vault \"items\" must be a list");
    for (const Json& row : rows) {
      if (!row.is_object()) typeFailure("vault item must be an object");
      StoredItem item = StoredItem::fromJson(row);
      const QString id = item.id;
      document.items.insert(id, std::move(item));
    }
  }

  const Json& deviceKeys = documentField(map, "local_device_keys");
  if (deviceKeys.is_object()) {
    for (const auto& [id, blob] : deviceKeys.items()) {
      if (blob.is_string()) document.localDeviceKeys.insert(QString::fromStdString(id), qtext(blob));
    }
  }

  const Json& localState = documentField(map, "local_state");
  if (localState.is_object()) {
    for (const auto& [key, host] : localState.items()) {
      if (!host.is_object()) continue;
      const QString hostId = QString::fromStdString(key);
      const Json& connectedAt = documentField(host, "last_connected_at");
      if (connectedAt.is_string()) {
        if (const auto at = Timestamp::parseIso(qtext(connectedAt))) document.lastConnectedAt.insert(hostId, *at);
      }
      if (const auto path = HostPath::fromJson(documentField(host, "last_path"))) {
        document.lastPath.insert(hostId, HostPath(QString(), path->address(), path->port()));
      }
    }
  }
  return document;
}

}  // namespace quorindal
