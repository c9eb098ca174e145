#pragma once

// Regaining access to the vault when the master password is lost, in one of two modes:
// - this device: the recovery key opens the vault here, then it is sealed under a new master
//   password. When the key opened the vault but the new password could not be stored, the page
//   stays open with the vault open, and the next attempt stores the new password alone (the key
//   is no longer asked for);
// - the account: a code e-mailed by the server, the recovery key and the new password replace the
//   account's master password, then this device signs in with it.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/vault/vault_message.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace quorindal {

class RecoveryActions;
class VaultRepository;

enum class RecoveryMode { local, account };

struct RecoveryState {
  RecoveryMode mode = RecoveryMode::local;
  bool busy = false;
  bool sending = false;      // a code request runs
  bool codeSent = false;     // once sent, the address is fixed on this page
  bool keyAccepted = false;  // the key opened the vault; only the new password is left to store
  std::optional<ScreenMessage> emailError;
  std::optional<ScreenMessage> codeError;
  std::optional<ScreenMessage> keyError;
  std::optional<ScreenMessage> confirmationError;  // both password errors go under the confirmation
  std::optional<ScreenMessage> generalError;
  bool operator==(const RecoveryState&) const = default;
};

// What the page holds when "Regain access" is pressed.
struct RecoveryForm {
  QString recoveryKey;
  QString newPassword;
  QString confirmation;
  QString code;   // account mode
  QString email;  // account mode
};

class RecoveryController : public QObject {
  Q_OBJECT

 public:
  // Asks whether to erase this device's data (another account's vault) and, when the user agrees,
  // erases it and runs `retry`; false when the user declined.
  using WipeOffer = std::function<QCoro::Task<bool>(std::function<QCoro::Task<void>()> retry)>;

  // Without recovery material on this device only the account mode is offered, whatever the
  // caller asked for.
  RecoveryController(RecoveryActions& actions, VaultRepository& vault, RecoveryMode mode = RecoveryMode::local,
                     QObject* parent = nullptr);

  const Notifier<RecoveryState>& state() const { return state_; }
  const RecoveryState& current() const { return state_.value(); }
  // Whether the user may choose between this device and the account.
  bool offersLocal() const { return offersLocal_; }

  void setWipeOffer(WipeOffer offer) { wipeOffer_ = std::move(offer); }
  // Keeps everything typed, the sent code included; no effect while a submission runs.
  void setMode(RecoveryMode mode);
  QCoro::Task<void> sendCode(QString email);
  QCoro::Task<void> submit(RecoveryForm form);
  QCoro::Task<void> submit(QString recoveryKey, QString newPassword, QString confirmation) {
    return submit(RecoveryForm{std::move(recoveryKey), std::move(newPassword), std::move(confirmation), {}, {}});
  }

 Q_SIGNALS:
  // The new master password is in place: empty the fields, say so, close the page.
  void recovered();

 private:
  QCoro::Task<void> submitLocal(RecoveryForm form);
  QCoro::Task<void> submitAccount(RecoveryForm form);

  RecoveryActions& actions_;
  VaultRepository& vault_;
  bool offersLocal_;
  WipeOffer wipeOffer_;
  Notifier<RecoveryState> state_;
  Lifetime life_;
};

}  // namespace quorindal
