/*
 * Declares the texts as extern because a namespace-scope const would otherwise be private to each
 * source file; the definitions sit in one place and the section and inspector share them.
 */
#pragma once

// The texts of the known-hosts section and its pin inspector.

#include "l10n/text.h"

namespace quorindal::known_hosts_texts {

extern const CountedText itemCount;
extern const Text columnAddress;
extern const Text columnHost;
extern const Text columnKeyType;
extern const Text columnFingerprint;
extern const Text columnFirstSeen;
extern const Text empty;
extern const Text explanation;
extern const Text address;
extern const Text port;
extern const Text keyType;
extern const Text fingerprint;
extern const Text firstSeen;
// Takes the placeholders date and relative.
extern const Text firstSeenValue;
extern const Text section;
extern const Text forget;
extern const Text forgetBody;
extern const Text cancel;
extern const Text somethingWentWrong;

}  // namespace quorindal::known_hosts_texts
