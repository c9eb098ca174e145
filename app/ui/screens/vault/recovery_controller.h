#pragma once

// Regaining access to this device's vault with the recovery key when the master password is
// lost: the key opens the vault, then it is sealed under a new master password. When the key
// opened the vault but the new password could not be stored, the page stays open with the vault
// open, and the next attempt stores the new password alone (the key is no longer asked for).

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/vault/vault_message.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quorindal {

class RecoveryActions;
class VaultRepository;

struct RecoveryState {
  bool busy = false;
  bool keyAccepted = false;  // the key opened the vault; only the new password is left to store
  std::optional<ScreenMessage> keyError;
  std::optional<ScreenMessage> confirmationError;  // both password errors go under the confirmation
  std::optional<ScreenMessage> generalError;
  bool operator==(const RecoveryState&) const = default;
};

class RecoveryController : public QObject {
  Q_OBJECT

 public:
  RecoveryController(RecoveryActions& actions, VaultRepository& vault, QObject* parent = nullptr);

  const Notifier<RecoveryState>& state() const { return state_; }
  const RecoveryState& current() const { return state_.value(); }

  QCoro::Task<void> submit(QString recoveryKey, QString newPassword, QString confirmation);

 Q_SIGNALS:
  // The new master password is in place: empty the fields, say so, close the page.
  void recovered();

 private:
  RecoveryActions& actions_;
  VaultRepository& vault_;
  Notifier<RecoveryState> state_;
  Lifetime life_;
};

}  // namespace quorindal
