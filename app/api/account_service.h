#pragma once

// The account service as the rest of the application sees it: sign-in state, synchronisation
// state, this device's id on the account, and the hooks run when the device signs out or is
// wiped. The implementation (AccountServiceImpl over the account server) comes with the
// account and sync subsystem; until then the engine has no account service.

#include "core/notifier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

enum class AccountStatus { signedOut, awaitingEmailVerification, signedIn, sessionExpired };
enum class SyncStatus { disabled, idle, syncing, offline, error };

// One device of the account, as the server lists it.
struct AccountDevice {
  QString id;
  std::optional<QString> name;
  std::optional<QString> platform;
  std::optional<QDateTime> lastSeenAt;
  bool current = false;
  std::optional<QString> lastIp;
  std::optional<QString> lastCountry;

  bool operator==(const AccountDevice&) const = default;
};

// Run at sign-out and at a device wipe, with the wipe flag.
using DeviceResetHook = std::function<QCoro::Task<void>(bool wipe)>;

class AccountService {
 public:
  virtual ~AccountService() = default;

  virtual const Notifier<AccountStatus>& status() const = 0;
  virtual const Notifier<SyncStatus>& syncStatus() const = 0;
  virtual const Notifier<std::optional<QString>>& syncErrorCode() const = 0;
  virtual const Notifier<std::optional<QString>>& syncErrorDetail() const = 0;
  // None until the devices were fetched, and again after sign-out.
  virtual const Notifier<std::optional<QList<AccountDevice>>>& deviceList() const = 0;

  virtual std::optional<QString> accountLocale() const = 0;
  // This device's id on the account; none when signed out.
  virtual std::optional<QString> deviceId() const = 0;
  virtual std::optional<QString> email() const = 0;

  // Hooks run in registration order; a failing hook does not stop the others.
  virtual void addDeviceResetHook(DeviceResetHook hook) = 0;
  virtual QCoro::Task<void> signOut(bool wipeDeviceData = false) = 0;
  virtual QCoro::Task<void> wipeDeviceData() = 0;

  virtual QCoro::Task<void> syncNow() = 0;
  virtual QCoro::Task<QList<AccountDevice>> devices() = 0;
  virtual QCoro::Task<void> reportEvent(QString event, QString clientId, QString deviceName) = 0;
  // Schedules an immediate sync.
  virtual void onAppResumed() = 0;
};

}  // namespace quorindal
