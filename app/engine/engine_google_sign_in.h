#pragma once

#include "api/google_identity.h"
#include "api/google_sign_in_actions.h"

#include <QDateTime>

namespace quorindal {

// Google sign-in over the identity provider and the account service. An identity obtained less
// than 300 s ago is reused by a retry that brings a password or a code, so Google's page does not
// open again for it.
class EngineGoogleSignInActions : public GoogleSignInActions {
 public:
  static constexpr qint64 kReuseMicros = 299'999'999;

  EngineGoogleSignInActions(AccountServiceImpl& account, GoogleIdentityProvider& provider, Clock& clock)
      : account_(account), provider_(provider), clock_(clock) {}

  QCoro::Task<std::optional<GoogleSignInOutcome>> signIn(std::optional<QString> linkPassword,
                                                         std::optional<QString> masterPassword,
                                                         std::optional<QString> totp) override;
  QCoro::Task<void> completePassword(QString password) override;
  QCoro::Task<void> cancel() override;
  QCoro::Task<bool> isLinked() override;
  QCoro::Task<void> unlink(QString password) override;
  std::optional<QString> linkEmail() const override;
  std::optional<QString> pendingEmail() const override { return account_.pendingGoogleEmail(); }

 private:
  AccountServiceImpl& account_;
  GoogleIdentityProvider& provider_;
  Clock& clock_;
  std::optional<GoogleIdentity> held_;
  QDateTime heldAt_;
};

}  // namespace quorindal
