/*
 * Seals the vault under a passphrase and hands the bytes to a save function. exportVault() checks
 * the passphrase, keeps the result in bytes_ and goes straight on to save(), which can be called
 * again after a cancel or a failed write without sealing anew. Progress and errors go out through
 * state_, and busy keeps the two from overlapping.
 */
#include "ui/screens/transfer/export_controller.h"

#include "ui/screens/vault/new_password_rules.h"
#include "vault/vault_exception.h"
#include "vault/vault_export_file.h"
#include "vault/vault_repository.h"

namespace quorindal {

ExportController::ExportController(VaultRepository& vault, FileSaver save, Today today, QObject* parent)
    : QObject(parent), vault_(vault), save_(std::move(save)), today_(std::move(today)) {
  if (!today_) today_ = [] { return QDate::currentDate(); };
}

void ExportController::setExtension(const QString& extension) {
  state_.update([&](ExportState& s) { s.extension = VaultExportFile::normalizeExtension(extension); });
}

QString ExportController::suggestedName() const {
  return VaultExportFile::defaultFileName(today_(), current().extension);
}

QCoro::Task<void> ExportController::exportVault(QString passphrase, QString confirmation) {
  // A finished export is not made twice; from then on only save() applies.
  if (current().busy || current().readyBytes) co_return;
  if (const std::optional<ScreenMessage> problem = newPasswordProblem(passphrase, confirmation)) {
    state_.update([&](ExportState& s) { s.error = problem; });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](ExportState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<ScreenMessage> failure;
  QByteArray bytes;
  try {
    QCoro::Task<QByteArray> exporting = vault_.exportEncrypted(passphrase);
    bytes = co_await std::move(exporting);
  } catch (const VaultException& error) {
    failure = error.code() == QLatin1String("locked") ? ScreenMessage(VaultMessage::vaultLocked)
                                                      : somethingWentWrongMessage(error);
  } catch (const std::exception& error) {
    failure = somethingWentWrongMessage(error);
  }
  // The controller may have been destroyed during the wait, so no member is touched before this
  // check.
  if (guard.gone()) co_return;
  if (failure) {
    state_.update([&](ExportState& s) {
      s.busy = false;
      s.error = failure;
    });
    co_return;
  }
  bytes_ = std::move(bytes);
  // busy must be cleared and readyBytes set before save() is called, because it returns at once
  // otherwise.
  state_.update([this](ExportState& s) {
    s.busy = false;
    s.readyBytes = bytes_.size();
  });
  QCoro::Task<void> saving = save();
  co_await std::move(saving);
}

QCoro::Task<void> ExportController::save() {
  if (!current().readyBytes || current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](ExportState& s) {
    s.busy = true;
    s.error.reset();
  });
  bool written = false;
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<bool> saving = save_(bytes_, suggestedName(), kExportMimeType);
    written = co_await std::move(saving);
  } catch (const std::exception& error) {
    failure = somethingWentWrongMessage(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](ExportState& s) {
    s.busy = false;
    s.error = failure;
  });
  // After a cancel or a failure the bytes stay, ready for another try.
  if (written) {
    bytes_.clear();
    Q_EMIT saved();
  }
}

}  // namespace quorindal
