/*
 * Checks a new master password, has the vault change to it and publishes progress and errors
 * through state_. Problems with the new password end save() before the vault is touched; later
 * errors come from exceptions. changed() is emitted only after a run without error. The vault is
 * held by reference and must outlive the controller.
 */
#include "ui/screens/vault/change_password_controller.h"

#include "ui/screens/vault/new_password_rules.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

namespace quorindal {

ChangePasswordController::ChangePasswordController(VaultRepository& vault, QObject* parent)
    : QObject(parent), vault_(vault) {}

QCoro::Task<void> ChangePasswordController::save(QString currentPassword, QString newPassword, QString confirmation) {
  // One change at a time: a call made while busy returns without touching the state.
  if (current().busy) co_return;
  std::optional<ScreenMessage> problem;
  if (newPassword.isEmpty()) {
    problem = ScreenMessage(VaultMessage::required);
  } else {
    problem = newPasswordProblem(newPassword, confirmation);
  }
  // Old errors go in the same update that sets or clears the confirmation problem.
  state_.update([&](ChangePasswordState& s) {
    s.currentError.reset();
    s.generalError.reset();
    s.confirmationError = problem;
  });
  if (problem) co_return;

  const LifetimeGuard guard = life_.guard();
  state_.update([](ChangePasswordState& s) { s.busy = true; });
  std::optional<ScreenMessage> currentError;
  std::optional<ScreenMessage> generalError;
  try {
    QCoro::Task<void> changing = vault_.changeMasterPassword(currentPassword, newPassword, {});
    co_await std::move(changing);
  } catch (const VaultException& error) {
    currentError = error.code() == QLatin1String("wrong_password") ? ScreenMessage(VaultMessage::wrongPassword)
                                                                   : somethingWentWrongMessage(error);
  } catch (const std::exception& error) {
    generalError = somethingWentWrongMessage(error);
  }
  // The controller may be gone after the wait; then neither state nor signal is touched.
  if (guard.gone()) co_return;
  state_.update([&](ChangePasswordState& s) {
    s.busy = false;
    s.currentError = currentError;
    s.generalError = generalError;
  });
  if (!currentError && !generalError) Q_EMIT changed(VaultMessage::done);
}

}  // namespace quorindal
