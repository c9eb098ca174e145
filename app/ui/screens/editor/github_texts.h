#pragma once

// The texts of the GitHub connect dialog and the sentences of GitHub's failures.

#include "l10n/text.h"
#include "ssh/editor/github_replies.h"

namespace quorindal {
class AppLocalizations;
}

namespace quorindal::github_texts {

extern const Text dialogTitle;
extern const Text explanation;
extern const Text newToken;
extern const Text tokenLabel;
extern const Text storageNote;
extern const Text cancel;
extern const Text connect;
extern const Text checking;

// The sentence for a failure of a GitHub request, in the language in effect.
QString failureText(const AppLocalizations& t, GithubFailure kind);

}  // namespace quorindal::github_texts
