#pragma once

// The account's second factor, recovery and the connector's grants in the demo: no server, the
// demo code "804917" and the demo vault's master password, the real services' failure codes.

#include "api/mcp_relay_actions.h"
#include "api/recovery_actions.h"
#include "api/totp_actions.h"
#include "core/lifetime.h"

namespace quorindal::demo {

class FakeAccountService;
class FakeVaultRepository;

class FakeTotpActions final : public TotpActions {
 public:
  FakeTotpActions(FakeAccountService& account, FakeVaultRepository& vault) : account_(account), vault_(vault) {}
  // Ending the lifetime first lets a coroutine still waiting in pause notice that the object is
  // gone and throw instead of going on.
  ~FakeTotpActions() override { life_.end(); }

  QCoro::Task<bool> isEnabled() override;
  QCoro::Task<TotpEnrolment> enable(QString password) override;
  QCoro::Task<QStringList> confirm(QString code) override;
  QCoro::Task<void> disable(QString code, QString password) override;

  static const QStringList& recoveryCodes();

 private:
  // Throws when signed out, offline or destroyed during the delay; a normal return means the
  // members may be used.
  QCoro::Task<void> pause(std::chrono::milliseconds delay);

  FakeAccountService& account_;
  FakeVaultRepository& vault_;
  bool enabled_ = false;
  // True from a successful enable until confirm accepts the code; confirm refuses to run without
  // it.
  bool pending_ = false;
  Lifetime life_;
};

class FakeRecoveryActions final : public RecoveryActions {
 public:
  FakeRecoveryActions(FakeVaultRepository& vault, FakeAccountService& account) : vault_(vault), account_(account) {}
  ~FakeRecoveryActions() override { life_.end(); }

  bool hasLocalRecovery() const override { return true; }
  QCoro::Task<void> recoverLocal(QString newPassword, QString recoveryKey) override;
  QCoro::Task<QString> rotateRecoveryKey(QString masterPassword) override;
  QCoro::Task<void> recoverAccountStart(QString email) override;
  QCoro::Task<void> recoverAccount(QString code, QString email, QString newPassword, QString recoveryKey) override;

 private:
  FakeVaultRepository& vault_;
  FakeAccountService& account_;
  Lifetime life_;
};

// Needs no lifetime member, because its methods finish without waiting for anything.
class FakeMcpRelay final : public McpRelayActions {
 public:
  explicit FakeMcpRelay(QDateTime now);
  ~FakeMcpRelay() override = default;

  QCoro::Task<McpRelayPoll> poll() override;
  // Accepts the answer and drops it.
  QCoro::Task<void> answer(QString, Json, std::optional<QString>, std::optional<QString>) override { co_return; }
  QCoro::Task<QList<McpGrantInfo>> grants() override;
  QCoro::Task<McpAuthorizationInfo> lookupAuthorization(QString userCode) override;
  QCoro::Task<void> approveAuthorization(QString authorizationId) override;
  QCoro::Task<void> denyAuthorization(QString) override { co_return; }
  QCoro::Task<void> revokeGrant(QString grantId) override;
  QCoro::Task<void> revokeAllGrants() override;

 private:
  QList<McpGrantInfo> grants_;  // newest first
};

}  // namespace quorindal::demo
