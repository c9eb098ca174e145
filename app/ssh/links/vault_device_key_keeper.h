#pragma once

// This device's own Ed25519 key: generated once per device and vault document, its private
// part sealed into the device's never-synced area of the vault document, its public part
// published as a DeviceKeyItem so the user's other devices can authorise it.

#include "core/clock.h"
#include "core/notifier.h"
#include "core/single_flight.h"
#include "ssh/links/device_key_keeper.h"

#include <QObject>

#include <functional>

namespace quorindal {

class LocalVault;

class VaultDeviceKeyKeeper final : public QObject, public DeviceKeyKeeper {
  Q_OBJECT
 public:
  struct Services {
    LocalVault* vault = nullptr;
    const Notifier<bool>* accountSignedIn = nullptr;
    std::function<std::optional<QString>()> currentDeviceId;  // none or "" when not known
    std::function<QString()> deviceName;
    Clock* clock = &Clock::system();
    QString productLabel = QStringLiteral("Quorindal");
  };

  explicit VaultDeviceKeyKeeper(Services services);

  SshKeyItemPtr current() const override;
  std::optional<QString> deviceId() const override;
  QCoro::Task<SshKeyItemPtr> ensure() override;

 Q_SIGNALS:
  // A key item was set or dropped.
  void changed();

 private:
  void onStatusChanged();
  QCoro::Task<void> ensureOnce();

  Services s_;
  SshKeyItemPtr current_;
  SingleFlight pending_;
};

}  // namespace quorindal
