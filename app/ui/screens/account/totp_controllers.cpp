/*
 * Drives turning two-factor authentication on and off as observable state that the dialogs draw.
 * Requests share one path: return at once if there are no actions or a request is running, mark
 * the state busy and clear old errors, await the call, then record the result or the failure.
 * Enrolment advances from password to scan to codes on success only, while disabling has no steps
 * and announces success by a signal. The free functions format secrets, recovery codes and
 * failures for display.
 */
#include "ui/screens/account/totp_controllers.h"

#include "l10n/app_localizations.h"
#include "ui/screens/account/account_texts.h"

namespace quorindal {

using namespace account_texts;

namespace {

// The failures the dialogs find before asking the server, in the words the server's would get.
const AccountFailure kEmptyPassword{AccountFailure::Kind::vault, QStringLiteral("wrong_password")};
const AccountFailure kBadCode{AccountFailure::Kind::account, QStringLiteral("totp_invalid")};

}  // namespace

// "ABCDEFGHIJ" becomes "ABCD EFGH IJ": the blank goes before every group but the first, and the
// last group may be shorter. An empty secret stays empty.
QString groupedSecret(const QString& secret) {
  QString grouped;
  for (int i = 0; i < secret.size(); i += 4) {
    if (i > 0) grouped += QLatin1Char(' ');
    grouped += secret.mid(i, 4);
  }
  return grouped;
}

// `index` counts from zero: index 0 gives " 1  " before the code, index 9 gives "10  ".
QString numberedCode(int index, const QString& code) { return QStringLiteral("%1  %2").arg(index + 1, 2).arg(code); }

// An account code without words of its own leaves the switch and gets the general message with the
// raw code as its detail. A vault failure never gets that far: any code but "wrong_password" reads
// as a locked vault.
QString totpMessage(const AppLocalizations& t, const AccountFailure& failure) {
  const QString& code = failure.code;
  switch (failure.kind) {
    case AccountFailure::Kind::account:
      if (code == QLatin1String("totp_invalid") || code == QLatin1String("validation_failed")) {
        return t.text(codeRefused);
      }
      if (code == QLatin1String("rate_limited")) return t.text(rateLimited);
      if (code == QLatin1String("network")) return t.text(networkUnavailable);
      if (code == QLatin1String("unauthenticated")) return t.text(wrongCredentials);
      if (code == QLatin1String("invalid_credentials")) return t.text(wrongPassword);
      break;
    case AccountFailure::Kind::vault:
      return t.text(code == QLatin1String("wrong_password") ? wrongPassword : vaultLocked);
    case AccountFailure::Kind::invalidEmail:
    case AccountFailure::Kind::other:
      break;
  }
  return t.text(somethingWentWrong, {{"detail", code}});
}

TotpEnrolController::TotpEnrolController(TotpActions* totp, QObject* parent) : QObject(parent), totp_(totp) {}

QCoro::Task<void> TotpEnrolController::submitPassword(QString password) {
  if (!totp_ || current().busy) co_return;
  if (password.isEmpty()) {
    state_.update([](TotpEnrolState& s) { s.error = kEmptyPassword; });
    co_return;
  }
  // Taken before the wait, because the controller may be destroyed during it. Both the normal and
  // the exception path then have to ask the guard before they touch `state_`.
  const LifetimeGuard guard = life_.guard();
  state_.update([](TotpEnrolState& s) {
    s.busy = true;
    s.error.reset();
  });
  try {
    QCoro::Task<TotpEnrolment> enabling = totp_->enable(password);
    const TotpEnrolment enrolment = co_await std::move(enabling);
    if (guard.gone()) co_return;
    // Secret, link, step and busy flag change in one update, so no observer sees the scan step
    // without its secret.
    state_.update([&](TotpEnrolState& s) {
      s.secret = enrolment.secret;
      s.otpauthUrl = enrolment.otpauthUrl;
      s.step = TotpEnrolStep::scan;
      s.busy = false;
    });
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    const AccountFailure failure = accountFailureOf(error);
    state_.update([&](TotpEnrolState& s) {
      s.busy = false;
      s.error = failure;
    });
  }
}

QCoro::Task<void> TotpEnrolController::submitCode(QString code) {
  if (!totp_ || current().busy) co_return;
  // Only the length is checked here; keeping the input to digits is left to the field's filter.
  if (code.size() != 6) {
    state_.update([](TotpEnrolState& s) { s.error = kBadCode; });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](TotpEnrolState& s) {
    s.busy = true;
    s.error.reset();
  });
  try {
    QCoro::Task<QStringList> confirming = totp_->confirm(code);
    const QStringList codes = co_await std::move(confirming);
    if (guard.gone()) co_return;
    state_.update([&](TotpEnrolState& s) {
      s.codes = codes;
      s.step = TotpEnrolStep::codes;
      s.busy = false;
    });
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    const AccountFailure failure = accountFailureOf(error);
    state_.update([&](TotpEnrolState& s) {
      s.busy = false;
      s.error = failure;
    });
  }
}

void TotpEnrolController::setCodesSaved(bool saved) {
  state_.update([saved](TotpEnrolState& s) { s.codesSaved = saved; });
}

TotpDisableController::TotpDisableController(TotpActions* totp, QObject* parent) : QObject(parent), totp_(totp) {}

QCoro::Task<void> TotpDisableController::disable(QString code, QString password) {
  if (!totp_ || current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](TotpDisableState& s) {
    s.busy = true;
    s.passwordError.reset();
    s.codeError.reset();
  });
  try {
    QCoro::Task<void> disabling = totp_->disable(code, password);
    co_await std::move(disabling);
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    const AccountFailure failure = accountFailureOf(error);
    state_.update([&](TotpDisableState& s) {
      s.busy = false;
      // A vault failure concerns the master password; every other one the code.
      if (failure.kind == AccountFailure::Kind::vault) {
        s.passwordError = failure;
      } else {
        s.codeError = failure;
      }
    });
    co_return;
  }
  // On success `busy` stays set, so a second request is refused while the listener closes the
  // dialog. The guard comes first because a destroyed controller must not emit.
  if (guard.gone()) co_return;
  Q_EMIT disabled();
}

}  // namespace quorindal
