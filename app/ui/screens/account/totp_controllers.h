#pragma once

// Turning two-factor authentication on (master password, then the code of the authenticator
// app, then the recovery codes) and off (master password and a current code).

#include "api/totp_actions.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/account/account_failure.h"

#include <QObject>

#include <optional>

namespace quorindal {

enum class TotpEnrolStep { password, scan, codes };

struct TotpEnrolState {
  TotpEnrolStep step = TotpEnrolStep::password;
  QString secret;
  QString otpauthUrl;
  QStringList codes;
  bool busy = false;
  bool codesSaved = false;
  std::optional<AccountFailure> error;
  bool operator==(const TotpEnrolState&) const = default;
};

class TotpEnrolController : public QObject {
  Q_OBJECT

 public:
  explicit TotpEnrolController(TotpActions* totp, QObject* parent = nullptr);
  ~TotpEnrolController() override { life_.end(); }

  const Notifier<TotpEnrolState>& state() const { return state_; }
  const TotpEnrolState& current() const { return state_.value(); }

  QCoro::Task<void> submitPassword(QString password);
  QCoro::Task<void> submitCode(QString code);
  void setCodesSaved(bool saved);

 private:
  TotpActions* totp_;
  Notifier<TotpEnrolState> state_;
  Lifetime life_;
};

struct TotpDisableState {
  bool busy = false;
  std::optional<AccountFailure> passwordError;
  std::optional<AccountFailure> codeError;
  bool operator==(const TotpDisableState&) const = default;
};

class TotpDisableController : public QObject {
  Q_OBJECT

 public:
  explicit TotpDisableController(TotpActions* totp, QObject* parent = nullptr);
  ~TotpDisableController() override { life_.end(); }

  const Notifier<TotpDisableState>& state() const { return state_; }
  const TotpDisableState& current() const { return state_.value(); }

  QCoro::Task<void> disable(QString code, QString password);

 Q_SIGNALS:
  void disabled();

 private:
  TotpActions* totp_;
  Notifier<TotpDisableState> state_;
  Lifetime life_;
};

// The secret in groups of four, for typing it by hand.
QString groupedSecret(const QString& secret);
// One recovery code's line: its number right-aligned on two places, two blanks, the code.
QString numberedCode(int index, const QString& code);
// The two-factor dialogs' words for a failure.
QString totpMessage(const AppLocalizations& t, const AccountFailure& failure);

}  // namespace quorindal
