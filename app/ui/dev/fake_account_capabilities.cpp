/*
 * Plays the account server's part for the second factor, for recovery and for the connector's
 * grants, on top of the fake account and the fake vault. Passwords are compared with the vault's
 * master password and codes with the fake account's fixed code, and failures are thrown as
 * exceptions with a code. Changes to the password or the sign-in state go into the vault and the
 * account, while the second factor's flags and the grants live in these objects. Delays run on the
 * vault's clock, so whoever controls that clock controls the waiting.
 */
#include "ui/dev/fake_account_capabilities.h"

#include "api/account_exception.h"
#include "core/crypto/recovery_key.h"
#include "ui/dev/demo_data.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/vault_exception.h"

#include <QRegularExpression>
#include <QUrl>

namespace quorindal::demo {

using namespace std::chrono_literals;

namespace {

const QString kTotpSecret = QStringLiteral("NVQG7RLA2MXKD5TCZEW3HPYJB4FUSI6O");
const QString kAuthorizationCode = QStringLiteral("T3HW9RBN");

}  // namespace

// The list is built on the first call and then shared by reference, so each successful confirm
// hands out the same ten codes.
const QStringList& FakeTotpActions::recoveryCodes() {
  static const QStringList codes{"k4d9-2mxq", "p7ra-8vzn", "c3tw-5hjb", "m8qe-1xsk", "v2ny-6dlf",
                                 "h5gu-9rct", "b1zo-4wpe", "t6js-3kmv", "f9lx-7aqd", "w2ec-0ngy"};
  return codes;
}

// Each second-factor call passes through here first, so being signed out or offline is reported
// before any delay and before a password or code is checked.
QCoro::Task<void> FakeTotpActions::pause(std::chrono::milliseconds delay) {
  if (!account_.isSignedIn()) throw AccountException(QStringLiteral("unauthenticated"));
  if (account_.syncStatus().value() == SyncStatus::offline) throw AccountException(QStringLiteral("network"));
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(vault_.clock(), delay);
  co_await waiting;
  // After the wait the object may have been destroyed. Throwing ends the calling method at its
  // co_await, before it can touch a member.
  if (guard.gone()) throw AccountException(QStringLiteral("network"));
}

QCoro::Task<bool> FakeTotpActions::isEnabled() {
  QCoro::Task<void> waiting = pause(200ms);
  co_await std::move(waiting);
  co_return enabled_;
}

QCoro::Task<TotpEnrolment> FakeTotpActions::enable(QString password) {
  QCoro::Task<void> waiting = pause(500ms);
  co_await std::move(waiting);
  if (password != vault_.masterPassword()) throw VaultException(QStringLiteral("wrong_password"));
  // This only opens the enrolment; the second factor stays off until confirm accepts a code.
  pending_ = true;
  const QString issuer = QStringLiteral("Quorindal");
  const QString account = account_.email().value_or(QStringLiteral("demo@example.com"));
  const auto encode = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  co_return TotpEnrolment{kTotpSecret, QStringLiteral("otpauth://totp/") + encode(issuer) + ':' + encode(account) +
                                           QStringLiteral("?secret=") + kTotpSecret + QStringLiteral("&issuer=") +
                                           encode(issuer) + QStringLiteral("&algorithm=SHA1&digits=6&period=30")};
}

QCoro::Task<QStringList> FakeTotpActions::confirm(QString code) {
  QCoro::Task<void> waiting = pause(500ms);
  co_await std::move(waiting);
  if (!pending_)
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("no enrolment in progress"));
  // A wrong code leaves the enrolment open, so the user can try again without calling enable once
  // more.
  if (code != FakeAccountService::kFixedCode) throw AccountException(QStringLiteral("totp_invalid"));
  pending_ = false;
  enabled_ = true;
  co_return recoveryCodes();
}

QCoro::Task<void> FakeTotpActions::disable(QString code, QString password) {
  QCoro::Task<void> waiting = pause(500ms);
  co_await std::move(waiting);
  // The password is checked first, so when both are wrong the caller gets "wrong_password".
  if (password != vault_.masterPassword()) throw VaultException(QStringLiteral("wrong_password"));
  if (code != FakeAccountService::kFixedCode) throw AccountException(QStringLiteral("totp_invalid"));
  enabled_ = false;
}

QCoro::Task<void> FakeRecoveryActions::recoverLocal(QString newPassword, QString recoveryKey) {
  // The unlock has to succeed first: a rejected key throws here, and the master password stays as
  // it was.
  QCoro::Task<void> unlocking = vault_.unlockWithRecoveryKey(recoveryKey);
  co_await std::move(unlocking);
  QCoro::Task<void> resetting = vault_.resetMasterPasswordAfterRecovery(newPassword);
  co_await std::move(resetting);
}

QCoro::Task<QString> FakeRecoveryActions::rotateRecoveryKey(QString masterPassword) {
  if (masterPassword != vault_.masterPassword()) throw VaultException(QStringLiteral("wrong_password"));
  QCoro::Task<QString> rotating = vault_.rotateRecoveryKey();
  QString key = co_await std::move(rotating);
  co_return key;
}

QCoro::Task<void> FakeRecoveryActions::recoverAccountStart(QString) {
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(vault_.clock(), 400ms);
  co_await waiting;
}

QCoro::Task<void> FakeRecoveryActions::recoverAccount(QString code, QString email, QString newPassword,
                                                      QString recoveryKey) {
  parseRecoveryKey(recoveryKey);  // a malformed key fails at once
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(vault_.clock(), 700ms);
  co_await waiting;
  // Checked before the vault and the account are used, as both are reached through members of this
  // object.
  if (guard.gone()) throw AccountException(QStringLiteral("network"));
  if (code != FakeAccountService::kFixedCode)
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("code"));
  // Both keys are normalised before the comparison, so it does not hang on how the key was typed.
  // When the vault has no issued key, the comparison is skipped and a well-formed key is enough.
  if (const std::optional<QString> issued = vault_.recoveryKey();
      issued &&
      FakeVaultRepository::normalizedRecoveryKey(*issued) != FakeVaultRepository::normalizedRecoveryKey(recoveryKey)) {
    throw AccountException(QStringLiteral("invalid_credentials"));
  }
  // The vault gets its new password and is unlocked before the account reports the sign-in, so
  // code reacting to that change finds the vault open.
  vault_.setMasterPassword(newPassword);
  vault_.setStatus(VaultStatus::unlocked);
  vault_.bump();
  account_.driveSignedIn(email);
}

// Seeds one grant with times three days (259,200 seconds) and twenty minutes (1,200 seconds)
// before the given moment.
FakeMcpRelay::FakeMcpRelay(QDateTime now) {
  grants_ << McpGrantInfo{QStringLiteral("grant-1"), QStringLiteral("Claude"), kThisDeviceName, now.addSecs(-259200),
                          now.addSecs(-1200)};
}

QCoro::Task<McpRelayPoll> FakeMcpRelay::poll() { co_return McpRelayPoll{{}, std::chrono::seconds(2)}; }

QCoro::Task<QList<McpGrantInfo>> FakeMcpRelay::grants() {
  QList<McpGrantInfo> copy = grants_;
  co_return copy;
}

QCoro::Task<McpAuthorizationInfo> FakeMcpRelay::lookupAuthorization(QString userCode) {
  // Case and separators are forgiven: "ab-12 c" becomes "AB12C" before the comparison.
  const QString code = userCode.toUpper().remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
  if (code != kAuthorizationCode) throw AccountException(QStringLiteral("not_found"));
  co_return McpAuthorizationInfo{QStringLiteral("auth-1"), QStringLiteral("Claude"), QStringLiteral("claude.ai")};
}

QCoro::Task<void> FakeMcpRelay::approveAuthorization(QString) {
  grants_.prepend(McpGrantInfo{QStringLiteral("grant-%1").arg(grants_.size() + 1), QStringLiteral("Claude"),
                               kThisDeviceName, QDateTime::currentDateTimeUtc(), std::nullopt});
  co_return;
}

QCoro::Task<void> FakeMcpRelay::revokeGrant(QString grantId) {
  // An unknown id removes nothing and is not an error.
  grants_.removeIf([&](const McpGrantInfo& grant) { return grant.id == grantId; });
  co_return;
}

QCoro::Task<void> FakeMcpRelay::revokeAllGrants() {
  grants_.clear();
  co_return;
}

}  // namespace quorindal::demo
