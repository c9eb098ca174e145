/*
 * Gives screens two ways to get a displayable string: say() resolves an entry they name
 * themselves, and messageText() resolves whatever a controller reported. Both come in two forms,
 * one taking the localizations directly and one finding them from a widget. The results are plain
 * strings, so a caller that has to follow a language change must ask again. The entries are
 * declared here and defined once in the matching source file.
 */
#pragma once

// The texts of the vault screens: onboarding, recovery key, unlock, quick unlock, recovery,
// master-password change and the vault page.

#include "l10n/app_localizations.h"
#include "l10n/text.h"

#include <QString>

// A forward declaration is enough, as the functions below only take pointers to the widget and
// pass them on.
class QWidget;

namespace quorindal {

// The text in the language of `localizations`, placeholders filled.
inline QString say(const AppLocalizations& localizations, const Text& text, TextArgs args = {}) {
  // With the default empty args, an entry without placeholders needs no third argument. For the
  // others, each name passed must equal the one in braces, for instance "email" for {email}.
  return localizations.text(text, args);
}
// The text in the language in effect for `widget` (the platform's outside any scope).
inline QString say(const QWidget* widget, const Text& text, TextArgs args = {}) {
  return AppLocalizations::inEffect(widget).text(text, args);
}

}  // namespace quorindal

namespace quorindal::vault_texts {

// Shared
extern const Text productName;
// A const at namespace scope is private to its source file unless it is declared extern. The
// source file includes this header before its definitions, which is what makes them visible to the
// other files. A new text therefore needs a line in both places, and one that is declared but not
// defined fails at link time once it is used.
extern const Text encryptedHere;
extern const Text lostDataWarning;
extern const Text masterPassword;
extern const Text newMasterPassword;
extern const Text confirmMasterPassword;
extern const Text back;
extern const Text cancel;
extern const Text done;
extern const Text continueLabel;
extern const Text copy;
extern const Text recoveryKey;
extern const Text keyShownOnce;
extern const Text keyWrittenDown;

// What the controllers report
extern const Text required;
extern const Text passwordTooWeak;
extern const Text entriesDiffer;
extern const Text wrongPassword;
extern const Text vaultUnreadable;
extern const Text somethingWentWrong;
extern const Text groupMismatch;
extern const Text quickUnlockEnabled;
extern const Text vaultUnlocked;
extern const Text keychainUnavailable;
extern const Text authenticationCancelled;
extern const Text quickUnlockRefused;
extern const Text automaticOpeningFailed;
extern const Text keyHas13Groups;
extern const Text keyDoesNotOpenVault;
extern const Text noRecoveryMaterial;
extern const Text masterPasswordReplaced;
extern const Text newPasswordNotSaved;
extern const Text vaultLocked;
extern const Text copiedCleared;

// Onboarding
extern const Text createVaultTitle;
extern const Text createVault;
extern const Text creatingVault;
extern const Text confirmKeyTitle;
extern const Text typeGroup;
extern const Text groupField;
extern const Text quickUnlockTitle;
extern const Text quickUnlockIntro;
extern const Text recommended;
extern const Text enableAutomatic;
extern const Text enableFaceId;
extern const Text enableTouchId;
extern const Text enableWindowsHello;
extern const Text enableFingerprint;
extern const Text enableDeviceCode;
extern const Text enableQuickUnlock;
extern const Text later;

// Unlock
extern const Text openingTitle;
extern const Text openingBody;
extern const Text unlockTitle;
// A verb in French, where unlockLabel below is a noun; the shared English word "Unlock" hides the
// difference, so pick by role.
extern const Text unlock;
extern const Text unlockWithFaceId;
extern const Text unlockWithTouchId;
extern const Text unlockWithWindowsHello;
extern const Text unlockWithFingerprint;
extern const Text unlockWithDeviceCode;
extern const Text unlockWithBiometrics;
extern const Text openVault;
extern const Text lostPassword;

// Quick-unlock mode
extern const Text unlockLabel;
extern const Text noAuthenticator;
extern const Text modePassword;
extern const Text modeAutomatic;
extern const Text modeFaceId;
extern const Text modeTouchId;
extern const Text modeWindowsHello;
extern const Text modeFingerprint;
extern const Text modeDeviceCode;
extern const Text modeBiometrics;
extern const Text modeBodyOff;
extern const Text modeBodyAuthenticator;
extern const Text modeBodyAutomatic;

// The account's steps of the onboarding
extern const Text createYourAccount;
extern const Text accountReusesPassword;
extern const Text continueWithoutAccount;

// Recovery
extern const Text recoveryTitle;
extern const Text recoveryIntro;
extern const Text recoveryHintLocal;
extern const Text recoveryHintAccount;
extern const Text recoveryModeLocal;
extern const Text recoveryModeAccount;
extern const Text sendCode;
extern const Text recoveryCodeNote;
// Also what messageText() returns for the message of the same name.
extern const Text wrongOrExpiredCode;
extern const Text keyCounter;
extern const Text regainAccess;

// Master-password change
extern const Text changePasswordTitle;
extern const Text save;

// Vault page and recovery-key renewal
extern const Text lockVault;
extern const Text security;
extern const Text autoLock;
extern const Text autoLockAfter;
extern const Text autoLockNever;
extern const Text changeMasterPassword;
extern const Text edit;
extern const Text recoveryKeyNote;
extern const Text renew;
extern const Text renewTitle;
extern const Text renewIntro;
extern const Text newKeyCreated;

// Transfer messages
extern const Text fileSaved;
extern const Text notAnExport;
extern const Text fileUnreadable;
extern const Text wrongExportPassphrase;
extern const Text unsupportedFileVersion;
// Holds singular and plural forms, so it cannot be passed to say(); use AppLocalizations::count()
// with the number.
extern const CountedText itemsImported;
extern const Text exportWaiting;

// The damaged vault file
extern const Text damagedTitle;
extern const Text damagedBody;
extern const Text damagedImportHint;
extern const Text damagedStartOver;
extern const Text damagedMovedAside;
extern const Text damagedConfirmTitle;
extern const Text damagedConfirmBody;

}  // namespace quorindal::vault_texts

namespace quorindal {

// Declared only, which suffices for the references below. Code that builds a message or reads its
// fields has to include vault_message.h.
struct ScreenMessage;
// What a controller's message says, in the language of `localizations`.
QString messageText(const AppLocalizations& localizations, const ScreenMessage& message);
// Finds the localizations in effect for the widget, then does the same as the overload above.
QString messageText(const QWidget* widget, const ScreenMessage& message);

}  // namespace quorindal
