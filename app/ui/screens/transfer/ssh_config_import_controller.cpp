/*
 * Imports hosts from OpenSSH configuration text. chooseFile() only reads a file and returns its
 * text to the caller, which may let the user edit it; importConfig() takes whatever text it is
 * given and never looks at the picked file.
 */
#include "ui/screens/transfer/ssh_config_import_controller.h"

#include "vault/vault_repository.h"

namespace quorindal {

SshConfigImportController::SshConfigImportController(VaultRepository& vault, FilePicker pick, QObject* parent)
    : QObject(parent), vault_(vault), pick_(std::move(pick)) {}

QCoro::Task<std::optional<QString>> SshConfigImportController::chooseFile() {
  if (current().busy) co_return std::nullopt;
  const LifetimeGuard guard = life_.guard();
  std::optional<PickedTextFile> file;
  bool unreadable = false;
  try {
    // No extensions are passed: an OpenSSH configuration is usually named just "config".
    QCoro::Task<std::optional<PickedTextFile>> picking = pick_({}, kMaxConfigFileBytes);
    file = co_await std::move(picking);
  } catch (const std::exception&) {
    unreadable = true;
  }
  // The controller may be gone after the wait, and state_ with it.
  if (guard.gone()) co_return std::nullopt;
  if (unreadable) {
    state_.update([](SshConfigImportState& s) { s.fileMessage = ScreenMessage(VaultMessage::fileUnreadable); });
    co_return std::nullopt;
  }
  // A cancel keeps the file name and message shown before.
  if (!file) co_return std::nullopt;
  state_.update([&](SshConfigImportState& s) {
    s.fileName = file->name;
    s.fileMessage.reset();
  });
  co_return file->text();
}

QCoro::Task<void> SshConfigImportController::importConfig(QString text) {
  if (current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](SshConfigImportState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<int> count;
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<int> importing = vault_.importSshConfig(text);
    count = co_await std::move(importing);
  } catch (const std::exception& error) {
    failure = somethingWentWrongMessage(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](SshConfigImportState& s) {
    s.busy = false;
    s.error = failure;
  });
  // An import that adds 0 hosts still counts as done and is announced.
  if (count) Q_EMIT imported(*count);
}

}  // namespace quorindal
