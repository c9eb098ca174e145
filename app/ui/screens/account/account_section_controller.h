#pragma once

// The account section's logic: which form the status calls for, the submission of the sign-up,
// sign-in and e-mail code forms, and, while signed in, the devices, the product-news choice, the
// two-factor state and the deletion of the account. The section's widget follows its state.

#include "api/account_service.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/account/account_failure.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace quorindal {

class TotpActions;

struct AccountSectionState {
  bool createMode = true;
  // A submission, a verification or a deletion runs.
  bool busy = false;
  // The server asked for a sign-in code: the code field shows.
  bool needsCode = false;
  std::optional<AccountFailure> error;

  // The signed-in view: empty or undetermined until loaded.
  QList<AccountDevice> devices;
  std::optional<bool> productUpdates;
  bool productUpdatesLoading = false;
  std::optional<bool> totpEnabled;
  bool totpLoading = false;
  bool totpLoadFailed = false;

  bool operator==(const AccountSectionState&) const = default;
};

class AccountSectionController : public QObject {
  Q_OBJECT

 public:
  // Asks whether to erase this device's data (another account's vault) and, when the user agrees,
  // erases it and runs `retry`; false when the user declined.
  using WipeOffer = std::function<QCoro::Task<bool>(std::function<QCoro::Task<void>()> retry)>;
  // Opens the two-factor dialog for the current state (disable when enabled, else enrol); true
  // when the change was made.
  using TotpDialog = std::function<QCoro::Task<bool>(bool enabled)>;
  // Given the trimmed e-mail and the password of a sign-in, before any request: true when it took
  // the sign-in over (the demo account's credentials restart into the demo).
  using DemoEntry = std::function<QCoro::Task<bool>(QString email, QString password)>;

  AccountSectionController(AccountService& account, TotpActions* totp, QObject* parent = nullptr);
  ~AccountSectionController() override;

  const Notifier<AccountSectionState>& state() const { return state_; }
  const AccountSectionState& current() const { return state_.value(); }
  AccountService& account() const { return account_; }
  bool hasTotp() const { return totp_ != nullptr; }

  void setWipeOffer(WipeOffer offer) { wipeOffer_ = std::move(offer); }
  void setTotpDialog(TotpDialog dialog) { totpDialog_ = std::move(dialog); }
  void setDemoEntry(DemoEntry entry) { demoEntry_ = std::move(entry); }

  // The create-or-sign-in choice of the signed-out form.
  void setCreateMode(bool create);
  QCoro::Task<void> submit(QString email, QString password, QString code);
  QCoro::Task<void> verify(QString code);
  QCoro::Task<void> resend();
  // Leaves the e-mail code form: the signed-out form returns.
  QCoro::Task<void> cancelVerification();

  // The loads that are due whenever the signed-in view is shown.
  void signedInViewShown();
  QCoro::Task<void> loadDevices();
  QCoro::Task<void> loadProductUpdates();
  QCoro::Task<void> setProductUpdates(bool on);
  QCoro::Task<void> loadTotp();
  QCoro::Task<void> toggleTotp();
  QCoro::Task<void> revoke(QString deviceId);
  QCoro::Task<void> syncNow();
  // True when the account is gone.
  QCoro::Task<bool> deleteAccount(QString password);

 Q_SIGNALS:
  // The sign-in went through: the password and code fields empty.
  void signedIn();
  // The e-mail code was taken: the password field empties.
  void verified();
  // The session expired: the e-mail field takes the service's address when it is empty.
  void prepareSignInAgain();
  // Two-factor authentication was turned on (true) or off (false) through its dialog.
  void totpToggled(bool enabled);

 private:
  void onStatus(AccountStatus status);
  void onSyncStatus(SyncStatus status);

  AccountService& account_;
  TotpActions* totp_;
  WipeOffer wipeOffer_;
  DemoEntry demoEntry_;
  TotpDialog totpDialog_;
  Notifier<AccountSectionState> state_;
  SyncStatus lastSync_;
  Lifetime life_;
};

// The address rule of the forms: a local part, one at sign, a domain with a dot, no blanks.
bool isPlausibleEmail(const QString& email);

}  // namespace quorindal
