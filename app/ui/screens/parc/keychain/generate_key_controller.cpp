/*
 * Runs SSH key generation through the vault and publishes busy and error as observable state.
 * run() rejects overlapping calls and blank names before reaching the vault, and turns exceptions
 * into a KeySheetError.
 */
#include "ui/screens/parc/keychain/generate_key_controller.h"

#include "vault/vault_repository.h"

namespace quorindal {

GenerateKeyController::GenerateKeyController(VaultRepository& vault, QObject* parent)
    : QObject(parent), vault_(vault) {}

void GenerateKeyController::setAlgorithm(SshKeyAlgorithm algorithm) {
  state_.update([&](GenerateKeyState& state) { state.algorithm = algorithm; });
}

QCoro::Task<SshKeyItemPtr> GenerateKeyController::run(QString name) {
  if (current().busy) co_return SshKeyItemPtr();
  const QString label = name.trimmed();
  if (label.isEmpty()) {
    state_.update([](GenerateKeyState& state) { state.error = KeySheetError{}; });
    co_return SshKeyItemPtr();
  }
  state_.update([](GenerateKeyState& state) {
    state.busy = true;
    state.error.reset();
  });
  const LifetimeGuard guard = life_.guard();
  std::optional<KeySheetError> failure;
  SshKeyItemPtr key;
  try {
    // The algorithm is read here, so changing it during the wait does not affect this key.
    QCoro::Task<SshKeyItemPtr> generating = vault_.generateSshKey(current().algorithm, label);
    key = co_await std::move(generating);
  } catch (const std::exception& error) {
    failure = KeySheetError{KeySheetError::Kind::vault, generationFailureText(error)};
  }
  // The controller may be destroyed during the wait; state_ is then off limits, but the finished
  // key is still returned.
  if (guard.gone()) co_return key;
  if (failure) {
    state_.update([&](GenerateKeyState& state) {
      state.busy = false;
      state.error = failure;
    });
  }
  co_return key;
}

}  // namespace quorindal
