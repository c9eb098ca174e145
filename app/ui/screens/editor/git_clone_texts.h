#pragma once

// The sentences of a failed clone, in the clone dialog.

#include "l10n/app_localizations.h"
#include "l10n/text.h"
#include "ssh/editor/git_clone.h"

namespace quorindal {
namespace git_clone_texts {

extern const Text noGit;
extern const Text oldGit;
extern const Text exists;
extern const Text auth;
extern const Text notFound;
extern const Text network;
extern const Text notConnected;
extern const Text other;

}  // namespace git_clone_texts

// The sentence for a failed `result` on `place` (the host's label or this computer's name);
// `siteHost` is the code-hosting site's host name. A successful result gives the empty text.
QString gitCloneFailureText(const AppLocalizations& t, const GitCloneResult& result, const QString& place,
                            const QString& siteHost = GithubAddresses{}.webHost());

}  // namespace quorindal
