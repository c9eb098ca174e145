/*
 * Runs the Google sign-in as a chain of attempts. Each one goes through start(), which calls the
 * actions, sorts the outcome or the refusal code, and either ends with a state change or hands
 * over to a helper that asks for a password. Two helpers, askLinkProof() and createWithGoogle(),
 * feed the answer back into start(), whereas askAccountPassword() completes the pending session
 * itself in a loop. Since start() refuses to run while busy, busy has to be cleared before any
 * such hand-over. Coroutines check a lifetime guard after waiting, because the controller may have
 * been destroyed meanwhile.
 */
#include "ui/screens/account/google_sign_in_controller.h"

#include "api/account_exception.h"
#include "api/account_service_impl.h"
#include "api/google_sign_in_actions.h"
#include "vault/vault_exception.h"

namespace quorindal {

namespace {

bool is(const QString& code, const char* expected) { return code == QLatin1String(expected); }

// A failure that only gets a line under the button.
GoogleNote lineFor(const std::exception& failure) {
  // The first matching type wins, so the account and vault types are tried before the general
  // CodedException. A failure of none of these types is shown by its what() text.
  if (const auto* account = dynamic_cast<const AccountException*>(&failure)) {
    const QString& code = account->code();
    if (is(code, "conflict")) return {GoogleMessage::linkedElsewhere, {}};
    if (is(code, "google_unavailable")) return {GoogleMessage::unavailable, {}};
    // "invalid_credentials" gets this line only where no password dialog takes it over: start()
    // with a link password and askAccountPassword() both check for it first.
    if (is(code, "google_failed") || is(code, "invalid_credentials")) return {GoogleMessage::failed, {}};
    if (is(code, "totp_setup_required")) return {GoogleMessage::totpSetupRequired, {}};
    if (is(code, "rate_limited")) return {GoogleMessage::rateLimited, {}};
    if (is(code, "network")) return {GoogleMessage::networkUnavailable, {}};
    return {GoogleMessage::somethingWentWrong, code};
  }
  if (const auto* vault = dynamic_cast<const VaultException*>(&failure)) {
    if (is(vault->code(), "wrong_password")) return {GoogleMessage::wrongPassword, {}};
    return {GoogleMessage::vaultLocked, {}};
  }
  if (const auto* coded = dynamic_cast<const CodedException*>(&failure)) {
    return {GoogleMessage::somethingWentWrong, coded->code()};
  }
  return {GoogleMessage::somethingWentWrong, QString::fromUtf8(failure.what())};
}

// What an attempt ended with, taken out of the handler so the next step may wait.
struct Refusal {
  QString accountCode;  // empty for a failure that is not the account's
  GoogleNote line;
};

}  // namespace

// Actions and vault status are borrowed, not owned; the creator must keep both alive as long as
// the controller.
GoogleSignInController::GoogleSignInController(GoogleSignInActions* actions, const Notifier<VaultStatus>& vaultStatus,
                                               Host host, QObject* parent)
    : QObject(parent), actions_(actions), vaultStatus_(vaultStatus), host_(std::move(host)) {}

// Makes the guards held by suspended coroutines report gone(), so that they return without
// touching members.
GoogleSignInController::~GoogleSignInController() { life_.end(); }

// Publishes the flag to the block's own state first, then to the host's form.
void GoogleSignInController::setBusy(bool on) {
  state_.update([on](GoogleSignInState& s) { s.busy = on; });
  if (host_.busy) host_.busy(on);
}

// A code counts only while its field is shown: " 123456 " is sent as "123456" then, but as no code
// at all when the field is hidden. Blank input also means no code.
QCoro::Task<void> GoogleSignInController::press(QString typedCode) {
  const QString code = typedCode.trimmed();
  QCoro::Task<void> starting = start(
      std::nullopt, std::nullopt, current().codeShown && !code.isEmpty() ? std::optional<QString>(code) : std::nullopt);
  co_await std::move(starting);
}

// One attempt. `linkPassword` proves ownership of an existing account, `masterPassword` creates a
// new one, and `totp` is the second-factor code; none of them set is the plain first press.
QCoro::Task<void> GoogleSignInController::start(std::optional<QString> linkPassword,
                                                std::optional<QString> masterPassword, std::optional<QString> totp) {
  if (!actions_ || current().busy) co_return;
  // After a link password was refused for lack of a code, the next press brings only the code, and
  // the password is filled in here. It is then forgotten whether used or not, so an attempt
  // without a code also drops it; another code refusal stores it again.
  if (!linkPassword && totp) linkPassword = rememberedLink_;
  rememberedLink_.reset();
  state_.update([](GoogleSignInState& s) {
    s.error.reset();
    s.codeError.reset();
  });
  setBusy(true);
  const LifetimeGuard guard = life_.guard();
  std::optional<GoogleSignInOutcome> outcome;
  std::optional<Refusal> refusal;
  // C++ does not allow co_await inside a catch handler, so the handler only records the refusal
  // and the follow-up dialogs run after the try block.
  try {
    QCoro::Task<std::optional<GoogleSignInOutcome>> signingIn = actions_->signIn(linkPassword, masterPassword, totp);
    outcome = co_await std::move(signingIn);
  } catch (const std::exception& error) {
    const auto* account = dynamic_cast<const AccountException*>(&error);
    refusal = Refusal{account ? account->code() : QString(), lineFor(error)};
  }
  // Comes before anything else because every path below touches members.
  if (guard.gone()) co_return;

  if (!refusal) {
    if (!outcome) {
      setBusy(false);  // Google's page was closed: nothing to say
      co_return;
    }
    if (*outcome == GoogleSignInOutcome::signedIn) {
      state_.update([](GoogleSignInState& s) { s.codeShown = false; });
      Q_EMIT codeCleared();
      if (host_.signedIn) host_.signedIn();
    } else {
      setBusy(false);
      QCoro::Task<void> asking = askAccountPassword();
      co_await std::move(asking);
    }
  } else {
    const QString& code = refusal->accountCode;
    if (is(code, "totp_required") || is(code, "totp_invalid")) {
      rememberedLink_ = linkPassword;
      const GoogleMessage message =
          is(code, "totp_required") ? GoogleMessage::codeRequired : GoogleMessage::codeRefused;
      state_.update([message](GoogleSignInState& s) {
        s.codeShown = true;
        s.codeError = GoogleNote{message, {}};
      });
    } else if (is(code, "account_not_found")) {
      setBusy(false);
      QCoro::Task<void> creating = createWithGoogle();
      co_await std::move(creating);
    } else if (is(code, "link_proof_required")) {
      setBusy(false);
      QCoro::Task<void> asking = askLinkProof(totp, std::nullopt);
      co_await std::move(asking);
    } else if (is(code, "invalid_credentials") && linkPassword) {
      setBusy(false);
      QCoro::Task<void> asking = askLinkProof(totp, GoogleNote{GoogleMessage::passwordDoesNotOpen, {}});
      co_await std::move(asking);
    } else if (is(code, "device_other_account") && host_.offerWipe) {
      setBusy(false);
      std::optional<GoogleNote> failed;
      try {
        // The retry repeats this attempt with copies of its arguments. It runs start() again,
        // which is why busy was cleared first.
        QCoro::Task<bool> offering = host_.offerWipe(
            [this, linkPassword, masterPassword, totp] { return start(linkPassword, masterPassword, totp); });
        co_await std::move(offering);
      } catch (const std::exception& error) {
        failed = lineFor(error);
      }
      if (guard.gone()) co_return;
      if (failed) state_.update([&](GoogleSignInState& s) { s.error = failed; });
    } else {
      state_.update([&](GoogleSignInState& s) { s.error = refusal->line; });
    }
  }
  // Reached by branches that did and did not clear busy, so the flag is tested to spare the host a
  // second call. gone() is asked first, as current() reads a member.
  if (!guard.gone() && current().busy) setBusy(false);
}

// Asks for the existing account's password and repeats the attempt with the same code. start() may
// call back here after a wrong password; cancelling ends the cycle.
QCoro::Task<void> GoogleSignInController::askLinkProof(std::optional<QString> totp, std::optional<GoogleNote> error) {
  if (!host_.askPassword) co_return;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = host_.askPassword(
      GooglePasswordAsk{GooglePasswordKind::link, actions_->linkEmail().value_or(QString()), std::move(error)});
  const std::optional<QString> password = co_await std::move(asking);
  if (!password || guard.gone()) co_return;
  QCoro::Task<void> retrying = start(password, std::nullopt, totp);
  co_await std::move(retrying);
}

// Creates the account with this vault's master password, which needs an unlocked vault; any other
// status ends in a note.
QCoro::Task<void> GoogleSignInController::createWithGoogle() {
  if (vaultStatus_.value() != VaultStatus::unlocked) {
    state_.update([](GoogleSignInState& s) { s.error = GoogleNote{GoogleMessage::createVaultFirst, {}}; });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  // Text already typed in the host's form is used without a dialog. An empty field, or a host
  // without one, leads to the dialog, whose answer is passed on even if empty.
  std::optional<QString> password = host_.passwordSource ? host_.passwordSource() : QString();
  if (password->isEmpty()) {
    password.reset();
    if (host_.askPassword) {
      QCoro::Task<std::optional<QString>> asking =
          host_.askPassword(GooglePasswordAsk{GooglePasswordKind::create, QString(), std::nullopt});
      password = co_await std::move(asking);
    }
  }
  if (!password || guard.gone()) co_return;
  QCoro::Task<void> creating = start(std::nullopt, password, std::nullopt);
  co_await std::move(creating);
}

// Loops until the password opens the vault, the user cancels, or another kind of failure ends it.
QCoro::Task<void> GoogleSignInController::askAccountPassword() {
  if (!host_.askPassword) co_return;
  const LifetimeGuard guard = life_.guard();
  std::optional<GoogleNote> error;
  for (;;) {
    QCoro::Task<std::optional<QString>> asking = host_.askPassword(
        GooglePasswordAsk{GooglePasswordKind::account, actions_->pendingEmail().value_or(QString()), error});
    const std::optional<QString> password = co_await std::move(asking);
    if (guard.gone()) co_return;
    if (!password) {
      // The pending Google session is logged out on the server.
      try {
        QCoro::Task<void> cancelling = actions_->cancel();
        co_await std::move(cancelling);
      } catch (const std::exception&) {
        // the server forgets a pending session by itself
      }
      co_return;
    }
    // Busy covers just the request, not the time the dialog is open.
    setBusy(true);
    std::optional<Refusal> refusal;
    try {
      QCoro::Task<void> completing = actions_->completePassword(*password);
      co_await std::move(completing);
    } catch (const std::exception& failure) {
      const auto* account = dynamic_cast<const AccountException*>(&failure);
      refusal = Refusal{account ? account->code() : QString(), lineFor(failure)};
    }
    if (guard.gone()) co_return;
    if (!refusal) {
      if (host_.signedIn) host_.signedIn();
      setBusy(false);
      co_return;
    }
    setBusy(false);
    if (is(refusal->accountCode, "vault_key_mismatch") || is(refusal->accountCode, "invalid_credentials")) {
      error = GoogleNote{GoogleMessage::passwordDoesNotOpen, {}};
      continue;
    }
    // The pending session stays: the next attempt replaces it.
    const GoogleNote line = is(refusal->accountCode, "network") || refusal->accountCode.isEmpty()
                                ? refusal->line
                                : GoogleNote{GoogleMessage::somethingWentWrong, refusal->accountCode};
    // Network trouble and failures that are not the account's keep their own line. Other codes get
    // the general text, so "rate_limited" appears here as the detail of somethingWentWrong and not
    // as the rate-limit message.
    state_.update([&](GoogleSignInState& s) { s.error = line; });
    co_return;
  }
}

}  // namespace quorindal
