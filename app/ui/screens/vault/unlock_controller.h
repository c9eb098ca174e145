#pragma once

// Opening a locked vault: with the master password, with the device authenticator, or from the
// keychain without a prompt, as the quick-unlock mode allows; the quick way is tried once by
// itself when the view first shows. A success only changes the vault's status: whoever shows the
// view reacts to that.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/vault/vault_message.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quorindal {

class VaultRepository;

struct UnlockState {
  bool busy = false;
  bool authenticatorRunning = false;
  bool automaticRunning = false;
  bool autoPrompted = false;
  std::optional<ScreenMessage> error;
  bool operator==(const UnlockState&) const = default;
};

class UnlockController : public QObject {
  Q_OBJECT

 public:
  // `lockedByUser`: the user locked the vault by hand, so no automatic opening is tried.
  UnlockController(VaultRepository& vault, const Notifier<bool>& lockedByUser, QObject* parent = nullptr);

  const Notifier<UnlockState>& state() const { return state_; }
  const UnlockState& current() const { return state_.value(); }

  // True when the vault opened (the view then empties its field). An empty password or a
  // running attempt does nothing.
  QCoro::Task<bool> unlock(QString password);
  // `quiet`: a refusal shows nothing (the prompt the view started by itself).
  QCoro::Task<void> biometrics(bool quiet = false);
  QCoro::Task<void> automatic();
  // Once per view: the automatic opening when that is the mode and the user did not lock by
  // hand, else the authenticator's prompt when quick unlock is on, else nothing.
  QCoro::Task<void> autoPrompt();

 private:
  VaultRepository& vault_;
  const Notifier<bool>& lockedByUser_;
  Notifier<UnlockState> state_;
  Lifetime life_;
};

}  // namespace quorindal
