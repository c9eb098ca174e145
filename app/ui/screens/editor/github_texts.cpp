#include "ui/screens/editor/github_texts.h"

#include "l10n/app_localizations.h"

namespace quorindal::github_texts {

const Text dialogTitle{"github.dialogTitle", "Connect a GitHub account", "Connecter un compte GitHub"};
const Text explanation{"github.explanation",
                       "Paste a personal access token (classic) with the \"repo\" scope: it gives access to your "
                       "private repositories. Quorindal only sends it to GitHub.",
                       "Collez un jeton personnel (classic) avec la portée « repo » : il donne accès à vos dépôts "
                       "privés. Quorindal ne l'envoie qu'à GitHub."};
const Text newToken{"github.newToken", "Create a token on GitHub", "Créer un jeton sur GitHub"};
const Text tokenLabel{"github.tokenLabel", "Personal access token", "Jeton personnel"};
const Text storageNote{"github.storageNote", "Encrypted in your vault, synced to your devices like your SSH keys.",
                       "Chiffré dans votre coffre, synchronisé sur vos appareils comme vos clés SSH."};
const Text cancel{"github.cancel", "Cancel", "Annuler"};
const Text connect{"github.connect", "Connect", "Connecter"};
const Text checking{"github.checking", "Checking…", "Vérification…"};

namespace {
const Text invalidToken{"github.invalidToken", "GitHub rejects this token: check it or create a new one.",
                        "GitHub refuse ce jeton : vérifiez-le ou créez-en un nouveau."};
const Text forbidden{"github.forbidden", "GitHub denies access: the token's scope may be too narrow.",
                     "GitHub refuse l'accès : la portée du jeton est peut-être insuffisante."};
const Text rateLimited{"github.rateLimited", "GitHub rate limit reached, try again in a few minutes.",
                       "Limite de requêtes GitHub atteinte, réessayez dans quelques minutes."};
const Text network{"github.network", "GitHub cannot be reached: check the connection.",
                   "GitHub est injoignable : vérifiez la connexion."};
const Text unexpected{"github.unexpected", "Unexpected answer from GitHub.", "Réponse inattendue de GitHub."};
}  // namespace

QString failureText(const AppLocalizations& t, GithubFailure kind) {
  switch (kind) {
    case GithubFailure::invalidToken:
      return t.text(invalidToken);
    case GithubFailure::forbidden:
      return t.text(forbidden);
    case GithubFailure::rateLimited:
      return t.text(rateLimited);
    case GithubFailure::network:
      return t.text(network);
    case GithubFailure::notFound:
    case GithubFailure::unexpected:
      break;
  }
  return t.text(unexpected);
}

}  // namespace quorindal::github_texts
