// Lenient reading of each record type's data map: every value has its default.

#include "vault/vault_item_codec.h"

#include "core/bounded_json.h"
#include "core/plain_json.h"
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
class JsonReader {
 public:
  explicit JsonReader(const Json& data) : data_(data) {}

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

// Raised when a value the plain reader was asked for is not plain after all (a nested object
// with a repeated key): the record is then read from its full tree.
struct NotPlain {};

// Reads the entries of one data map straight from its plain text, to what JsonReader reads from
// the same map parsed: strings are printable ASCII here, so Latin-1 is their UTF-8.
class PlainReader {
 public:
  PlainReader(const std::vector<PlainEntry>& entries, int depthLeft) : entries_(entries), depthLeft_(depthLeft) {}

  // The entry `key`. The record's writer reads its keys in the order it wrote them, so the
  // search starts after the last one found.
  const PlainEntry* find(std::string_view key) const {
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = (next_ + i) % count;
      if (entries_[at].key == key) {
        next_ = at + 1;
        return &entries_[at];
      }
    }
    return nullptr;
  }

  // The value as the full parser builds it; structured values are rare in records.
  Json operator[](const char* key) const {
    const PlainEntry* entry = find(key);
    if (!entry) return Json();
    switch (entry->kind) {
      case PlainKind::string:
        return Json(std::string(entry->text));
      case PlainKind::number:
        return plainNumber(entry->text);
      case PlainKind::boolean:
        return Json(entry->text == "true");
      case PlainKind::null:
        return Json();
      case PlainKind::array:
      case PlainKind::object:
        break;
    }
    std::optional<Json> value = readPlainJson(entry->text.data(), entry->text.data() + entry->text.size(), depthLeft_);
    if (!value) throw NotPlain{};
    return std::move(*value);
  }
  std::optional<QString> optionalText(const char* key) const {
    const PlainEntry* entry = find(key);
    if (!entry || entry->kind != PlainKind::string) return std::nullopt;
    return QString::fromLatin1(entry->text.data(), qsizetype(entry->text.size()));
  }
  QString text(const char* key, const QString& fallback = QString()) const {
    return optionalText(key).value_or(fallback);
  }
  std::optional<int> optionalInteger(const char* key) const {
    const PlainEntry* entry = find(key);
    if (!entry || entry->kind != PlainKind::number) return std::nullopt;
    return lenient::readInt(plainNumber(entry->text));
  }
  int integer(const char* key, int fallback) const { return optionalInteger(key).value_or(fallback); }
  QStringList strings(const char* key) const {
    QStringList result;
    const PlainEntry* entry = find(key);
    if (!entry || entry->kind != PlainKind::array) return result;
    const auto elements = readPlainEntries(entry->text, depthLeft_);
    if (!elements) throw NotPlain{};
    for (const PlainEntry& element : *elements) {
      if (element.kind == PlainKind::string) {
        result.append(QString::fromLatin1(element.text.data(), qsizetype(element.text.size())));
      }
    }
    return result;
  }
  std::optional<Timestamp> optionalDate(const char* key) const {
    const auto text = optionalText(key);
    return text ? Timestamp::parseIso(*text) : std::nullopt;
  }
  Timestamp date(const char* key, Timestamp fallback) const { return optionalDate(key).value_or(fallback); }
  bool flagTrueByDefault(const char* key) const {
    const PlainEntry* entry = find(key);
    return !(entry && entry->kind == PlainKind::boolean && entry->text == "false");
  }
  bool flagFalseByDefault(const char* key) const {
    const PlainEntry* entry = find(key);
    return entry && entry->kind == PlainKind::boolean && entry->text == "true";
  }
  template <class E>
  E enumeration(const char* key, E fallback) const {
    const auto name = optionalText(key);
    return (name ? enumFromName<E>(*name) : std::nullopt).value_or(fallback);
  }

 private:
  const std::vector<PlainEntry>& entries_;
  int depthLeft_;  // how deep a structured value may nest
  mutable std::size_t next_ = 0;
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

template <class Reader>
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

template <class Reader>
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

template <class Reader>
VaultItemPtr group(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const GroupItem>(id, updatedAt,
                                           GroupItem::Fields{.label = r.text("label"),
                                                             .parentId = r.optionalText("parent_id"),
                                                             .color = lenient::readEnum<GroupColor>(r["color"]),
                                                             .sortOrder = r.optionalInteger("sort_order")});
}

template <class Reader>
VaultItemPtr identity(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const IdentityItem>(id, updatedAt,
                                              IdentityItem::Fields{.label = r.text("label"),
                                                                   .username = r.text("username"),
                                                                   .password = r.optionalText("password"),
                                                                   .sshKeyId = r.optionalText("ssh_key_id")});
}

template <class Reader>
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

template <class Reader>
VaultItemPtr snippet(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const SnippetItem>(
      id, updatedAt,
      SnippetItem::Fields{.label = r.text("label"), .script = r.text("script"), .tags = r.strings("tags")});
}

template <class Reader>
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

template <class Reader>
VaultItemPtr knownHost(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const KnownHostItem>(
      id, updatedAt,
      KnownHostItem::Fields{.address = r.text("address"),
                            .port = r.integer("port", 22),
                            .keyType = r.text("key_type"),
                            .fingerprintSha256 = r.text("fingerprint_sha256"),
                            .firstSeenAt = r.date("first_seen_at", updatedAt)});
}

template <class Reader>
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

template <class Reader>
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

template <class Reader>
VaultItemPtr devicePresence(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const DevicePresenceItem>(
      id, updatedAt,
      DevicePresenceItem::Fields{.hostId = r.text("host_id"),
                                 .deviceId = r.text("device_id"),
                                 .deviceName = r.text("device_name"),
                                 .online = r.flagTrueByDefault("online"),
                                 .lastSeenAt = r.date("last_seen_at", updatedAt)});
}

template <class Reader>
VaultItemPtr githubAccount(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const GithubAccountItem>(
      id, updatedAt,
      GithubAccountItem::Fields{.login = r.text("login"),
                                .token = r.text("token"),
                                .name = r.optionalText("name"),
                                .avatarUrl = r.optionalText("avatar_url")});
}

template <class Reader>
VaultItemPtr deviceKey(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const DeviceKeyItem>(
      id, updatedAt,
      DeviceKeyItem::Fields{.deviceId = r.text("device_id"),
                            .deviceName = r.text("device_name"),
                            .publicKey = r.text("public_key"),
                            .fingerprintSha256 = r.text("fingerprint_sha256")});
}

template <class Reader>
VaultItemPtr aiCredential(const QString& id, Timestamp updatedAt, const Reader& r) {
  return std::make_shared<const AiCredentialItem>(
      id, updatedAt,
      AiCredentialItem::Fields{.provider = r.text("provider"), .apiKey = r.text("api_key"), .label = r.text("label")});
}

template <class Reader>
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

template <class Reader>
VaultItemPtr decodeWith(VaultItemType type, const QString& id, Timestamp updatedAt, const Reader& r) {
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

}  // namespace

VaultItemPtr VaultItemCodec::decodeData(VaultItemType type, const QString& id, Timestamp updatedAt, const Json& data) {
  return decodeWith(type, id, updatedAt, JsonReader(data));
}

VaultItemPtr VaultItemCodec::decodePlain(const QString& id, const char* begin, const char* end) {
  try {
    std::vector<PlainEntry> data;
    const std::optional<std::vector<PlainEntry>> record = readPlainEntries(begin, end, kMaxJsonDepth, "data", data);
    if (!record) return nullptr;
    const PlainReader top(*record, kMaxJsonDepth - 1);
    const auto name = top.optionalText("type");
    const auto type = name ? typeFromName(*name) : std::nullopt;
    if (!type) return nullptr;
    // The data's entries were listed with the record's when it is a map; absent or null reads as
    // an empty map, anything else is refused by the full reading.
    const PlainEntry* dataEntry = top.find("data");
    if (dataEntry && dataEntry->kind != PlainKind::object && dataEntry->kind != PlainKind::null) return nullptr;
    return decodeWith(*type, id, top.date("updated_at", Timestamp::epoch()), PlainReader(data, kMaxJsonDepth - 2));
  } catch (const NotPlain&) {
    return nullptr;
  }
}

}  // namespace quorindal
