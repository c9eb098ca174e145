#pragma once

// The "Continue with Google" block's logic: one attempt after another, each refusal turned into
// the next step (a code field, one of three password dialogs, the offer to erase another
// account's data, or an error line). The dialogs, the erase offer and the toast are the host
// widget's, handed in.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "vault/vault_status.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

class GoogleSignInActions;

enum class GoogleMessage {
  codeRequired,
  codeRefused,
  passwordDoesNotOpen,
  createVaultFirst,
  linkedElsewhere,
  unavailable,
  failed,
  totpSetupRequired,
  rateLimited,
  networkUnavailable,
  wrongPassword,
  vaultLocked,
  somethingWentWrong,  // detail: the code or the failure's text
};

struct GoogleNote {
  GoogleMessage id;
  QString detail;
  bool operator==(const GoogleNote&) const = default;
};

// Which master password a dialog asks for.
enum class GooglePasswordKind {
  link,     // the existing account's, to link it to Google ("google-link-password")
  create,   // this vault's, to create the account with Google ("google-create-password")
  account,  // the account's, to open its vault on this device ("google-account-password")
};

struct GooglePasswordAsk {
  GooglePasswordKind kind;
  QString email;  // the address the dialog names (empty when none is known)
  std::optional<GoogleNote> error;
};

struct GoogleSignInState {
  bool busy = false;
  bool codeShown = false;
  std::optional<GoogleNote> codeError;
  std::optional<GoogleNote> error;
  bool operator==(const GoogleSignInState&) const = default;
};

class GoogleSignInController : public QObject {
  Q_OBJECT

 public:
  struct Host {
    // The master password typed in the host's form; none: the host has no such field.
    std::function<QString()> passwordSource;
    // The password dialog: the text as typed (also empty), or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(GooglePasswordAsk)> askPassword;
    // Asks whether to erase this device's data, erases it and runs `retry`; false when declined.
    std::function<QCoro::Task<bool>(std::function<QCoro::Task<void>()> retry)> offerWipe;
    // "Signed in with Google".
    std::function<void()> signedIn;
    // The host's own form is disabled while the block works.
    std::function<void(bool)> busy;
  };

  // `actions` may be null (no Google in this build): nothing happens then.
  GoogleSignInController(GoogleSignInActions* actions, const Notifier<VaultStatus>& vaultStatus, Host host,
                         QObject* parent = nullptr);
  ~GoogleSignInController() override;

  const Notifier<GoogleSignInState>& state() const { return state_; }
  const GoogleSignInState& current() const { return state_.value(); }

  // The button: with the typed code when the code field shows and holds one, else without.
  QCoro::Task<void> press(QString typedCode);
  QCoro::Task<void> start(std::optional<QString> linkPassword, std::optional<QString> masterPassword,
                          std::optional<QString> totp);

 Q_SIGNALS:
  // The code field empties (signed in).
  void codeCleared();

 private:
  QCoro::Task<void> askLinkProof(std::optional<QString> totp, std::optional<GoogleNote> error);
  QCoro::Task<void> createWithGoogle();
  QCoro::Task<void> askAccountPassword();
  void setBusy(bool on);

  GoogleSignInActions* actions_;
  const Notifier<VaultStatus>& vaultStatus_;
  Host host_;
  // The link password of an attempt refused for its missing or wrong code; the next attempt
  // with a code reuses it.
  std::optional<QString> rememberedLink_;
  Notifier<GoogleSignInState> state_;
  Lifetime life_;
};

}  // namespace quorindal
