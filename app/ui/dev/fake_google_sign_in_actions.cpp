#include "ui/dev/fake_google_sign_in_actions.h"

#include "api/account_exception.h"
#include "api/account_service_impl.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/vault_exception.h"

namespace quorindal::demo {

using namespace std::chrono_literals;

QCoro::Task<void> FakeGoogleSignInActions::pause(std::chrono::milliseconds delay) {
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(vault_.clock(), delay);
  co_await waiting;
  if (guard.gone()) throw AccountException(QStringLiteral("network"));
}

QCoro::Task<std::optional<GoogleSignInOutcome>> FakeGoogleSignInActions::signIn(std::optional<QString>,
                                                                                std::optional<QString> masterPassword,
                                                                                std::optional<QString>) {
  QCoro::Task<void> waiting = pause(400ms);
  co_await std::move(waiting);
  if (account_.syncStatus().value() == SyncStatus::offline) throw AccountException(QStringLiteral("network"));
  if (masterPassword && *masterPassword != vault_.masterPassword()) {
    throw VaultException(QStringLiteral("wrong_password"));
  }
  if (vault_.status().value() == VaultStatus::uninitialized) {
    pending_ = kGoogleEmail;
    co_return GoogleSignInOutcome::passwordRequired;
  }
  linked_ = true;
  account_.driveSignedIn(kGoogleEmail);
  co_return GoogleSignInOutcome::signedIn;
}

QCoro::Task<void> FakeGoogleSignInActions::completePassword(QString password) {
  QCoro::Task<void> waiting = pause(400ms);
  co_await std::move(waiting);
  if (!pending_) throw AccountException(QStringLiteral("validation_failed"));
  if (password != vault_.masterPassword()) throw AccountException(QStringLiteral("vault_key_mismatch"));
  const QString email = *std::exchange(pending_, std::nullopt);
  linked_ = true;
  if (vault_.status().value() == VaultStatus::uninitialized) {
    vault_.setStatus(VaultStatus::unlocked);
    vault_.bump();
  }
  account_.driveSignedIn(email);
}

QCoro::Task<void> FakeGoogleSignInActions::cancel() {
  pending_.reset();
  co_return;
}

QCoro::Task<bool> FakeGoogleSignInActions::isLinked() {
  QCoro::Task<void> waiting = pause(200ms);
  co_await std::move(waiting);
  if (!account_.isSignedIn()) throw AccountException(QStringLiteral("unauthenticated"));
  if (account_.syncStatus().value() == SyncStatus::offline) throw AccountException(QStringLiteral("network"));
  co_return linked_;
}

QCoro::Task<void> FakeGoogleSignInActions::unlink(QString password) {
  QCoro::Task<void> waiting = pause(300ms);
  co_await std::move(waiting);
  if (password != vault_.masterPassword()) throw VaultException(QStringLiteral("wrong_password"));
  if (!linked_) throw AccountException(QStringLiteral("conflict"));
  linked_ = false;
}

}  // namespace quorindal::demo
