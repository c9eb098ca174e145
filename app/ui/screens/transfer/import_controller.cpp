/*
 * Takes an export from a file or from pasted text and has the vault merge it. A file given at
 * construction or picked later passes through take(), which keeps it only if it looks like an
 * export; importVault() then prefers that file to the pasted text. The outcome goes to state_, and
 * success also emits imported().
 */
#include "ui/screens/transfer/import_controller.h"

#include "vault/vault_exception.h"
#include "vault/vault_export_file.h"
#include "vault/vault_repository.h"

namespace quorindal {

ImportController::ImportController(VaultRepository& vault, FilePicker pick, std::optional<PickedTextFile> initial,
                                   QObject* parent)
    : QObject(parent), vault_(vault), pick_(std::move(pick)) {
  if (initial) take(std::move(initial));
}

// The argument must hold a file, as it is read unchecked. One that is no export also drops the
// file chosen before, so the paste field comes back.
void ImportController::take(std::optional<PickedTextFile> file) {
  if (!VaultExportFile::looksLikeExport(file->bytes)) {
    file_.reset();
    state_.update([](ImportState& s) {
      s.fileName.reset();
      s.fileMessage = ScreenMessage(VaultMessage::notAnExport);
    });
    return;
  }
  // Stored first, because the update below reads the name from file_.
  file_ = std::move(file);
  state_.update([this](ImportState& s) {
    s.fileName = file_->name;
    s.fileMessage.reset();
  });
}

QCoro::Task<void> ImportController::chooseFile() {
  if (current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  std::optional<PickedTextFile> file;
  bool unreadable = false;
  try {
    QCoro::Task<std::optional<PickedTextFile>> picking = pick_(kImportExtensions, kMaxExportFileBytes);
    file = co_await std::move(picking);
  } catch (const std::exception&) {
    unreadable = true;
  }
  if (guard.gone()) co_return;
  if (unreadable) {
    // Only the message changes; a file chosen earlier stays in use.
    state_.update([](ImportState& s) { s.fileMessage = ScreenMessage(VaultMessage::fileUnreadable); });
    co_return;
  }
  // A cancelled picker leaves the earlier choice alone.
  if (file) take(std::move(file));
}

QCoro::Task<void> ImportController::importVault(QString pasted, QString passphrase) {
  if (current().busy) co_return;
  const QByteArray bytes = file_ ? file_->bytes : pasted.toUtf8();
  if (bytes.isEmpty()) {
    state_.update([](ImportState& s) { s.error = ScreenMessage(VaultMessage::required); });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](ImportState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<int> count;
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<int> importing = vault_.importEncrypted(bytes, passphrase);
    count = co_await std::move(importing);
  } catch (const VaultException& error) {
    if (error.code() == QLatin1String("export_wrong_passphrase")) {
      failure = ScreenMessage(VaultMessage::wrongExportPassphrase);
    } else if (error.code() == QLatin1String("unsupported_version") || error.code() == QLatin1String("corrupted")) {
      failure = ScreenMessage(VaultMessage::unsupportedFileVersion);
    } else {
      failure = somethingWentWrongMessage(error);
    }
  } catch (const std::exception& error) {
    failure = somethingWentWrongMessage(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](ImportState& s) {
    s.busy = false;
    s.error = failure;
  });
  // count is set only on success, so an import that changed 0 records is still announced.
  if (count) Q_EMIT imported(*count);
}

}  // namespace quorindal
