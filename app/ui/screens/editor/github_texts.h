#pragma once

// The texts of the GitHub panel, its connect dialog and the clone dialog.

#include "l10n/app_localizations.h"
#include "l10n/text.h"
#include "ssh/editor/github_replies.h"

namespace quorindal {
namespace github_texts {

extern const Text emptyTitle;
extern const Text emptyBody;
extern const Text connectGithub;
extern const Text filterHint;
extern const Text loading;
extern const Text noRepository;
extern const Text retry;
extern const Text refresh;
extern const Text addAccount;
extern const Text disconnect;
extern const Text disconnectTitle;
extern const Text disconnectBody;
extern const Text cancel;
extern const Text connectTitle;
extern const Text connectExplanation;
extern const Text newToken;
extern const Text tokenLabel;
extern const Text storageNote;
extern const Text connect;
extern const Text checking;
extern const Text invalidToken;
extern const Text forbidden;
extern const Text rateLimited;
extern const Text network;
extern const Text unexpected;
extern const Text cloneTitle;
extern const Text where;
extern const Text thisComputer;
extern const Text hostNotice;
extern const Text folder;
extern const Text folderHelp;
extern const Text branch;
extern const Text cloning;
extern const Text cloneAndOpen;
extern const Text noTargetBody;
extern const Text done;

}  // namespace github_texts

// The sentence for a failed request to GitHub.
QString githubFailureText(const AppLocalizations& t, GithubFailure kind);
// The sentence for any failure of a request: GitHub's own, else the error's text form.
QString githubErrorText(const AppLocalizations& t, const std::exception& error);

}  // namespace quorindal
