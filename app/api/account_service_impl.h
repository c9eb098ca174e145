#pragma once

// The account over the account server: sign-up with an e-mailed code, sign-in with the master
// password (the server only ever sees a key derived from it), the session and its loss, sync
// scheduling over the SyncEngine, sign-out, devices, events, settings, two-factor, recovery and
// the server side of a password change. Every key derived here is zero-filled once used.

#include "api/account_service.h"
#include "api/account_state.h"
#include "api/device_info.h"
#include "api/sync_engine.h"
#include "core/clock.h"
#include "core/crypto/kdf.h"
#include "core/lifetime.h"
#include "core/store_channel.h"

#include <QByteArray>
#include <QStringList>

#include <exception>
#include <memory>
#include <utility>

namespace quorindal {

class ApiClient;
class LocalVault;
class NetworkMonitor;
class PasswordChangeMaterial;
class SecureAccountStateStore;

// What the platform's Google sign-in gives: an identity token and the address it proves.
struct GoogleIdentity {
  QString idToken;
  QString email;
  QString toString() const { return QStringLiteral("GoogleIdentity(") + email + QStringLiteral(", token redacted)"); }
};

enum class GoogleSignInOutcome { signedIn, passwordRequired };

class AccountServiceImpl final : public AccountService {
 public:
  static constexpr std::chrono::seconds kSyncDelay{2};
  static constexpr std::chrono::seconds kSignOutSyncLimit{3};

  AccountServiceImpl(ApiClient& api, DeviceInfo device, QString locale, NetworkMonitor& network,
                     SecureAccountStateStore& store, StoreChannel channel, LocalVault& vault, Clock& clock);
  ~AccountServiceImpl() override;

  // Reads the state kept in the keychain; operations called meanwhile wait for it.
  QCoro::Task<void> init();

  // --- AccountService
  const Notifier<AccountStatus>& status() const override { return status_; }
  bool loaded() const override { return loaded_.value(); }
  const Notifier<SyncStatus>& syncStatus() const override { return syncStatus_; }
  const Notifier<std::optional<QString>>& syncErrorCode() const override { return syncErrorCode_; }
  const Notifier<std::optional<QString>>& syncErrorDetail() const override { return syncErrorDetail_; }
  const Notifier<std::optional<QList<AccountDevice>>>& deviceList() const override { return deviceList_; }
  std::optional<QString> accountLocale() const override { return accountLocale_; }
  std::optional<QString> deviceId() const override;
  std::optional<QString> email() const override;
  std::optional<QDateTime> lastSyncedAt() const override;
  void addDeviceResetHook(DeviceResetHook hook) override { resetHooks_.append(std::move(hook)); }
  QCoro::Task<void> signOut(bool wipeDeviceData = false) override;
  QCoro::Task<void> wipeDeviceData() override;
  QCoro::Task<void> syncNow() override;
  QCoro::Task<QList<AccountDevice>> devices() override;
  QCoro::Task<void> reportEvent(QString event, QString clientId, QString deviceName) override;
  QCoro::Task<void> revokeDevice(QString id) override;
  QCoro::Task<AccountEventsPage> events(qint64 after, int limit) override;
  QCoro::Task<void> updateLocale(QString language) override;
  QCoro::Task<bool> productUpdates() override;
  QCoro::Task<void> setProductUpdates(bool on) override;
  QCoro::Task<void> registerAccount(QString email, QString password) override;
  QCoro::Task<void> verifyEmail(QString code) override;
  QCoro::Task<void> resendCode() override;
  QCoro::Task<void> signIn(QString email, QString password, std::optional<QString> totp = std::nullopt) override;
  QCoro::Task<void> deleteAccount(QString password) override;
  void onAppResumed() override;

  // --- Two-factor, recovery, password change
  QCoro::Task<bool> totpEnabled();
  // (otpauth URL, secret)
  QCoro::Task<std::pair<QString, QString>> totpEnable(QString password);
  QCoro::Task<QStringList> totpConfirm(QString code);
  QCoro::Task<void> totpDisable(QString code, QString password);
  QCoro::Task<void> recoverStart(QString email);
  QCoro::Task<void> recoverFinish(QString code, QString email, QString newPassword, QString recoveryKey);
  // Renews the recovery key in the vault and, signed in, on the account (tried three times, 2 s
  // apart); an upload that still fails throws RecoveryUploadFailed with the new key.
  QCoro::Task<QString> rotateRecoveryKey(QString password);
  static constexpr int kRecoveryUploadAttempts = 3;

  // --- Google
  QCoro::Task<GoogleSignInOutcome> signInWithGoogle(QString email, QString idToken,
                                                    std::optional<QString> linkPassword = std::nullopt,
                                                    std::optional<QString> masterPassword = std::nullopt,
                                                    std::optional<QString> totp = std::nullopt);
  QCoro::Task<void> completeGoogleSignIn(QString password);
  QCoro::Task<void> cancelGoogleSignIn();
  QCoro::Task<bool> googleLinked();
  QCoro::Task<void> unlinkGoogle(QString password);
  std::optional<QString> pendingGoogleEmail() const;

  // For tests and the engine: the state as it is now, and the retry delay due next.
  const std::optional<AccountState>& state() const { return state_; }
  int consecutiveFailures() const { return failures_; }
  bool syncTimerActive() const { return syncTimer_ && syncTimer_->isActive(); }
  bool retryTimerActive() const { return retryTimer_ && retryTimer_->isActive(); }

 private:
  struct Flight;
  // A Google session waiting for the account's master password; never stored.
  struct PendingGoogle {
    QString email;
    std::optional<QString> userId;
    QString wrappedVaultKey;
    QString accessToken;
    QString refreshToken;
    QString toString() const {
      return QStringLiteral("_PendingGoogleSession(") + email + QStringLiteral(", redacted)");
    }
  };

  // --- state and session
  // Returns once init() has read the kept state; throws when the service went meanwhile.
  QCoro::Task<void> whenLoaded();
  QCoro::Task<void> readKeptState();
  QCoro::Task<void> writeState(AccountState next);
  QCoro::Task<void> login(QByteArray authKey, QString email, KdfParams kdf, QByteArray salt,
                          std::optional<QString> totp, std::optional<QByteArray> wrapKey);
  QCoro::Task<void> giveBack(QString accessToken);
  QCoro::Task<void> adoptSession(QString accessToken, QString email, QString refreshToken);
  QCoro::Task<void> adoptRotatedTokens(QString accessToken, QString refreshToken);
  QCoro::Task<void> handleSessionLost(AccountException failure);
  void cancelTimers();
  void assertVaultIsFor(const QString& email, const std::optional<QString>& id = std::nullopt) const;
  QCoro::Task<QByteArray> currentAuthKey(QString password);
  QCoro::Task<void> forwardPasswordChange(const PasswordChangeMaterial& material);
  void rememberLocale(const Json& user);
  void dropPendingAuthKey();

  // --- sync scheduling
  void scheduleSync(bool immediate = false);
  QCoro::Task<void> runSync();
  QCoro::Task<void> doRunSync();
  QCoro::Task<bool> vaultMatchesAccount();
  void scheduleRetry();
  void handleNetwork(bool online);
  void handleVaultStatus();
  QString reportSyncFailure(const QString& tag, const std::exception& failure, const QString& trace = {});
  QCoro::Task<void> runDeviceResetHooks(bool wipe);

  ApiClient& api_;
  DeviceInfo device_;
  QString locale_;
  NetworkMonitor& network_;
  SecureAccountStateStore& store_;
  StoreChannel channel_;
  LocalVault& vault_;
  Clock& clock_;
  SyncEngine sync_;

  std::optional<QString> accountLocale_;
  Notifier<AccountStatus> status_{AccountStatus::signedOut};
  Notifier<bool> loaded_{false};
  Notifier<SyncStatus> syncStatus_{SyncStatus::disabled};
  Notifier<std::optional<QString>> syncErrorCode_;
  Notifier<std::optional<QString>> syncErrorDetail_;
  Notifier<std::optional<QList<AccountDevice>>> deviceList_;
  std::optional<AccountState> state_;
  QByteArray pendingAuthKey_;
  ScheduledCallHandle syncTimer_;
  ScheduledCallHandle retryTimer_;
  int failures_ = 0;
  bool syncPending_ = false;
  std::shared_ptr<Flight> syncInFlight_;
  std::optional<QString> accountId_;
  QList<DeviceResetHook> resetHooks_;
  std::unique_ptr<PendingGoogle> pendingGoogle_;
  // Keychain writes go one after another; each writes the newest state.
  bool writing_ = false;
  Notifier<quint64> writesDone_{0};
  Lifetime life_;
};

}  // namespace quorindal
