/*
 * Takes a pending file, reads it and waits for the import dialog to close. A newly opened file, a
 * change to unlocked and start() all lead to tryHandle, which decides by itself whether anything
 * can be done, so callers need no checks of their own.
 */
#include "ui/screens/transfer/vault_file_open_controller.h"

#include "vault/vault_export_file.h"

namespace quorindal {

VaultFileOpenController::VaultFileOpenController(VaultFileOpens& opens, Reader read, ImportDialog showImport,
                                                 QObject* parent)
    : QObject(parent), opens_(opens), read_(std::move(read)), showImport_(std::move(showImport)) {}

void VaultFileOpenController::start() {
  connect(&opens_, &VaultFileOpens::opened, this, [this] { tryHandle(); });
  tryHandle();
}

void VaultFileOpenController::setVaultStatus(VaultStatus status) {
  const bool nowUnlocked = status == VaultStatus::unlocked && status_ != VaultStatus::unlocked;
  status_ = status;
  if (nowUnlocked) tryHandle();
}

QCoro::Task<void> VaultFileOpenController::tryHandle() {
  if (handling_ || !opens_.pending()) co_return;
  if (status_ != VaultStatus::unlocked) {
    // Two files opened while locked give one toast. Taking a file resets the flag, so a later wait
    // is announced again.
    if (!announced_) {
      announced_ = true;
      Q_EMIT toast(VaultMessage::exportWaiting);
    }
    co_return;
  }
  const std::optional<QUrl> url = opens_.take();
  // Set before the first wait, so that a file opened meanwhile can't start a second dialog.
  handling_ = true;
  announced_ = false;
  const LifetimeGuard guard = life_.guard();
  bool failed = false;
  try {
    QCoro::Task<std::optional<PickedTextFile>> reading = read_(*url);
    const std::optional<PickedTextFile> file = co_await std::move(reading);
    if (guard.gone()) co_return;
    if (!file) {
      Q_EMIT toast(VaultMessage::fileUnreadable);
    } else {
      QCoro::Task<void> importing = showImport_(*file);
      co_await std::move(importing);
    }
  } catch (const std::exception&) {
    failed = true;
  }
  // The controller may also have gone during a wait that ended in an exception, so no member is
  // touched before this check.
  if (guard.gone()) co_return;
  if (failed) Q_EMIT toast(VaultMessage::fileUnreadable);
  handling_ = false;
}

}  // namespace quorindal
