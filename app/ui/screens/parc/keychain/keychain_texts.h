#pragma once

// The texts of the keychain: its lists, the key inspector, the identity editor, the key
// generation and import sheets and the public-key installation sheet.

#include "l10n/text.h"

namespace quorindal::keychain_texts {

// The section
extern const Text keysSegment;
extern const Text identitiesSegment;
extern const CountedText itemCount;
extern const Text importKey;
extern const Text newKey;
extern const Text newIdentity;
extern const Text columnName;
extern const Text columnAlgorithm;
extern const Text columnFingerprint;
extern const Text columnHost;
extern const Text columnUser;
extern const Text columnKey;
extern const CountedText keyUsage;
extern const CountedText identityUsage;
extern const Text password;
extern const Text noKeys;
extern const Text noKeysBody;
extern const Text noIdentities;
extern const Text noIdentitiesBody;

// Shared by the inspector and the editors
extern const Text deleteLabel;
extern const Text cancel;
extern const Text deleteTitle;
extern const Text somethingWentWrong;

// The key inspector
extern const Text installOnHost;
extern const Text algorithm;
extern const Text fingerprint;
extern const Text comment;
extern const Text firstSeen;
extern const Text passphrase;
extern const Text createdOn;
extern const Text protectedByPassphrase;
extern const Text noPassphrase;
extern const Text publicKey;
extern const Text privateKey;
extern const Text copy;
extern const Text copiedCleared;
extern const Text privateKeyWarning;
extern const Text identityLine;

// The identity editor
extern const Text save;
extern const Text unsavedChanges;
extern const Text name;
extern const Text user;
extern const Text key;
extern const Text noKey;
extern const Text required;

// The key sheets
extern const Text generateTitle;
extern const Text generateNote;
extern const Text importTitle;
extern const Text importNote;
extern const Text privateKeyHint;
extern const Text fromFile;
extern const Text pickedFile;
extern const Text generate;
extern const Text importLabel;
extern const Text unreadableFile;
extern const Text ed25519Choice;
extern const Text rsaChoice;
extern const Text ecdsaChoice;

// The installation sheet
extern const Text installTitle;
extern const Text installNote;
extern const Text targetHost;
extern const Text openSessionFirst;
extern const Text close;
extern const Text retry;
extern const Text unknownCause;
extern const Text installed;
extern const Text alreadyPresent;
extern const Text refused;
extern const Text sentNotVerified;

}  // namespace quorindal::keychain_texts
