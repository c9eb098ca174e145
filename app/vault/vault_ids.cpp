#include "vault/vault_ids.h"

#include <QUuid>

namespace quorindal {

namespace {

QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toLower(); }

bool isLowerHex(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

}  // namespace

QString VaultIds::random() { return uuidText(QUuid::createUuid()); }

bool VaultIds::isUuid(const QString& value) {
  if (value.size() != 36) return false;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? value[i] != QLatin1Char('-') : !isLowerHex(value[i])) return false;
  }
  return true;
}

QString VaultIds::derived(const QString& name) {
  static const QUuid ns(kNamespace);
  return uuidText(QUuid::createUuidV5(ns, name.toUtf8()));
}

const QString& VaultIds::myDevicesGroup() {
  static const QString id = derived(QStringLiteral("vault/group/my-devices"));
  return id;
}

QString VaultIds::devicePresence(const QString& deviceId, const QString& hostId) {
  return derived(QStringLiteral("device-presence/") + hostId + QLatin1Char('/') + deviceId);
}

QString VaultIds::deviceKey(const QString& deviceId) { return derived(QStringLiteral("device-key/") + deviceId); }

QString VaultIds::replacementFor(VaultItemType type) {
  return type == VaultItemType::settings ? kSettingsId : random();
}

}  // namespace quorindal
