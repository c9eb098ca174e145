#pragma once

// What the vault screens' controllers tell the user: which message, and the value it carries
// (a failure's code or text, a count). The screens turn it into the catalogue's text.

#include <QMetaType>
#include <QString>

#include <exception>

namespace quorindal {

enum class VaultMessage {
  required,
  passwordTooWeak,
  entriesDiffer,
  wrongPassword,
  vaultUnreadable,
  somethingWentWrong,  // detail: the failure's code or text
  groupMismatch,
  quickUnlockEnabled,
  vaultUnlocked,
  keychainUnavailable,
  authenticationCancelled,
  quickUnlockRefused,
  automaticOpeningFailed,
  keyHas13Groups,
  keyDoesNotOpenVault,
  noRecoveryMaterial,
  masterPasswordReplaced,
  newPasswordNotSaved,  // detail: why; the vault is open and the password step may be retried
  vaultLocked,
  done,
  fileSaved,
  notAnExport,
  fileUnreadable,
  wrongExportPassphrase,
  unsupportedFileVersion,
  itemsImported,  // count
  exportWaiting,
  copiedCleared,
  invalidEmail,
  wrongOrExpiredCode,
  rateLimited,
  networkUnavailable,
  wrongCredentials,
};

struct ScreenMessage {
  VaultMessage id;
  QString detail;
  qint64 count = 0;

  ScreenMessage() : id(VaultMessage::required) {}
  ScreenMessage(VaultMessage id, QString detail = {}, qint64 count = 0)  // NOLINT: an id reads as a message
      : id(id), detail(std::move(detail)), count(count) {}
  bool operator==(const ScreenMessage&) const = default;
};

// "Something went wrong: " with the failure's code (a coded failure) or its text (anything else).
ScreenMessage somethingWentWrongMessage(const std::exception& failure);

}  // namespace quorindal

Q_DECLARE_METATYPE(quorindal::ScreenMessage)
