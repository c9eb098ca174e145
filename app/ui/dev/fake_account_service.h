#pragma once

// The demo's account: no server behind it. Passwords are the demo vault's master password, one
// fixed code stands for every e-mailed and second-factor code, syncing is a short pause, and the
// devices come from the canned inventory.

#include "api/account_service.h"
#include "core/clock.h"
#include "core/lifetime.h"

namespace quorindal::demo {

class FakeVaultRepository;

class FakeAccountService final : public AccountService {
 public:
  static inline const QString kFixedCode = QStringLiteral("804917");

  FakeAccountService(FakeVaultRepository& vault, QString demoEmail);
  ~FakeAccountService() override;

  const Notifier<AccountStatus>& status() const override { return status_; }
  const Notifier<SyncStatus>& syncStatus() const override { return syncStatus_; }
  const Notifier<std::optional<QString>>& syncErrorCode() const override { return syncErrorCode_; }
  const Notifier<std::optional<QString>>& syncErrorDetail() const override { return syncErrorDetail_; }
  const Notifier<std::optional<QList<AccountDevice>>>& deviceList() const override { return deviceList_; }

  std::optional<QString> accountLocale() const override { return locale_; }
  std::optional<QString> deviceId() const override;
  std::optional<QString> email() const override { return email_; }
  std::optional<QDateTime> lastSyncedAt() const override { return lastSyncedAt_; }

  void addDeviceResetHook(DeviceResetHook hook) override { hooks_.append(std::move(hook)); }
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
  void onAppResumed() override {}

  // For the other fakes and the demo's start.
  void driveSignedIn(const QString& email);
  void driveSync(SyncStatus status, std::optional<QString> errorCode = std::nullopt);
  void signInForTests() { driveSignedIn(demoEmail_); }
  void setTotpRequired(bool required) { totpRequired_ = required; }
  bool isSignedIn() const { return status_.value() == AccountStatus::signedIn; }

 private:
  QCoro::Task<void> pause(std::chrono::milliseconds delay);
  void becomeSignedIn();

  FakeVaultRepository& vault_;
  QString demoEmail_;
  Notifier<AccountStatus> status_{AccountStatus::signedOut};
  Notifier<SyncStatus> syncStatus_{SyncStatus::disabled};
  Notifier<std::optional<QString>> syncErrorCode_;
  Notifier<std::optional<QString>> syncErrorDetail_;
  Notifier<std::optional<QList<AccountDevice>>> deviceList_;
  QList<AccountDevice> devices_;
  std::optional<QString> email_;
  std::optional<QDateTime> lastSyncedAt_;
  std::optional<QString> locale_ = QStringLiteral("fr");
  bool totpRequired_ = true;
  bool productUpdates_ = false;
  QList<AccountEvent> events_;
  QList<DeviceResetHook> hooks_;
  Lifetime life_;
};

}  // namespace quorindal::demo
