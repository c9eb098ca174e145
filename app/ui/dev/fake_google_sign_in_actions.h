#pragma once

// Google sign-in in the demo: no browser opens. The Google account always belongs to the demo
// account whose vault is this device's vault, so a sign-in on a fresh device asks for the demo
// master password, and one on a device with a vault signs in at once.

#include "api/google_sign_in_actions.h"
#include "core/lifetime.h"

namespace quorindal::demo {

class FakeAccountService;
class FakeVaultRepository;

class FakeGoogleSignInActions final : public GoogleSignInActions {
 public:
  static inline const QString kGoogleEmail = QStringLiteral("kestrel.demo@gmail.example.com");

  FakeGoogleSignInActions(FakeAccountService& account, FakeVaultRepository& vault) : account_(account), vault_(vault) {}
  ~FakeGoogleSignInActions() override { life_.end(); }

  // The demo never reports a cancelled sign-in; the link password and the code are not compared.
  QCoro::Task<std::optional<GoogleSignInOutcome>> signIn(std::optional<QString> linkPassword,
                                                         std::optional<QString> masterPassword,
                                                         std::optional<QString> totp) override;
  QCoro::Task<void> completePassword(QString password) override;
  QCoro::Task<void> cancel() override;
  QCoro::Task<bool> isLinked() override;
  QCoro::Task<void> unlink(QString password) override;
  std::optional<QString> linkEmail() const override { return kGoogleEmail; }
  std::optional<QString> pendingEmail() const override { return pending_; }

 private:
  QCoro::Task<void> pause(std::chrono::milliseconds delay);

  FakeAccountService& account_;
  FakeVaultRepository& vault_;
  bool linked_ = false;
  std::optional<QString> pending_;
  Lifetime life_;
};

}  // namespace quorindal::demo
