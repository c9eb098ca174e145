#pragma once

// The texts of the vault screens: onboarding, recovery key, unlock, quick unlock, recovery,
// master-password change and the vault page.

#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;

namespace quorindal {

class AppLocalizations;

// One text of these screens in both languages; "{name}" marks a value filled in when shown.
struct VaultText {
  const char* key;
  const char* english;
  const char* french;
};
using VaultTextArgs = std::initializer_list<std::pair<const char*, QString>>;

// The text in the language of `localizations`, placeholders filled.
QString say(const AppLocalizations& localizations, const VaultText& text, VaultTextArgs args = {});
// The catalogue in effect for `widget` (its LocalizationScope); the platform's language for a
// widget outside any scope.
const AppLocalizations& localizationsFor(const QWidget* widget);
// The text in the language in effect for `widget`.
QString say(const QWidget* widget, const VaultText& text, VaultTextArgs args = {});

}  // namespace quorindal

namespace quorindal::vault_texts {

// Shared
extern const VaultText productName;
extern const VaultText encryptedHere;
extern const VaultText lostDataWarning;
extern const VaultText masterPassword;
extern const VaultText newMasterPassword;
extern const VaultText confirmMasterPassword;
extern const VaultText back;
extern const VaultText cancel;
extern const VaultText done;
extern const VaultText continueLabel;
extern const VaultText copy;
extern const VaultText recoveryKey;
extern const VaultText keyShownOnce;
extern const VaultText keyWrittenDown;

// What the controllers report
extern const VaultText required;
extern const VaultText passwordTooWeak;
extern const VaultText entriesDiffer;
extern const VaultText wrongPassword;
extern const VaultText vaultUnreadable;
extern const VaultText somethingWentWrong;
extern const VaultText groupMismatch;
extern const VaultText quickUnlockEnabled;
extern const VaultText vaultUnlocked;
extern const VaultText keychainUnavailable;
extern const VaultText authenticationCancelled;
extern const VaultText quickUnlockRefused;
extern const VaultText automaticOpeningFailed;
extern const VaultText keyHas13Groups;
extern const VaultText keyDoesNotOpenVault;
extern const VaultText noRecoveryMaterial;
extern const VaultText masterPasswordReplaced;
extern const VaultText newPasswordNotSaved;
extern const VaultText vaultLocked;
extern const VaultText copiedCleared;

// Onboarding
extern const VaultText createVaultTitle;
extern const VaultText createVault;
extern const VaultText creatingVault;
extern const VaultText confirmKeyTitle;
extern const VaultText typeGroup;
extern const VaultText groupField;
extern const VaultText quickUnlockTitle;
extern const VaultText quickUnlockIntro;
extern const VaultText recommended;
extern const VaultText enableAutomatic;
extern const VaultText enableFaceId;
extern const VaultText enableTouchId;
extern const VaultText enableWindowsHello;
extern const VaultText enableFingerprint;
extern const VaultText enableDeviceCode;
extern const VaultText enableQuickUnlock;
extern const VaultText later;

// Unlock
extern const VaultText openingTitle;
extern const VaultText openingBody;
extern const VaultText unlockTitle;
extern const VaultText unlock;
extern const VaultText unlockWithFaceId;
extern const VaultText unlockWithTouchId;
extern const VaultText unlockWithWindowsHello;
extern const VaultText unlockWithFingerprint;
extern const VaultText unlockWithDeviceCode;
extern const VaultText unlockWithBiometrics;
extern const VaultText openVault;
extern const VaultText lostPassword;

// Quick-unlock mode
extern const VaultText unlockLabel;
extern const VaultText noAuthenticator;
extern const VaultText modePassword;
extern const VaultText modeAutomatic;
extern const VaultText modeFaceId;
extern const VaultText modeTouchId;
extern const VaultText modeWindowsHello;
extern const VaultText modeFingerprint;
extern const VaultText modeDeviceCode;
extern const VaultText modeBiometrics;
extern const VaultText modeBodyOff;
extern const VaultText modeBodyAuthenticator;
extern const VaultText modeBodyAutomatic;

// Recovery
extern const VaultText recoveryTitle;
extern const VaultText recoveryIntro;
extern const VaultText recoveryHintLocal;
extern const VaultText keyCounter;
extern const VaultText regainAccess;

// Master-password change
extern const VaultText changePasswordTitle;
extern const VaultText save;

// Vault page and recovery-key renewal
extern const VaultText lockVault;
extern const VaultText security;
extern const VaultText autoLock;
extern const VaultText autoLockAfter;
extern const VaultText autoLockNever;
extern const VaultText changeMasterPassword;
extern const VaultText edit;
extern const VaultText recoveryKeyNote;
extern const VaultText renew;
extern const VaultText renewTitle;
extern const VaultText renewIntro;
extern const VaultText newKeyCreated;

// Transfer messages
extern const VaultText fileSaved;
extern const VaultText notAnExport;
extern const VaultText fileUnreadable;
extern const VaultText wrongExportPassphrase;
extern const VaultText unsupportedFileVersion;
extern const VaultText itemsImported;
extern const VaultText exportWaiting;

// The damaged vault file
extern const VaultText damagedTitle;
extern const VaultText damagedBody;
extern const VaultText damagedImportHint;
extern const VaultText damagedStartOver;
extern const VaultText damagedMovedAside;
extern const VaultText damagedConfirmTitle;
extern const VaultText damagedConfirmBody;

}  // namespace quorindal::vault_texts

namespace quorindal {

struct ScreenMessage;
// What a controller's message says, in the language of `localizations`.
QString messageText(const AppLocalizations& localizations, const ScreenMessage& message);
QString messageText(const QWidget* widget, const ScreenMessage& message);

}  // namespace quorindal
