/*
 * Runs the account section's requests and folds their outcomes into one observable
 * AccountSectionState, which the widget follows. Changes in the service's account and sync status
 * come in through onStatus and onSyncStatus; user actions come in as coroutines that mark the
 * state, await the service and write the result back. Each coroutine that touches the controller
 * after an await takes a LifetimeGuard first and stops once the controller is gone. The busy flag
 * keeps submit, verify and deleteAccount from overlapping. The wipe offer, two-factor dialog and
 * demo entry are injected callbacks, and the code runs without them.
 */
#include "ui/screens/account/account_section_controller.h"

#include "api/totp_actions.h"

#include <QRegularExpression>

namespace quorindal {

bool isPlausibleEmail(const QString& email) {
  static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return pattern.match(email).hasMatch();
}

// Handles the present status itself, since the notifiers are only connected for later changes.
// lastSync_ starts from the present sync status so that the first change is compared with a real
// predecessor. An expired session only selects sign-in mode here: prepareSignInAgain would reach
// nobody, as no receiver can be connected before construction ends.
AccountSectionController::AccountSectionController(AccountService& account, TotpActions* totp, QObject* parent)
    : QObject(parent), account_(account), totp_(totp), lastSync_(account.syncStatus().value()) {
  connect(&account_.status(), &NotifierSignals::changed, this, [this] { onStatus(account_.status().value()); });
  connect(&account_.syncStatus(), &NotifierSignals::changed, this,
          [this] { onSyncStatus(account_.syncStatus().value()); });
  const AccountStatus status = account_.status().value();
  if (status == AccountStatus::signedIn) loadTotp();
  if (status == AccountStatus::sessionExpired) state_.update([](AccountSectionState& s) { s.createMode = false; });
}

// Ends the lifetime before the members go, so a coroutine still waiting on the service finds its
// guard gone and leaves state_ alone.
AccountSectionController::~AccountSectionController() { life_.end(); }

// Leaving the signed-in status forgets the two-factor result, so the next sign-in doesn't begin
// with the previous account's answer.
void AccountSectionController::onStatus(AccountStatus status) {
  if (status == AccountStatus::signedIn) {
    loadTotp();
    return;
  }
  state_.update([](AccountSectionState& s) {
    s.totpEnabled.reset();
    s.totpLoadFailed = false;
  });
  if (status == AccountStatus::sessionExpired) {
    state_.update([](AccountSectionState& s) { s.createMode = false; });
    Q_EMIT prepareSignInAgain();
  }
}

// Retries a failed two-factor load once the connection returns. Only the step out of offline
// counts: offline to another value reloads, and the change after that doesn't, because lastSync_
// has moved on.
void AccountSectionController::onSyncStatus(SyncStatus status) {
  const SyncStatus before = lastSync_;
  lastSync_ = status;
  if (before == SyncStatus::offline && status != SyncStatus::offline && current().totpLoadFailed) loadTotp();
}

// The error and the code request belong to an attempt made in the former mode, so both go with it.
void AccountSectionController::setCreateMode(bool create) {
  state_.update([create](AccountSectionState& s) {
    s.createMode = create;
    s.error.reset();
    s.needsCode = false;
  });
}

QCoro::Task<void> AccountSectionController::submit(QString email, QString password, QString code) {
  // No suspension lies between this test and setting busy below, so a second click can't slip in a
  // parallel submission.
  if (current().busy) co_return;
  email = email.trimmed();
  if (!isPlausibleEmail(email)) {
    state_.update([](AccountSectionState& s) { s.error = AccountFailure{AccountFailure::Kind::invalidEmail, {}}; });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](AccountSectionState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<AccountFailure> failure;
  try {
    if (current().createMode) {
      QCoro::Task<void> registering = account_.registerAccount(email, password);
      co_await std::move(registering);
    } else {
      // Runs only for sign-ins. When the callback takes over, busy ends without signedIn being
      // emitted; when it answers false, the normal sign-in follows with the same credentials.
      if (demoEntry_) {
        QCoro::Task<bool> entering = demoEntry_(email, password);
        const bool entered = co_await std::move(entering);
        if (guard.gone()) co_return;
        if (entered) {
          state_.update([](AccountSectionState& s) { s.busy = false; });
          co_return;
        }
      }
      // An empty code field means that no code is sent, as on a first attempt.
      const std::optional<QString> totp = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
      bool declined = false;
      // C++ forbids co_await inside a catch handler, so the exception is kept here and dealt with
      // after the handler, where the wipe offer can be awaited.
      std::exception_ptr refused;
      bool otherAccount = false;
      try {
        QCoro::Task<void> signing = account_.signIn(email, password, totp);
        co_await std::move(signing);
      } catch (const std::exception& error) {
        refused = std::current_exception();
        otherAccount = isDeviceOtherAccount(accountFailureOf(error));
      }
      if (refused) {
        // Without another account's data, a wipe callback or a living controller there is nothing
        // to offer, and the refusal goes on to the outer handler as an ordinary failure.
        if (!otherAccount || !wipeOffer_ || guard.gone()) std::rethrow_exception(refused);
        // The retry captures the service pointer and copies of the credentials instead of this, so
        // it doesn't reach through the controller if that goes away during the offer.
        AccountService* account = &account_;
        std::function<QCoro::Task<void>()> again = [account, email, password, totp]() -> QCoro::Task<void> {
          QCoro::Task<void> retrying = account->signIn(email, password, totp);
          co_await std::move(retrying);
        };
        QCoro::Task<bool> offering = wipeOffer_(std::move(again));
        declined = !co_await std::move(offering);
      }
      // Emitted while busy is still set. A user who declined the wipe gets neither this signal nor
      // an error: the form just becomes usable again.
      if (!declined && !guard.gone()) Q_EMIT signedIn();
    }
  } catch (const std::exception& error) {
    failure = accountFailureOf(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](AccountSectionState& s) {
    s.busy = false;
    if (!failure) return;
    // The code request is also kept as the error. needsCode then stays set through later attempts
    // until setCreateMode clears it.
    if (failure->kind == AccountFailure::Kind::account && failure->code == QLatin1String("totp_required")) {
      s.needsCode = true;
    }
    s.error = failure;
  });
}

QCoro::Task<void> AccountSectionController::verify(QString code) {
  if (current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](AccountSectionState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<AccountFailure> failure;
  try {
    QCoro::Task<void> verifying = account_.verifyEmail(code.trimmed());
    co_await std::move(verifying);
  } catch (const std::exception& error) {
    failure = accountFailureOf(error);
  }
  if (guard.gone()) co_return;
  // On success failure is empty, so the assignment leaves no error. Unlike signedIn in submit,
  // verified follows only after busy has ended.
  state_.update([&](AccountSectionState& s) {
    s.busy = false;
    s.error = failure;
  });
  if (!failure) Q_EMIT verified();
}

QCoro::Task<void> AccountSectionController::resend() {
  // No feedback either way: the user asks again when no code arrives.
  try {
    QCoro::Task<void> resending = account_.resendCode();
    co_await std::move(resending);
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): a failed resend shows nothing
  }
}

QCoro::Task<void> AccountSectionController::cancelVerification() {
  QCoro::Task<void> leaving = account_.signOut(false);
  co_await std::move(leaving);
}

// May be called at each showing. An empty device list is asked for again, whereas the product-news
// choice is read until it has a value, which a failed read also gives it.
void AccountSectionController::signedInViewShown() {
  if (account_.status().value() != AccountStatus::signedIn) return;
  if (current().devices.isEmpty()) loadDevices();
  if (!current().productUpdates && !current().productUpdatesLoading) loadProductUpdates();
}

QCoro::Task<void> AccountSectionController::loadDevices() {
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<QList<AccountDevice>> listing = account_.devices();
    QList<AccountDevice> devices = co_await std::move(listing);
    if (guard.gone()) co_return;
    state_.update([&](AccountSectionState& s) { s.devices = devices; });
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the list stays; the next showing asks again
  }
}

QCoro::Task<void> AccountSectionController::loadProductUpdates() {
  const LifetimeGuard guard = life_.guard();
  // Set before the first suspension, so signedInViewShown doesn't start a second read while this
  // one runs.
  state_.update([](AccountSectionState& s) { s.productUpdatesLoading = true; });
  std::optional<bool> choice;
  try {
    QCoro::Task<bool> reading = account_.productUpdates();
    choice = co_await std::move(reading);
  } catch (const std::exception&) {
    choice = false;  // shown off and usable, so the user may still choose
  }
  if (guard.gone()) co_return;
  state_.update([&](AccountSectionState& s) {
    s.productUpdates = choice;
    s.productUpdatesLoading = false;
  });
}

// Shows the new choice at once and takes it back if saving fails: with true stored, switching off
// shows false, and an exception restores true. Success writes nothing more.
QCoro::Task<void> AccountSectionController::setProductUpdates(bool on) {
  const LifetimeGuard guard = life_.guard();
  const std::optional<bool> before = current().productUpdates;
  state_.update([on](AccountSectionState& s) { s.productUpdates = on; });
  try {
    QCoro::Task<void> saving = account_.setProductUpdates(on);
    co_await std::move(saving);
  } catch (const std::exception&) {
    if (guard.gone()) co_return;
    state_.update([&](AccountSectionState& s) { s.productUpdates = before; });
  }
}

// Ends in one of three results: true, false, or empty with totpLoadFailed set, which lets
// onSyncStatus try again later.
QCoro::Task<void> AccountSectionController::loadTotp() {
  if (!totp_ || current().totpLoading) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](AccountSectionState& s) { s.totpLoading = true; });
  std::optional<bool> enabled;
  try {
    QCoro::Task<bool> asking = totp_->isEnabled();
    enabled = co_await std::move(asking);
  } catch (const std::exception&) {
    enabled.reset();
  }
  if (guard.gone()) co_return;
  state_.update([&](AccountSectionState& s) {
    s.totpEnabled = enabled;
    s.totpLoadFailed = !enabled.has_value();
    s.totpLoading = false;
  });
}

// An unknown state counts as disabled, so the dialog gets false. The new state is the opposite of
// what the dialog was given, not a fresh read: from false, a confirmed change stores true and
// emits totpToggled(true).
QCoro::Task<void> AccountSectionController::toggleTotp() {
  if (!totpDialog_) co_return;
  const LifetimeGuard guard = life_.guard();
  const bool wasEnabled = current().totpEnabled.value_or(false);
  QCoro::Task<bool> asking = totpDialog_(wasEnabled);
  const bool changed = co_await std::move(asking);
  if (!changed || guard.gone()) co_return;
  state_.update([wasEnabled](AccountSectionState& s) { s.totpEnabled = !wasEnabled; });
  Q_EMIT totpToggled(!wasEnabled);
}

QCoro::Task<void> AccountSectionController::revoke(QString deviceId) {
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<void> revoking = account_.revokeDevice(deviceId);
    co_await std::move(revoking);
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the list stays as it was
    co_return;
  }
  // The list is fetched anew instead of dropping the row here, so it shows what the service holds
  // after the revocation.
  if (guard.gone()) co_return;
  QCoro::Task<void> reloading = loadDevices();
  co_await std::move(reloading);
}

QCoro::Task<void> AccountSectionController::syncNow() {
  // A failed sync shows in the sync status itself.
  try {
    QCoro::Task<void> syncing = account_.syncNow();
    co_await std::move(syncing);
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the status line tells
  }
}

QCoro::Task<bool> AccountSectionController::deleteAccount(QString password) {
  if (current().busy) co_return false;
  const LifetimeGuard guard = life_.guard();
  state_.update([](AccountSectionState& s) { s.busy = true; });
  std::optional<AccountFailure> failure;
  try {
    QCoro::Task<void> deleting = account_.deleteAccount(password);
    co_await std::move(deleting);
  } catch (const std::exception& error) {
    failure = accountFailureOf(error);
  }
  // The outcome lives in the coroutine's own frame, so the caller still gets the right answer when
  // the controller is gone; only the state update is skipped.
  if (guard.gone()) co_return !failure;
  state_.update([&](AccountSectionState& s) {
    s.busy = false;
    if (failure) s.error = failure;
  });
  co_return !failure;
}

}  // namespace quorindal
