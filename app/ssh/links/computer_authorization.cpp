#include "ssh/links/computer_authorization.h"

#include "core/invalid_argument_error.h"
#include "vault/device_key_item.h"
#include "vault/device_key_lines.h"
#include "vault/identity_item.h"
#include "vault/keys/authorized_key_lines.h"
#include "vault/vault_exception.h"

#include <QMap>

#include <stdexcept>

namespace quorindal {
namespace {

const QString kOwnLineComment = QStringLiteral("@quorindal ");

QSet<QString> prefixesOf(const QString& text) {
  QSet<QString> prefixes;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (std::optional<QString> prefix = AuthorizedKeyLines::keyPrefixOfLine(line)) prefixes.insert(*prefix);
  }
  return prefixes;
}

bool writtenHere(const QString& line) {
  const std::optional<QString> comment = AuthorizedKeyLines::commentOfLine(line);
  return comment && comment->startsWith(kOwnLineComment);
}

}  // namespace

const QString ComputerAuthorization::kOptions =
    QStringLiteral("no-agent-forwarding,no-port-forwarding,no-X11-forwarding,no-user-rc");

ComputerAuthorization::ComputerAuthorization(Services services) : s_(std::move(services)) {}

std::optional<QString> ComputerAuthorization::safePrefix(const QString& publicKey) {
  try {
    return AuthorizedKeyLines::matchPrefix(AuthorizedKeyLines::normalizePublicKey(publicKey));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

QString ComputerAuthorization::authorizedComment() const { return kOwnLineComment + s_.share->hostname(); }

bool ComputerAuthorization::vaultUnlocked() const { return s_.vault->status().value() == VaultStatus::unlocked; }

SshKeyItemPtr ComputerAuthorization::legacyKey() const {
  if (!vaultUnlocked()) return nullptr;
  const QString label = s_.productLabel + QLatin1Char(' ') + s_.share->hostname();
  const QString comment = authorizedComment();
  for (const SshKeyItemPtr& key : s_.vault->allOf<SshKeyItem>()) {
    if (key->label() == label && (!key->comment() || *key->comment() == comment)) return key;
  }
  return nullptr;
}

std::optional<QString> ComputerAuthorization::legacyPrefix() const {
  const SshKeyItemPtr legacy = legacyKey();
  return legacy ? safePrefix(legacy->publicKey()) : std::nullopt;
}

QList<SshKeyItemPtr> ComputerAuthorization::keysOf(const HostItem& host) const {
  QList<SshKeyItemPtr> keys;
  auto add = [&](const std::optional<QString>& id) {
    if (!id) return;
    if (SshKeyItemPtr key = s_.vault->byId<SshKeyItem>(*id)) keys.append(key);
  };
  add(host.sshKeyId());
  if (host.identityId()) {
    if (auto identity = s_.vault->byId<IdentityItem>(*host.identityId())) add(identity->sshKeyId());
  }
  return keys;
}

std::optional<QString> ComputerAuthorization::deviceLine(const QString& publicKey, const QString& deviceName,
                                                         const QString& deviceId) {
  try {
    const QString line = DeviceKeyLines::line(publicKey, DeviceKeyLines::comment(deviceName, deviceId));
    // A line whose id does not read back could never be found again to be replaced or revoked.
    if (DeviceKeyLines::deviceIdOfLine(line) != deviceId) return std::nullopt;
    return line;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

QCoro::Task<ComputerAuthorization::Share> ComputerAuthorization::shareOf(const HostItem* host) {
  QCoro::Task<QString> reading = s_.share->readAuthorizedKeys();
  const QString text = co_await std::move(reading);
  const QSet<QString> prefixes = prefixesOf(text);
  bool anyDeviceLine = false;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (DeviceKeyLines::deviceIdOfLine(line)) anyDeviceLine = true;
  }
  const SshKeyItemPtr legacy = legacyKey();
  const std::optional<QString> legacyAt = legacy ? safePrefix(legacy->publicKey()) : std::nullopt;
  const bool legacyOn = legacyAt && prefixes.contains(*legacyAt);

  Share share;
  if (host) {
    for (const SshKeyItemPtr& key : keysOf(*host)) {
      if (legacy && key->id() == legacy->id()) continue;
      const std::optional<QString> prefix = safePrefix(key->publicKey());
      if (prefix && prefixes.contains(*prefix)) {
        share.keyId = key->id();
        break;
      }
    }
  }
  if (!share.keyId && legacyOn) share.keyId = legacy->id();
  share.deviceMode = anyDeviceLine || legacyOn;
  share.shared = share.deviceMode || share.keyId.has_value();
  co_return share;
}

QCoro::Task<std::optional<QSet<QString>>> ComputerAuthorization::readActiveDevices() {
  if (s_.accountSignedIn && s_.accountSignedIn->value()) {
    try {
      QCoro::Task<QStringList> listing = s_.listActiveDevices();
      const QStringList ids = co_await std::move(listing);
      co_return QSet<QString>(ids.begin(), ids.end());
    } catch (...) {
      co_return std::nullopt;
    }
  }
  const std::optional<QString> own = s_.deviceKeys->deviceId();
  if (!own) co_return std::nullopt;
  co_return QSet<QString>{*own};
}

QCoro::Task<void> ComputerAuthorization::authorizeDevices() {
  QCoro::Task<SshKeyItemPtr> ensuring = s_.deviceKeys->ensure();
  const SshKeyItemPtr key = co_await std::move(ensuring);
  const std::optional<QString> own = s_.deviceKeys->deviceId();
  if (!key || !own) throw VaultException(QStringLiteral("locked"));
  QCoro::Task<std::optional<QSet<QString>>> reading = readActiveDevices();
  QSet<QString> ids = (co_await std::move(reading)).value_or(QSet<QString>{});
  ids.insert(*own);
  if (const std::optional<QString> line = deviceLine(key->publicKey(), s_.deviceName(), *own)) {
    QCoro::Task<void> appending = s_.share->appendAuthorizedKey(*line);
    co_await std::move(appending);
  }
  QCoro::Task<void> reconciling = reconcile(std::move(ids));
  co_await std::move(reconciling);
}

QCoro::Task<void> ComputerAuthorization::reconcile(QSet<QString> deviceIds) {
  QCoro::Task<SshKeyItemPtr> ensuring = s_.deviceKeys->ensure();
  co_await std::move(ensuring);
  const std::optional<QString> own = s_.deviceKeys->deviceId();
  if (!own || !deviceIds.contains(*own)) co_return;
  lastActiveDevices_ = deviceIds;

  QMap<QString, QString> expected;  // device id -> key prefix
  QList<std::shared_ptr<const DeviceKeyItem>> members;
  for (const auto& item : s_.vault->allOf<DeviceKeyItem>()) {
    if (!deviceIds.contains(item->deviceId())) continue;
    const std::optional<QString> prefix = safePrefix(item->publicKey());
    if (!prefix) continue;
    expected.insert(item->deviceId(), *prefix);
    members.append(item);
  }
  const SshKeyItemPtr legacy = legacyKey();
  const std::optional<QString> legacyAt = legacy ? safePrefix(legacy->publicKey()) : std::nullopt;

  QStringList lines;
  for (const auto& item : members) {
    if (const std::optional<QString> line = deviceLine(item->publicKey(), item->deviceName(), item->deviceId())) {
      lines.append(*line);
    }
  }
  // One read and one rewrite of the file, however many devices changed.
  QCoro::Task<void> replacing = s_.share->replaceAuthorizedLines(
      [expected, legacyAt](const QString& line) {
        const std::optional<QString> prefix = AuthorizedKeyLines::keyPrefixOfLine(line);
        if (const std::optional<QString> id = DeviceKeyLines::deviceIdOfLine(line)) {
          const auto it = expected.constFind(*id);
          return it == expected.cend() || prefix != *it;
        }
        return legacyAt && prefix == legacyAt;
      },
      lines);
  co_await std::move(replacing);

  // The legacy key's line is gone: the published host no longer logs in with it.
  if (legacy) {
    const auto host = s_.vault->byId<HostItem>(s_.localHostId());
    if (host && host->sshKeyId() == legacy->id()) {
      QCoro::Task<void> storing = s_.vault->upsert(host->copyWith({.clearSshKey = true}));
      co_await std::move(storing);
    }
  }
}

QCoro::Task<void> ComputerAuthorization::authorizeKey(SshKeyItemPtr key) {
  // The preview falls back to the raw key text; appending that could write a second,
  // unrestricted entry from a key text holding a line break.
  if (!safePrefix(key->publicKey())) {
    throw InvalidArgumentError(QStringLiteral("keyId"), QStringLiteral("not an authorized_keys line"), key->id());
  }
  QCoro::Task<void> appending = s_.share->appendAuthorizedKey(linePreview(key));
  co_await std::move(appending);
}

QCoro::Task<void> ComputerAuthorization::revoke(const HostItem* host) {
  QSet<QString> prefixes;
  if (host) {
    for (const SshKeyItemPtr& key : keysOf(*host)) {
      if (const std::optional<QString> prefix = safePrefix(key->publicKey())) prefixes.insert(*prefix);
    }
  }
  if (const std::optional<QString> legacyAt = legacyPrefix()) prefixes.insert(*legacyAt);
  QCoro::Task<void> removing = s_.share->removeAuthorizedLines([prefixes](const QString& line) {
    if (DeviceKeyLines::deviceIdOfLine(line)) return true;
    // Only lines this system wrote: the user's own line for the same key stays.
    const std::optional<QString> prefix = AuthorizedKeyLines::keyPrefixOfLine(line);
    return prefix && prefixes.contains(*prefix) && writtenHere(line);
  });
  co_await std::move(removing);
}

QString ComputerAuthorization::linePreview(const SshKeyItemPtr& key) const {
  if (key) {
    const QString prefix = safePrefix(key->publicKey()).value_or(key->publicKey().trimmed());
    return kOptions + QLatin1Char(' ') + prefix + QLatin1Char(' ') + authorizedComment();
  }
  const std::optional<QString> id = s_.deviceKeys->deviceId();
  const QString deviceComment = DeviceKeyLines::comment(s_.deviceName(), id.value_or(QStringLiteral("<device>")));
  const SshKeyItemPtr own = s_.deviceKeys->current();
  if (!own) return kOptions + QStringLiteral(" ssh-ed25519 <new key> ") + deviceComment;
  try {
    return DeviceKeyLines::line(own->publicKey(), own->comment().value_or(deviceComment));
  } catch (const std::invalid_argument&) {
    return kOptions + QStringLiteral(" ssh-ed25519 <new key> ") + deviceComment;
  }
}

}  // namespace quorindal
