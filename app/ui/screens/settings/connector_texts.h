/*
 * Declares the texts defined in connector_texts.cpp, so that the files using them share a single
 * definition of each. A new text needs a line here and its wording there: with only the
 * declaration, the first use fails at link time. The namespace lets short names such as cancel and
 * remove exist beside those of other text groups.
 */
#pragma once

// The texts of the Claude connector block and its code dialog.

#include "l10n/text.h"

namespace quorindal::connector_texts {

extern const Text heading;
extern const Text description;
extern const Text instructions;
extern const Text copy;
extern const Text copied;
extern const Text signIn;
extern const Text confirmCode;
extern const Text answer;
extern const Text answerNote;
extern const Text authorizations;
// Takes the slot {error}.
extern const Text failed;
extern const Text none;
// Takes the slots {place} and {when}.
extern const Text allowedOn;
extern const Text revoke;
extern const Text autoRun;
extern const Text autoRunOn;
extern const Text autoRunOff;
extern const Text cutEverything;
extern const Text revokeTitle;
extern const Text revokeBody;
extern const Text revoked;
extern const Text cutTitle;
extern const Text cutBody;
extern const Text cutDone;
extern const Text cancel;
extern const Text codeTitle;
extern const Text codeLabel;
extern const Text codeHint;
extern const Text next;
extern const Text unknownCode;
extern const Text allowTitle;
extern const Text allowBody;
extern const Text secondFactor;
extern const Text refuse;
extern const Text allow;
extern const Text connected;
extern const Text refused;

}  // namespace quorindal::connector_texts
