/*
 * Implements the two-factor actions by delegating to an account service, which is held by
 * reference and must outlive this object.
 */
#pragma once

#include "api/totp_actions.h"

namespace quorindal {

// A reference member needs no full definition.
class AccountServiceImpl;

// Two-factor over the account service.
class EngineTotpActions : public TotpActions {
 public:
  explicit EngineTotpActions(AccountServiceImpl& account) : account_(account) {}

  QCoro::Task<bool> isEnabled() override;
  QCoro::Task<TotpEnrolment> enable(QString password) override;
  QCoro::Task<QStringList> confirm(QString code) override;
  QCoro::Task<void> disable(QString code, QString password) override;

 private:
  AccountServiceImpl& account_;
};

}  // namespace quorindal
