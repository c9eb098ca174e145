// Lenient reading of each record type's data map: every value has its default.

#include "vault/vault_item_codec.h"

#include "vault/host_path_rules.h"
#include "vault/lenient_json.h"
#include "vault/session_ids.h"
#include "vault/vault_exception.h"
#include "vault/vault_items.h"

#include <QSet>

#include <algorithm>

namespace quorindal {

namespace {

// Reads the entries of one data map.
class Reader {
 public:
  explicit Reader(const Json& data) : data_(data) {}

  const Json& operator[](const char* key) const { return lenient::entry(data_, key); }
  QString text(const char* key, const QString& fallback = QString()) const {
    return lenient::readText((*this)[key]).value_or(fallback);
  }
  std::optional<QString> optionalText(const char* key) const { return lenient::readText((*this)[key]); }
  int integer(const char* key, int fallback) const { return lenient::readInt((*this)[key]).value_or(fallback); }
  std::optional<int> optionalInteger(const char* key) const { return lenient::readInt((*this)[key]); }
  QStringList strings(const char* key) const { return lenient::readStrings((*this)[key]); }
  Timestamp date(const char* key, Timestamp fallback) const {
    return lenient::readDate((*this)[key]).value_or(fallback);
  }
  std::optional<Timestamp> optionalDate(const char* key) const { return lenient::readDate((*this)[key]); }
  bool flagTrueByDefault(const char* key) const { return lenient::readFlagTrueByDefault((*this)[key]); }
  bool flagFalseByDefault(const char* key) const { return lenient::readFlagFalseByDefault((*this)[key]); }
  template <class E>
  E enumeration(const char* key, E fallback) const {
    return lenient::readEnum<E>((*this)[key]).value_or(fallback);
  }

 private:
  const Json& data_;
};

QList<EditorFavorite> readFavorites(const Json& value) {
  QList<EditorFavorite> result;
  if (!value.is_array()) return result;
  QSet<EditorFavorite> seen;
  for (const auto& element : value) {
    const auto hostId = lenient::readText(lenient::entry(element, "host_id"));
    const auto path = lenient::readText(lenient::entry(element, "path"));
    if (!hostId || hostId->isEmpty() || !path || path->isEmpty()) continue;
    EditorFavorite favorite(*hostId, *path);
    if (seen.contains(favorite)) continue;
    seen.insert(favorite);
    result.append(std::move(favorite));
  }
  return result;
}

QuickUnlockMode readQuickUnlockMode(const Reader& r) {
  if (const auto mode = lenient::readEnum<QuickUnlockMode>(r["quick_unlock_mode"])) return *mode;
  return r.flagFalseByDefault("quick_unlock_enabled") ? QuickUnlockMode::authenticator : QuickUnlockMode::off;
}

double readFontSize(const Json& value) {
  if (value.is_null()) return 13;
  if (!value.is_number()) {
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("terminal font size is not a number"));
  }
  return value.get<double>();
}

VaultItemPtr host(const QString& id, Timestamp updatedAt, const Reader& r) {
  const QString address = r.text("address");
  const int port = r.integer("port", 22);
  return std::make_shared<const HostItem>(
      id, updatedAt,
      HostItem::Fields{.label = r.text("label"),
                       .address = address,
                       .port = port,
                       .paths = hostpaths::read(r["paths"], address, port),
                       .groupId = r.optionalText("group_id"),
                       .identityId = r.optionalText("identity_id"),
                       .username = r.optionalText("username"),
                       .password = r.optionalText("password"),
                       .sshKeyId = r.optionalText("ssh_key_id"),
                       .tags = r.strings("tags"),
                       .persistence = r.enumeration("persistence", SessionPersistence::auto_),
                       .terminalPaletteId = r.optionalText("terminal_palette_id"),
                       .startupSnippetId = r.optionalText("startup_snippet_id"),
                       .lastConnectedAt = r.optionalDate("last_connected_at")});
}

VaultItemPtr group(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const GroupItem>(id, updatedAt,
                                           GroupItem::Fields{.label = r.text("label"),
                                                             .parentId = r.optionalText("parent_id"),
                                                             .color = lenient::readEnum<GroupColor>(r["color"]),
                                                             .sortOrder = r.optionalInteger("sort_order")});
}

VaultItemPtr identity(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const IdentityItem>(id, updatedAt,
                                              IdentityItem::Fields{.label = r.text("label"),
                                                                   .username = r.text("username"),
                                                                   .password = r.optionalText("password"),
                                                                   .sshKeyId = r.optionalText("ssh_key_id")});
}

VaultItemPtr sshKey(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const SshKeyItem>(
      id, updatedAt,
      SshKeyItem::Fields{.label = r.text("label"),
                         .algorithm = r.enumeration("algorithm", SshKeyAlgorithm::ed25519),
                         .privateKey = r.text("private_key"),
                         .publicKey = r.text("public_key"),
                         .fingerprintSha256 = r.text("fingerprint_sha256"),
                         .passphrase = r.optionalText("passphrase"),
                         .comment = r.optionalText("comment"),
                         .createdOnDevice = r.optionalText("created_on_device")});
}

VaultItemPtr snippet(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const SnippetItem>(
      id, updatedAt,
      SnippetItem::Fields{.label = r.text("label"), .script = r.text("script"), .tags = r.strings("tags")});
}

VaultItemPtr portForward(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const PortForwardItem>(
      id, updatedAt,
      PortForwardItem::Fields{.label = r.text("label"),
                              .hostId = r.text("host_id"),
                              .kind = r.enumeration("kind", PortForwardKind::local),
                              .bindAddress = r.text("bind_address", QStringLiteral("127.0.0.1")),
                              .bindPort = r.integer("bind_port", 0),
                              .destinationAddress = r.optionalText("destination_address"),
                              .destinationPort = r.optionalInteger("destination_port")});
}

VaultItemPtr knownHost(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const KnownHostItem>(
      id, updatedAt,
      KnownHostItem::Fields{.address = r.text("address"),
                            .port = r.integer("port", 22),
                            .keyType = r.text("key_type"),
                            .fingerprintSha256 = r.text("fingerprint_sha256"),
                            .firstSeenAt = r.date("first_seen_at", updatedAt)});
}

VaultItemPtr settings(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const SettingsItem>(
      id, updatedAt,
      SettingsItem::Fields{.appThemeId = r.text("app_theme_id", QStringLiteral("system")),
                           .terminalPaletteId = r.text("terminal_palette_id", QStringLiteral("quorindal")),
                           .terminalFontFamily = r.text("terminal_font_family", QStringLiteral("JetBrains Mono")),
                           .terminalFontSize = readFontSize(r["terminal_font_size"]),
                           .uiFontFamily = r.text("ui_font_family", QStringLiteral("Geist")),
                           .monoLigatures = r.flagTrueByDefault("mono_ligatures"),
                           .autoLockMinutes = r.integer("auto_lock_minutes", 0),
                           .quickUnlockMode = readQuickUnlockMode(r),
                           .localeCode = r.optionalText("locale_code"),
                           .linksEphemeralKeyAllowed = r.flagTrueByDefault("links_ephemeral_key_allowed"),
                           .linksAgentConfirm = r.flagFalseByDefault("links_agent_confirm"),
                           .closeKeepsSession = r.flagTrueByDefault("close_keeps_session"),
                           .editorFavorites = readFavorites(r["editor_favorites"])});
}

VaultItemPtr liveSession(const QString& id, Timestamp updatedAt, const Reader& r) {
  const QString sessionId = r.text("session_id");
  if (!SessionIds::isValid(sessionId)) {
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("invalid session id"));
  }
  return std::make_shared<const LiveSessionItem>(
      id, updatedAt,
      LiveSessionItem::Fields{.hostId = r.text("host_id"),
                              .sessionId = sessionId,
                              .persistence = r.enumeration("persistence", SessionPersistence::tmux),
                              .deviceId = r.text("device_id"),
                              .deviceName = r.text("device_name"),
                              .title = r.text("title"),
                              .startedAt = r.date("started_at", updatedAt),
                              .lastSeenAt = r.date("last_seen_at", updatedAt),
                              .links = r.strings("links"),
                              .address = r.optionalText("address"),
                              .detachedAt = r.optionalDate("detached_at")});
}

VaultItemPtr devicePresence(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const DevicePresenceItem>(
      id, updatedAt,
      DevicePresenceItem::Fields{.hostId = r.text("host_id"),
                                 .deviceId = r.text("device_id"),
                                 .deviceName = r.text("device_name"),
                                 .online = r.flagTrueByDefault("online"),
                                 .lastSeenAt = r.date("last_seen_at", updatedAt)});
}

VaultItemPtr githubAccount(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const GithubAccountItem>(
      id, updatedAt,
      GithubAccountItem::Fields{.login = r.text("login"),
                                .token = r.text("token"),
                                .name = r.optionalText("name"),
                                .avatarUrl = r.optionalText("avatar_url")});
}

VaultItemPtr deviceKey(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const DeviceKeyItem>(
      id, updatedAt,
      DeviceKeyItem::Fields{.deviceId = r.text("device_id"),
                            .deviceName = r.text("device_name"),
                            .publicKey = r.text("public_key"),
                            .fingerprintSha256 = r.text("fingerprint_sha256")});
}

VaultItemPtr aiCredential(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const AiCredentialItem>(
      id, updatedAt,
      AiCredentialItem::Fields{.provider = r.text("provider"), .apiKey = r.text("api_key"), .label = r.text("label")});
}

VaultItemPtr dbConnection(const QString& id, Timestamp updatedAt, const Reader& r) {
  const DbEngine engine = r.enumeration("engine", DbEngine::mysql);
  return std::make_shared<const DbConnectionItem>(
      id, updatedAt,
      DbConnectionItem::Fields{.label = r.text("label"),
                               .engine = engine,
                               .host = r.text("host"),
                               .port = r.integer("port", defaultPort(engine)),
                               .username = r.text("username"),
                               .password = r.text("password"),
                               .database = r.optionalText("database"),
                               .viaHostId = r.optionalText("via_host_id"),
                               .tls = r.flagFalseByDefault("tls"),
                               .tags = r.strings("tags")});
}

}  // namespace

VaultItemPtr VaultItemCodec::decodeData(VaultItemType type, const QString& id, Timestamp updatedAt, const Json& data) {
  const Reader r(data);
  switch (type) {
    case VaultItemType::host:
      return host(id, updatedAt, r);
    case VaultItemType::group:
      return group(id, updatedAt, r);
    case VaultItemType::identity:
      return identity(id, updatedAt, r);
    case VaultItemType::sshKey:
      return sshKey(id, updatedAt, r);
    case VaultItemType::snippet:
      return snippet(id, updatedAt, r);
    case VaultItemType::portForward:
      return portForward(id, updatedAt, r);
    case VaultItemType::knownHost:
      return knownHost(id, updatedAt, r);
    case VaultItemType::settings:
      return settings(id, updatedAt, r);
    case VaultItemType::liveSession:
      return liveSession(id, updatedAt, r);
    case VaultItemType::devicePresence:
      return devicePresence(id, updatedAt, r);
    case VaultItemType::githubAccount:
      return githubAccount(id, updatedAt, r);
    case VaultItemType::deviceKey:
      return deviceKey(id, updatedAt, r);
    case VaultItemType::aiCredential:
      return aiCredential(id, updatedAt, r);
    case VaultItemType::dbConnection:
      return dbConnection(id, updatedAt, r);
  }
  throw VaultException(QStringLiteral("corrupted"), QStringLiteral("unknown item type"));
}

}  // namespace quorindal
