#pragma once

// An account service whose answers the test sets: each operation is recorded, then fails with
// the code put in `failWith` for it (once), else succeeds as the real service would for the
// status. A gate holds an operation until the test opens it.

#include "api/account_exception.h"
#include "api/account_service.h"
#include "api/account_service_impl.h"
#include "api/google_sign_in_actions.h"
#include "api/totp_actions.h"
#include "vault/vault_exception.h"

#include <QCoroSignal>
#include <QMap>
#include <QStringList>

namespace quorindal::test {

// A failure a fake operation throws: an account code, or "vault:<code>" for a vault failure.
inline void throwCode(const QString& code) {
  if (code.startsWith(QLatin1String("vault:"))) throw VaultException(code.mid(6));
  throw AccountException(code);
}

class FakeAccountService : public AccountService {
 public:
  const Notifier<AccountStatus>& status() const override { return status_; }
  bool loaded() const override { return loadedState; }
  const Notifier<SyncStatus>& syncStatus() const override { return sync_; }
  const Notifier<std::optional<QString>>& syncErrorCode() const override { return errorCode_; }
  const Notifier<std::optional<QString>>& syncErrorDetail() const override { return errorDetail_; }
  const Notifier<std::optional<QList<AccountDevice>>>& deviceList() const override { return deviceList_; }
  std::optional<QString> accountLocale() const override { return locale; }
  std::optional<QString> deviceId() const override { return thisDevice; }
  std::optional<QString> email() const override { return email_; }
  std::optional<QDateTime> lastSyncedAt() const override { return lastSynced; }

  void addDeviceResetHook(DeviceResetHook) override {}
  QCoro::Task<void> signOut(bool wipe) override {
    calls << (wipe ? QStringLiteral("signOut(wipe)") : QStringLiteral("signOut"));
    co_await fail("signOut");
    setStatus(AccountStatus::signedOut);
  }
  QCoro::Task<void> wipeDeviceData() override {
    calls << QStringLiteral("wipeDeviceData");
    co_await fail("wipeDeviceData");
  }
  QCoro::Task<void> syncNow() override {
    calls << QStringLiteral("syncNow");
    co_await fail("syncNow");
  }
  QCoro::Task<QList<AccountDevice>> devices() override {
    calls << QStringLiteral("devices");
    co_await fail("devices");
    QList<AccountDevice> rows = deviceRows;  // co_return moves from an lvalue
    co_return rows;
  }
  QCoro::Task<void> reportEvent(QString, QString, QString) override { co_return; }
  QCoro::Task<void> revokeDevice(QString id) override {
    calls << "revokeDevice(" + id + ")";
    co_await fail("revokeDevice");
    deviceRows.removeIf([&](const AccountDevice& d) { return d.id == id; });
  }
  QCoro::Task<AccountEventsPage> events(qint64 after, int limit) override {
    calls << QStringLiteral("events(%1,%2)").arg(after).arg(limit);
    co_return AccountEventsPage{};
  }
  QCoro::Task<void> updateLocale(QString language) override {
    calls << "updateLocale(" + language + ")";
    co_await fail("updateLocale");
    locale = language;
  }
  QCoro::Task<bool> productUpdates() override {
    calls << QStringLiteral("productUpdates");
    co_await fail("productUpdates");
    co_return news;
  }
  QCoro::Task<void> setProductUpdates(bool on) override {
    calls << QStringLiteral("setProductUpdates(%1)").arg(on);
    co_await fail("setProductUpdates");
    news = on;
  }
  QCoro::Task<void> registerAccount(QString email, QString password) override {
    calls << "register(" + email + "," + password + ")";
    co_await fail("register");
    email_ = email;
    setStatus(AccountStatus::awaitingEmailVerification);
  }
  QCoro::Task<void> verifyEmail(QString code) override {
    calls << "verifyEmail(" + code + ")";
    co_await fail("verifyEmail");
    setStatus(AccountStatus::signedIn);
  }
  QCoro::Task<void> resendCode() override {
    calls << QStringLiteral("resendCode");
    co_await fail("resendCode");
  }
  QCoro::Task<void> signIn(QString email, QString password, std::optional<QString> totp) override {
    calls << "signIn(" + email + "," + password + "," + totp.value_or(QStringLiteral("<none>")) + ")";
    co_await fail("signIn");
    email_ = email;
    setStatus(AccountStatus::signedIn);
  }
  QCoro::Task<void> deleteAccount(QString password) override {
    calls << "deleteAccount(" + password + ")";
    co_await fail("deleteAccount");
    email_.reset();
    setStatus(AccountStatus::signedOut);
  }
  void onAppResumed() override { calls << QStringLiteral("onAppResumed"); }

  void setStatus(AccountStatus status) { status_.set(status); }
  // Reads the kept state as the real service does: its status is set, then followers are told
  // once more with the state read.
  void finishLoading(AccountStatus kept) {
    setStatus(kept);
    loadedState = true;
    Q_EMIT status_.changed();
  }
  bool loadedState = true;
  std::optional<QString> thisDevice;  // this device's id on the account
  void setSync(SyncStatus status) { sync_.set(status); }
  void setErrorCode(std::optional<QString> code) { errorCode_.set(std::move(code)); }
  void setEmail(std::optional<QString> email) { email_ = std::move(email); }

  // Holds the named operation until release() (one at a time).
  void hold(const QString& operation) { held_ = operation; }
  void release() {
    held_.clear();
    Q_EMIT gate_.changed();
  }

  QStringList calls;
  QMap<QString, QStringList> failWith;  // operation → codes, the first thrown at the next call
  QList<AccountDevice> deviceRows;
  bool news = true;
  std::optional<QString> locale;
  std::optional<QDateTime> lastSynced;

 private:
  QCoro::Task<void> fail(const char* operation) {
    const QString name = QString::fromLatin1(operation);
    while (held_ == name) co_await qCoro(&gate_, &NotifierSignals::changed);
    QStringList& codes = failWith[name];
    if (!codes.isEmpty()) throwCode(codes.takeFirst());
  }

  Notifier<AccountStatus> status_{AccountStatus::signedOut};
  Notifier<SyncStatus> sync_{SyncStatus::idle};
  Notifier<std::optional<QString>> errorCode_;
  Notifier<std::optional<QString>> errorDetail_;
  Notifier<std::optional<QList<AccountDevice>>> deviceList_;
  std::optional<QString> email_;
  QString held_;
  NotifierSignals gate_;
};

// Two-factor actions that record their calls and throw the codes put in `fail`, in order.
class FakeTotpActions : public TotpActions {
 public:
  QCoro::Task<bool> isEnabled() override {
    ++loads;
    if (!fail.isEmpty()) throwCode(fail.takeFirst());
    co_return enabled;
  }
  QCoro::Task<TotpEnrolment> enable(QString password) override {
    calls << "enable(" + password + ")";
    if (!fail.isEmpty()) throwCode(fail.takeFirst());
    co_return TotpEnrolment{"JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP", "otpauth://totp/Quorindal:ada?secret=JBSW"};
  }
  QCoro::Task<QStringList> confirm(QString code) override {
    calls << "confirm(" + code + ")";
    if (!fail.isEmpty()) throwCode(fail.takeFirst());
    enabled = true;
    co_return QStringList{"aaaa-1111", "bbbb-2222"};
  }
  QCoro::Task<void> disable(QString code, QString password) override {
    calls << "disable(" + code + "," + password + ")";
    if (!fail.isEmpty()) throwCode(fail.takeFirst());
    enabled = false;
    co_return;
  }
  bool enabled = false;
  int loads = 0;
  QStringList calls;
  QStringList fail;
};

// Google sign-in whose outcomes the test lines up: each signIn takes the next of `answers`
// ("cancelled", "signedIn", "passwordRequired", or a failure code as throwCode takes it);
// completePassword throws the next of `completeFail` (none left: it succeeds).
class FakeGoogleSignInActions : public GoogleSignInActions {
 public:
  QCoro::Task<std::optional<GoogleSignInOutcome>> signIn(std::optional<QString> link, std::optional<QString> master,
                                                         std::optional<QString> totp) override {
    const auto shown = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("-")); };
    calls << "signIn(" + shown(link) + "," + shown(master) + "," + shown(totp) + ")";
    const QString answer = answers.isEmpty() ? QStringLiteral("signedIn") : answers.takeFirst();
    if (answer == QLatin1String("cancelled")) co_return std::nullopt;
    if (answer == QLatin1String("signedIn")) co_return GoogleSignInOutcome::signedIn;
    if (answer == QLatin1String("passwordRequired")) co_return GoogleSignInOutcome::passwordRequired;
    throwCode(answer);
    co_return std::nullopt;
  }
  QCoro::Task<void> completePassword(QString password) override {
    calls << "completePassword(" + password + ")";
    if (!completeFail.isEmpty()) throwCode(completeFail.takeFirst());
    co_return;
  }
  QCoro::Task<void> cancel() override {
    calls << QStringLiteral("cancel");
    co_return;
  }
  QCoro::Task<bool> isLinked() override { co_return false; }
  QCoro::Task<void> unlink(QString) override { co_return; }
  std::optional<QString> linkEmail() const override { return QStringLiteral("ada@example.com"); }
  std::optional<QString> pendingEmail() const override { return QStringLiteral("ada@gmail.com"); }

  QStringList answers;
  QStringList completeFail;
  QStringList calls;
};

}  // namespace quorindal::test
