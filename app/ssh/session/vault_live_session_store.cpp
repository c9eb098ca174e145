#include "ssh/session/vault_live_session_store.h"

#include "vault/vault_ids.h"

namespace quorindal {

VaultLiveSessionStore::VaultLiveSessionStore(const Notifier<bool>& accountSignedIn, DeviceIdReader deviceId,
                                             QString deviceName, VaultRepository& vault, QObject* parent)
    : LiveSessionStore(parent),
      accountSignedIn_(accountSignedIn),
      deviceId_(std::move(deviceId)),
      deviceName_(std::move(deviceName)),
      vault_(vault) {
  connect(&vault_.revision(), &NotifierSignals::changed, this, &LiveSessionStore::changed);
  connect(&vault_.status(), &NotifierSignals::changed, this, &LiveSessionStore::changed);
  connect(&accountSignedIn_, &NotifierSignals::changed, this, &LiveSessionStore::changed);
}

QString VaultLiveSessionStore::deviceId() const {
  const std::optional<QString> id = deviceId_ ? deviceId_() : std::nullopt;
  return id.value_or(QString());
}

QList<LiveSessionItemPtr> VaultLiveSessionStore::all() const {
  if (!unlocked()) return {};
  return vault_.allOf<LiveSessionItem>();
}

bool VaultLiveSessionStore::available() const {
  return unlocked() && accountSignedIn_.value() && !deviceId().isEmpty();
}

QCoro::Task<void> VaultLiveSessionStore::upsert(LiveSessionItemPtr item) {
  QCoro::Task<void> write = vault_.upsert(std::move(item));
  co_await std::move(write);
}

QCoro::Task<void> VaultLiveSessionStore::remove(QString id) {
  QCoro::Task<void> write = vault_.remove(std::move(id));
  co_await std::move(write);
}

QString VaultLiveSessionStore::newId() const { return VaultIds::random(); }

bool VaultLiveSessionStore::canRecordKept() const { return unlocked(); }

}  // namespace quorindal
