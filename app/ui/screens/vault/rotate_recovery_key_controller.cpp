/*
 * Runs one change of the recovery key and publishes its progress, the new key and any failure as a
 * single state. A key, once made, stays in the state and blocks further runs.
 */
#include "ui/screens/vault/rotate_recovery_key_controller.h"

#include "api/recovery_actions.h"
#include "vault/vault_exception.h"

namespace quorindal {

RotateRecoveryKeyController::RotateRecoveryKeyController(RecoveryActions* actions, QObject* parent)
    : QObject(parent), actions_(actions) {}

QCoro::Task<bool> RotateRecoveryKeyController::run(QString masterPassword) {
  if (!actions_ || current().busy || current().key) co_return false;
  const LifetimeGuard guard = life_.guard();
  state_.update([](RotateRecoveryKeyState& s) {
    s.busy = true;
    s.error.reset();
  });
  // Success sets the key alone and a wrong password the failure alone; a failed upload sets both.
  std::optional<QString> key;
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<QString> rotating = actions_->rotateRecoveryKey(masterPassword);
    key = co_await std::move(rotating);
  } catch (const RecoveryUploadFailed& error) {
    // The vault already holds the new key: it is shown to be written down, with the failure.
    key = error.newKey();
    failure = somethingWentWrongMessage(error);
  } catch (const VaultException& error) {
    if (error.code() == QLatin1String("wrong_password")) {
      failure = ScreenMessage(VaultMessage::wrongPassword);
    } else if (error.code() == QLatin1String("locked")) {
      failure = ScreenMessage(VaultMessage::vaultLocked);
    } else {
      failure = somethingWentWrongMessage(error);
    }
  } catch (const std::exception& error) {
    failure = somethingWentWrongMessage(error);
  }
  // The controller may have been destroyed during the wait; from here only locals may be touched.
  if (guard.gone()) co_return key.has_value();
  // One update for all three: clearing busy on its own would make canDismiss() true before the key
  // is there.
  state_.update([&](RotateRecoveryKeyState& s) {
    s.busy = false;
    s.key = key;
    s.error = failure;
  });
  co_return key.has_value();
}

void RotateRecoveryKeyController::setWrittenDown(bool on) {
  state_.update([on](RotateRecoveryKeyState& s) { s.writtenDown = on; });
}

}  // namespace quorindal
