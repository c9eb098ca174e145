#pragma once

// Replacing the recovery key: the master password is checked, the new key is shown as soon as
// the vault holds it, and the dialog cannot be left while the change runs or before the user
// said the new key is written down.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/vault/vault_message.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace quorindal {

class RecoveryActions;

struct RotateRecoveryKeyState {
  std::optional<QString> key;  // the new printed key, once made
  bool busy = false;
  bool writtenDown = false;
  std::optional<ScreenMessage> error;
  bool operator==(const RotateRecoveryKeyState&) const = default;
};

class RotateRecoveryKeyController : public QObject {
  Q_OBJECT

 public:
  // Without recovery actions nothing can be renewed and run() does nothing.
  explicit RotateRecoveryKeyController(RecoveryActions* actions, QObject* parent = nullptr);

  const Notifier<RotateRecoveryKeyState>& state() const { return state_; }
  const RotateRecoveryKeyState& current() const { return state_.value(); }

  // True once the new key exists (the dialog then empties its password field).
  QCoro::Task<bool> run(QString masterPassword);
  void setWrittenDown(bool on);

  // Escape and "Cancel" close the dialog only while nothing runs and no key was shown; once
  // shown, "Done" (after the written-down check) is the only way out.
  bool canDismiss() const { return !current().busy && !current().key; }
  bool canFinish() const { return current().key && current().writtenDown; }

 private:
  RecoveryActions* actions_;
  Notifier<RotateRecoveryKeyState> state_;
  Lifetime life_;
};

}  // namespace quorindal
