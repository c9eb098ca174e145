#pragma once

// The account service as the rest of the application sees it: sign-in state, synchronisation
// state, this device's id on the account, the hooks run when the device signs out or is wiped,
// and the account's devices, security events and settings. AccountServiceImpl implements it
// over the account server.

#include "api/account_types.h"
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

// Run at sign-out and at a device wipe, with the wipe flag.
using DeviceResetHook = std::function<QCoro::Task<void>(bool wipe)>;

class AccountService {
 public:
  virtual ~AccountService() = default;

  virtual const Notifier<AccountStatus>& status() const = 0;
  // Whether the state this device keeps (in the system's keychain) has been read. A desktop's
  // keychain may take a while, or first ask the user to unlock it: the screens do not wait for it.
  // Until then the status is signedOut; when it comes, status() notifies once more even if its
  // value stayed, and the operations below wait for it.
  virtual bool loaded() const { return true; }
  virtual const Notifier<SyncStatus>& syncStatus() const = 0;
  virtual const Notifier<std::optional<QString>>& syncErrorCode() const = 0;
  virtual const Notifier<std::optional<QString>>& syncErrorDetail() const = 0;
  // None until the devices were fetched, and again after sign-out.
  virtual const Notifier<std::optional<QList<AccountDevice>>>& deviceList() const = 0;

  virtual std::optional<QString> accountLocale() const = 0;
  // This device's id on the account; none when signed out.
  virtual std::optional<QString> deviceId() const = 0;
  virtual std::optional<QString> email() const = 0;
  // The end of the last successful sync; none before one.
  virtual std::optional<QDateTime> lastSyncedAt() const = 0;

  // Hooks run in registration order; a failing hook does not stop the others.
  virtual void addDeviceResetHook(DeviceResetHook hook) = 0;
  virtual QCoro::Task<void> signOut(bool wipeDeviceData = false) = 0;
  virtual QCoro::Task<void> wipeDeviceData() = 0;

  virtual QCoro::Task<void> syncNow() = 0;
  virtual QCoro::Task<QList<AccountDevice>> devices() = 0;
  virtual QCoro::Task<void> reportEvent(QString event, QString clientId, QString deviceName) = 0;
  virtual QCoro::Task<void> revokeDevice(QString id) = 0;
  virtual QCoro::Task<AccountEventsPage> events(qint64 after, int limit) = 0;
  // Tells the server the language the user chose; accountLocale() follows its answer.
  virtual QCoro::Task<void> updateLocale(QString language) = 0;
  virtual QCoro::Task<bool> productUpdates() = 0;
  virtual QCoro::Task<void> setProductUpdates(bool on) = 0;

  // Sign-up and sign-in with the master password; failures are AccountException or
  // VaultException ("locked", "wrong_password").
  virtual QCoro::Task<void> registerAccount(QString email, QString password) = 0;
  virtual QCoro::Task<void> verifyEmail(QString code) = 0;
  virtual QCoro::Task<void> resendCode() = 0;
  virtual QCoro::Task<void> signIn(QString email, QString password, std::optional<QString> totp = std::nullopt) = 0;
  virtual QCoro::Task<void> deleteAccount(QString password) = 0;
  // Schedules an immediate sync.
  virtual void onAppResumed() = 0;
};

}  // namespace quorindal
