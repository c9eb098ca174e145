/*
 * Declares the text constants that the account widgets name instead of writing out wording
 * themselves. A constant becomes a string in one of two ways: AppLocalizations::text() resolves it
 * once for the language in effect, filling named placeholders from the arguments, while
 * followText() ties it to a widget's setter so the label keeps up with the language. Strings of
 * the first kind go stale on a language change and have to be resolved again by their owner.
 */
#pragma once

// The account section's texts, English and French.

#include "l10n/text.h"

namespace quorindal::account_texts {

// A namespace-scope const has internal linkage by default, so extern is what lets all users share
// one definition. That definition must sit in this same namespace.
extern const Text title;
extern const Text optionalBadge;
extern const Text intro;
extern const Text serverNote;
extern const Text createAccount;
extern const Text signIn;
extern const Text derivationNote;
extern const Text email;
extern const Text masterPassword;
extern const Text sixDigitCode;
extern const Text invalidEmail;
extern const Text codeSentTo;
extern const Text emailCode;
extern const Text verify;
extern const Text resendCode;
extern const Text cancel;
extern const Text sessionExpired;
extern const Text wrongCredentials;
// GoogleMessage has enumerators with this and several other names; it is a scoped enum, so both
// can be used side by side.
extern const Text codeRequired;
extern const Text rateLimited;
extern const Text networkUnavailable;
extern const Text required;
extern const Text totpSetupRequired;
extern const Text otherAccountData;
extern const Text vaultLocked;
// Takes a "detail" argument: noteText() passes the error code or the failure's own text there.
extern const Text somethingWentWrong;
extern const Text wrongPassword;
extern const Text codeRefused;
extern const Text signedInAs;
extern const Text signOut;
extern const Text syncNow;
extern const Text syncDisabled;
extern const Text neverSynced;
extern const Text syncedAgo;
extern const Text syncing;
extern const Text offline;
extern const Text notifications;
extern const Text securityAlerts;
extern const Text productNews;
extern const Text productNewsNote;
extern const Text devices;
extern const Text thisDevice;
extern const Text seen;
extern const Text revoke;
extern const Text deleteNote;
extern const Text deleteAccount;
extern const Text deletePasswordLabel;
extern const Text noAccount;
extern const Text totpTitle;
extern const Text totpNote;
extern const Text totpEnabled;
extern const Text totpDisabled;
extern const Text stateUnknown;
extern const Text enable;
extern const Text disable;
extern const Text retry;
extern const Text totpNowDisabled;
extern const Text totpNowEnabled;
extern const Text signOutTitle;
extern const Text signOutBody;
extern const Text alsoErase;
extern const Text eraseNote;
extern const Text dataErased;
extern const Text otherAccountBody;
extern const Text eraseAndContinue;
extern const Text enrolTitle;
extern const Text enrolPasswordText;
extern const Text continueLabel;
extern const Text scanText;
extern const Text otpauthLink;
extern const Text secretLabel;
extern const Text copy;
extern const Text copiedCleared;
extern const Text codesTitle;
extern const Text codesText;
extern const Text copyAll;
extern const Text codesSaved;
extern const Text done;
extern const Text disableTitle;
extern const Text disableText;
extern const Text railAccount;
extern const Text railSignInAgain;
extern const Text railSyncError;

}  // namespace quorindal::account_texts
