/*
 * Signs in with Google in two stages: the provider yields an identity, then the account service
 * takes its email and id token and answers with an outcome. The identity stays in held_ between
 * calls, so a retry can skip the first stage, and linkEmail() reports its address meanwhile.
 */
#include "engine/engine_google_sign_in.h"

namespace quorindal {

QCoro::Task<std::optional<GoogleSignInOutcome>> EngineGoogleSignInActions::signIn(std::optional<QString> linkPassword,
                                                                                  std::optional<QString> masterPassword,
                                                                                  std::optional<QString> totp) {
  const bool retry = linkPassword || masterPassword || totp;
  // The product is in microseconds: 299999 ms gives 299999000 and still counts as fresh, 300000 ms
  // gives 300000000 and opens Google's page again.
  const bool fresh = held_ && heldAt_.msecsTo(clock_.now()) * 1000 <= kReuseMicros;
  if (!(retry && fresh)) {
    std::optional<GoogleIdentity> identity;
    try {
      QCoro::Task<std::optional<GoogleIdentity>> asking = provider_.signIn();
      identity = co_await std::move(asking);
    } catch (const GoogleIdentityException& failure) {
      throw AccountException(QStringLiteral("google_failed"), failure.code());
    }
    if (!identity) co_return std::nullopt;
    held_ = identity;
    heldAt_ = clock_.now();
  }
  // Copied because cancel() or completePassword() may empty held_ while the account call is
  // suspended.
  const GoogleIdentity identity = *held_;
  QCoro::Task<GoogleSignInOutcome> signingIn =
      account_.signInWithGoogle(identity.email, identity.idToken, linkPassword, masterPassword, totp);
  const GoogleSignInOutcome outcome = co_await std::move(signingIn);
  // Any other outcome, or an exception, keeps the identity for the retry.
  if (outcome == GoogleSignInOutcome::signedIn) held_.reset();
  co_return outcome;
}

QCoro::Task<void> EngineGoogleSignInActions::completePassword(QString password) {
  QCoro::Task<void> completing = account_.completeGoogleSignIn(std::move(password));
  co_await std::move(completing);
  held_.reset();
}

QCoro::Task<void> EngineGoogleSignInActions::cancel() {
  // Dropped before the wait, so it is gone even if the account call throws.
  held_.reset();
  QCoro::Task<void> cancelling = account_.cancelGoogleSignIn();
  co_await std::move(cancelling);
}

QCoro::Task<bool> EngineGoogleSignInActions::isLinked() {
  QCoro::Task<bool> asking = account_.googleLinked();
  co_return co_await std::move(asking);
}

QCoro::Task<void> EngineGoogleSignInActions::unlink(QString password) {
  QCoro::Task<void> unlinking = account_.unlinkGoogle(std::move(password));
  co_await std::move(unlinking);
  provider_.signOut();
}

std::optional<QString> EngineGoogleSignInActions::linkEmail() const {
  if (!held_) return std::nullopt;
  return held_->email;
}

}  // namespace quorindal
