#pragma once

// The creation of this device's vault, step by step: the master password, the vault, the
// recovery key shown once and one of its groups typed back, then quick unlock when the device
// offers it, and, when the user chose to create an account, the account registered with the same
// master password and its e-mailed code. From the vault's creation until the end the onboarding
// gate stays up, so the root keeps this screen although the vault is already open.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/gate_states.h"
#include "ui/screens/vault/vault_message.h"
#include "vault/quick_unlock_info.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

class AccountService;
class VaultRepository;

enum class OnboardingStep { password, recovery, confirm, quickUnlock, account, code };

struct OnboardingState {
  OnboardingStep step = OnboardingStep::password;
  QString recoveryKey;  // the printed key, once the vault exists
  bool busy = false;
  bool keyWrittenDown = false;
  int groupNumber = 1;  // the group of the key to type back, from 1
  std::optional<QuickUnlockMode> pickedMode;
  QString email;  // the address the account was registered with
  std::optional<ScreenMessage> error;
  bool operator==(const OnboardingState&) const = default;
};

// The step bar: how many segments, and which one is the current (from 0).
struct StepDots {
  int position = 0;
  int segments = 3;
  bool operator==(const StepDots&) const = default;
};
StepDots onboardingDots(OnboardingStep step, const std::optional<QuickUnlockInfo>& info, bool withAccount = false);

// A group of the recovery key typed back: blanks around it, letter case and the look-alikes
// O (for 0), I and L (for 1) are forgiven.
bool recoveryGroupMatches(const QString& typed, const QString& group);

class OnboardingController : public QObject {
  Q_OBJECT

 public:
  // Draws a whole number from 0 to `count` - 1.
  using Draw = std::function<int(int count)>;

  // With an account service the onboarding ends with the account's steps.
  OnboardingController(VaultRepository& vault, OnboardingGate& active, Draw draw = {}, QObject* parent = nullptr,
                       AccountService* account = nullptr);

  bool withAccount() const { return account_ != nullptr; }

  const Notifier<OnboardingState>& state() const { return state_; }
  const OnboardingState& current() const { return state_.value(); }

  // Step 1: refuses a weak password, then a confirmation that differs; otherwise creates the
  // vault and moves on to its recovery key.
  QCoro::Task<void> create(QString password, QString confirmation);
  // Step 2.
  void setKeyWrittenDown(bool on);
  void continueToConfirm();
  // Step 3: back to the key, or the group typed back (case, blanks and the look-alikes O, I, L
  // forgiven).
  void backToRecovery();
  void checkGroup(const QString& typed, const std::optional<QuickUnlockInfo>& info);
  // Step 4.
  void pickMode(QuickUnlockMode mode);
  QuickUnlockMode pickedMode(const std::optional<QuickUnlockInfo>& info) const;
  QCoro::Task<void> enableQuickUnlock(QuickUnlockMode mode);
  void later();
  // Step 5: the account, with the master password still typed in step 1.
  QCoro::Task<void> registerAccount(QString email, QString masterPassword);
  // Step 6: the e-mailed code; a new one on request (its outcome is not shown).
  QCoro::Task<void> verify(QString code);
  QCoro::Task<void> resendCode();
  // Steps 5 and 6: "Continue without an account for now". A registered account that was not
  // verified waits in the account service for its code.
  void withoutAccount();

 Q_SIGNALS:
  // Passing news on the way (quick unlock enabled before the account's steps).
  void notice(const ScreenMessage& toast);
  // The onboarding is over (the gate is down): show `toast`, forget the typed passwords.
  void finished(const ScreenMessage& toast);

 private:
  void finish(ScreenMessage toast);
  // Out of the security steps: to the account's, or the end.
  void afterSecurity(std::optional<ScreenMessage> message = std::nullopt);

  VaultRepository& vault_;
  AccountService* account_;
  OnboardingGate& active_;
  Draw draw_;
  Notifier<OnboardingState> state_;
  Lifetime life_;
};

}  // namespace quorindal
