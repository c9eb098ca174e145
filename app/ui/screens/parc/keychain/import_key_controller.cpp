/*
 * Fills the import form from a picked file and hands the key text to the vault. pickFile() only
 * returns the text and a suggested name; nothing is stored until the caller passes them to run().
 * Both coroutines turn exceptions into state_.error, and both check the lifetime guard after their
 * await before they touch state_.
 */
#include "ui/screens/parc/keychain/import_key_controller.h"

#include "ui/integration/picked_file.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

#include <QRegularExpression>

namespace quorindal {

QString keyNameFromFileName(const QString& fileName) {
  // Anchored at the end, so one ending goes at most: "web.KEY" gives "web", "web.key.txt" gives
  // "web.key", and "web.pub" stays whole.
  static const QRegularExpression extension(QStringLiteral("\\.(pem|key|ppk|txt)$"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString name = fileName;
  return name.remove(extension);
}

ImportKeyController::ImportKeyController(VaultRepository& vault, FilePicker pick, QObject* parent)
    : QObject(parent), vault_(vault), pick_(std::move(pick)) {}

QCoro::Task<std::optional<ImportKeyController::PickedKey>> ImportKeyController::pickFile() {
  const LifetimeGuard guard = life_.guard();
  std::optional<PickedTextFile> file;
  // The catch block only notes the failure; the state is written after the guard check, which the
  // failing path needs as much as the other.
  bool unreadable = false;
  try {
    QCoro::Task<std::optional<PickedTextFile>> picking = pick_({}, kMaxKeyFileBytes);
    file = co_await std::move(picking);
  } catch (const std::exception&) {
    unreadable = true;
  }
  if (guard.gone()) co_return std::nullopt;
  if (unreadable) {
    state_.update([](ImportKeyState& state) { state.error = KeySheetError{KeySheetError::Kind::unreadableFile, {}}; });
    co_return std::nullopt;
  }
  // Nothing picked: an earlier file name and error stay as they were.
  if (!file) co_return std::nullopt;
  state_.update([&](ImportKeyState& state) {
    state.fileName = file->name;
    state.error.reset();
  });
  co_return PickedKey{file->text(), keyNameFromFileName(file->name)};
}

QCoro::Task<SshKeyItemPtr> ImportKeyController::run(QString name, QString keyText, QString passphrase) {
  // busy is set below before the first await, so a second call made meanwhile ends here and leaves
  // the first one's state alone.
  if (current().busy) co_return SshKeyItemPtr();
  const QString label = name.trimmed();
  if (label.isEmpty() || keyText.trimmed().isEmpty()) {
    state_.update([](ImportKeyState& state) { state.error = KeySheetError{}; });
    co_return SshKeyItemPtr();
  }
  state_.update([](ImportKeyState& state) {
    state.busy = true;
    state.error.reset();
  });
  const LifetimeGuard guard = life_.guard();
  std::optional<KeySheetError> failure;
  SshKeyItemPtr key;
  try {
    QCoro::Task<SshKeyItemPtr> importing =
        vault_.importSshKey(keyText, label, passphrase.isEmpty() ? std::nullopt : std::optional<QString>(passphrase));
    key = co_await std::move(importing);
  } catch (const VaultException& error) {
    failure = KeySheetError{KeySheetError::Kind::vault, error.message().isEmpty() ? error.code() : error.message()};
  } catch (const std::exception& error) {
    // Not a vault refusal: the sheet must not stay busy for ever.
    failure = KeySheetError{KeySheetError::Kind::unexpected, QString::fromUtf8(error.what())};
  }
  // The key may already be in the vault, so it is still returned although nobody is left to show
  // the state.
  if (guard.gone()) co_return key;
  // Only a failure clears busy. After a success it stays set, and a further run() on this
  // controller returns null.
  if (failure) {
    state_.update([&](ImportKeyState& state) {
      state.busy = false;
      state.error = failure;
    });
  }
  co_return key;
}

}  // namespace quorindal
