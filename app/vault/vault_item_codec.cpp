#include "vault/vault_item_codec.h"

#include "vault/host_path_rules.h"
#include "vault/lenient_json.h"
#include "vault/vault_exception.h"
#include "vault/vault_items.h"

#include <array>
#include <utility>

namespace quorindal {

namespace {

constexpr std::array<std::pair<VaultItemType, const char*>, 14> kTypeNames{{
    {VaultItemType::host, "host"},
    {VaultItemType::group, "group"},
    {VaultItemType::identity, "identity"},
    {VaultItemType::sshKey, "ssh_key"},
    {VaultItemType::snippet, "snippet"},
    {VaultItemType::portForward, "port_forward"},
    {VaultItemType::knownHost, "known_host"},
    {VaultItemType::settings, "settings"},
    {VaultItemType::liveSession, "live_session"},
    {VaultItemType::devicePresence, "device_presence"},
    {VaultItemType::githubAccount, "github_account"},
    {VaultItemType::deviceKey, "device_key"},
    {VaultItemType::aiCredential, "ai_credential"},
    {VaultItemType::dbConnection, "db_connection"},
}};

bool deepEquals(const Json& a, const Json& b) {
  if (a.is_object() || b.is_object()) {
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      const auto other = b.find(it.key());
      if (other == b.end() || !deepEquals(it.value(), *other)) return false;
    }
    return true;
  }
  if (a.is_array() || b.is_array()) {
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!deepEquals(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;  // numbers compare by value, so 13 equals 13.0
}

Json structuralData(const Json& map) {
  const Json& data = lenient::entry(map, "data");
  Json result = Json::object();
  if (!data.is_object()) return result;
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (it.key() == "last_connected_at" || it.value().is_null()) continue;
    result[it.key()] = it.value();
  }
  const auto paths = result.find("paths");
  if (lenient::entry(map, "type") == "host" && paths != result.end() && paths->is_array()) {
    const auto address = lenient::readText(lenient::entry(result, "address")).value_or(QString());
    const int port = lenient::readInt(lenient::entry(result, "port")).value_or(22);
    if (!hostpaths::carryInformation(hostpaths::parse(*paths), address, port)) result.erase(paths);
  }
  return result;
}

}  // namespace

QString VaultItemCodec::typeName(VaultItemType type) {
  for (const auto& [value, name] : kTypeNames) {
    if (value == type) return QString::fromLatin1(name);
  }
  return {};
}

std::optional<VaultItemType> VaultItemCodec::typeFromName(const QString& name) {
  for (const auto& [value, typeName] : kTypeNames) {
    if (name == QLatin1String(typeName)) return value;
  }
  return std::nullopt;
}

Json VaultItemCodec::encode(const VaultItem& item) {
  Json map = Json::object();
  map["type"] = lenient::text(typeName(item.type()));
  map["data"] = encodeData(item);
  map["updated_at"] = lenient::text(item.updatedAt().toIso());
  return map;
}

VaultItemPtr VaultItemCodec::decode(const QString& id, const Json& map) {
  const Json& typeValue = lenient::entry(map, "type");
  const auto name = lenient::readText(typeValue);
  const auto type = name ? typeFromName(*name) : std::nullopt;
  if (!type) throw VaultException(QStringLiteral("corrupted"), QStringLiteral("unknown item type"));
  const Json& data = lenient::entry(map, "data");
  if (!data.is_null() && !data.is_object()) {
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("item data is not a map"));
  }
  static const Json kNoData = Json::object();
  // By reference: the record's data is read where it lies, never copied.
  const Json& source = data.is_object() ? data : kNoData;
  return decodeData(*type, id, updatedAtOf(map), source);
}

std::optional<QString> VaultItemCodec::labelOf(const VaultItem& item) {
  if (const auto* host = dynamic_cast<const HostItem*>(&item)) return host->label();
  if (const auto* group = dynamic_cast<const GroupItem*>(&item)) return group->label();
  if (const auto* identity = dynamic_cast<const IdentityItem*>(&item)) return identity->label();
  if (const auto* key = dynamic_cast<const SshKeyItem*>(&item)) return key->label();
  if (const auto* snippet = dynamic_cast<const SnippetItem*>(&item)) return snippet->label();
  if (const auto* forward = dynamic_cast<const PortForwardItem*>(&item)) return forward->label();
  if (const auto* db = dynamic_cast<const DbConnectionItem*>(&item)) return db->label();
  if (const auto* ai = dynamic_cast<const AiCredentialItem*>(&item)) {
    return ai->label().isEmpty() ? ai->provider() : ai->label();
  }
  if (const auto* github = dynamic_cast<const GithubAccountItem*>(&item)) return github->login();
  if (const auto* live = dynamic_cast<const LiveSessionItem*>(&item)) return live->title();
  return std::nullopt;
}

Timestamp VaultItemCodec::updatedAtOf(const Json& map) {
  return lenient::readDate(lenient::entry(map, "updated_at")).value_or(Timestamp::epoch());
}

bool VaultItemCodec::structurallyEqual(const Json& a, const Json& b) {
  if (lenient::entry(a, "type") != lenient::entry(b, "type")) return false;
  return deepEquals(structuralData(a), structuralData(b));
}

bool VaultItemCodec::isConflictCopy(const HostItem& host) { return host.label().endsWith(kConflictSuffix); }

}  // namespace quorindal
