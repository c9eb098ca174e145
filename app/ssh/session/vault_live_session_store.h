#pragma once

#include "core/notifier.h"
#include "ssh/session/live_session_store.h"
#include "vault/vault_repository.h"

#include <functional>
#include <optional>

namespace quorindal {

// The live-session records in the local vault.
//
// The account service is not part of this store: it is told only whether an account is
// signed in (an observable flag the engine derives from the account status) and the account's
// current id for this device.
class VaultLiveSessionStore final : public LiveSessionStore {
  Q_OBJECT
 public:
  using DeviceIdReader = std::function<std::optional<QString>()>;

  // Every argument must outlive the store.
  VaultLiveSessionStore(const Notifier<bool>& accountSignedIn, DeviceIdReader deviceId, QString deviceName,
                        VaultRepository& vault, QObject* parent = nullptr);

  QString deviceId() const override;
  QString name() const override { return deviceName_; }
  QList<LiveSessionItemPtr> all() const override;
  bool available() const override;
  QCoro::Task<void> upsert(LiveSessionItemPtr item) override;
  QCoro::Task<void> remove(QString id) override;
  QString newId() const override;
  bool canRecordKept() const override;

 private:
  bool unlocked() const { return vault_.status().value() == VaultStatus::unlocked; }

  const Notifier<bool>& accountSignedIn_;
  DeviceIdReader deviceId_;
  QString deviceName_;
  VaultRepository& vault_;
};

}  // namespace quorindal
