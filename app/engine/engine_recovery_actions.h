/*
 * Ties the recovery interface to a vault and an optional account service, testing the account
 * pointer at each call that can use it.
 */
#pragma once

#include "api/recovery_actions.h"

namespace quorindal {

class AccountServiceImpl;
class LocalVault;

// Recovery over this device's vault, and over the account when there is one.
class EngineRecoveryActions : public RecoveryActions {
 public:
  explicit EngineRecoveryActions(LocalVault& vault, AccountServiceImpl* account = nullptr)
      : vault_(vault), account_(account) {}

  bool hasLocalRecovery() const override;
  QCoro::Task<void> recoverLocal(QString newPassword, QString recoveryKey) override;
  QCoro::Task<QString> rotateRecoveryKey(QString masterPassword) override;
  QCoro::Task<void> recoverAccountStart(QString email) override;
  QCoro::Task<void> recoverAccount(QString code, QString email, QString newPassword, QString recoveryKey) override;

 private:
  // Neither object is owned here, so both must outlive this one; a null account_ makes rotation
  // use the vault.
  LocalVault& vault_;
  AccountServiceImpl* account_;
};

}  // namespace quorindal
