/*
 * Defines the words of the GitHub screens, each with a key, an English and a French form, and
 * turns request failures into one of these sentences. Screens hand a Text to AppLocalizations,
 * which gives the string to show and fills the placeholders in braces. The panel keeps a failure's
 * kind in its state and calls githubFailureText when it draws, so the sentence can change with the
 * language; githubErrorText starts from an exception and uses the same mapping.
 */
#include "ui/screens/editor/github_texts.h"

namespace quorindal {
namespace github_texts {

// Other sources can link to these constants only because the included header declares them extern
// first; a const at namespace scope is otherwise private to its source. A new text needs both
// lines.
const Text emptyTitle{"editor.github.emptyTitle", "Work on a GitHub repository", "Travailler sur un dépôt GitHub"};
const Text emptyBody{"editor.github.emptyBody",
                     "Connect your account with a personal access token: your repositories show up here, one click "
                     "clones one on this computer or on a server, then opens it in the editor.",
                     "Connectez votre compte avec un jeton personnel : vos dépôts s'affichent ici, un clic les clone "
                     "sur cet ordinateur ou sur un serveur, puis les ouvre dans l'éditeur."};
const Text connectGithub{"editor.github.connectGithub", "Connect GitHub", "Connecter GitHub"};
const Text filterHint{"editor.github.filter", "Filter repositories", "Filtrer les dépôts"};
// Also what the panel shows for an account whose request has not been marked as started.
const Text loading{"editor.github.loading", "Loading repositories…", "Chargement des dépôts…"};
// Shown for an empty account and for a filter that matches nothing, so the wording gives no cause.
const Text noRepository{"editor.github.noRepository", "No repository.", "Aucun dépôt."};
const Text retry{"editor.github.retry", "Retry", "Réessayer"};
const Text refresh{"editor.github.refresh", "Refresh", "Actualiser"};
const Text addAccount{"editor.github.addAccount", "Add an account", "Ajouter un compte"};
// Serves as menu entry and as confirm button. Code inside a QObject class has to write
// github_texts::disconnect, because the bare name finds QObject::disconnect first.
const Text disconnect{"editor.github.disconnect", "Disconnect", "Déconnecter"};
// The @ is part of the text, so the caller passes the bare login: octo gives "Disconnect @octo?".
// The placeholder has to match the caller's key and be the same in both languages.
const Text disconnectTitle{"editor.github.disconnectTitle", "Disconnect @{login}?", "Déconnecter @{login} ?"};
// disconnectAccount removes the item from the vault and sends GitHub no request of its own, hence
// the advice to revoke the token there.
const Text disconnectBody{"editor.github.disconnectBody",
                          "The token is removed from the vault on all your devices. Repositories already cloned stay "
                          "where they are. Revoke the token on GitHub if you no longer need it.",
                          "Le jeton est retiré du coffre sur tous vos appareils. Les dépôts déjà clonés restent en "
                          "place. Pensez à révoquer le jeton sur GitHub s'il ne sert plus."};
const Text cancel{"editor.github.cancel", "Cancel", "Annuler"};
const Text connectTitle{"editor.github.connectTitle", "Connect a GitHub account", "Connecter un compte GitHub"};
const Text connectExplanation{"editor.github.connectExplanation",
                              "Paste a personal access token (classic) with the \"repo\" scope: it gives access to "
                              "your private repositories. Quorindal only sends it to GitHub.",
                              "Collez un jeton personnel (classic) avec la portée « repo » : il donne accès à vos "
                              "dépôts privés. Quorindal ne l'envoie qu'à GitHub."};
const Text newToken{"editor.github.newToken", "Create a token on GitHub", "Créer un jeton sur GitHub"};
const Text tokenLabel{"editor.github.tokenLabel", "Personal access token", "Jeton personnel"};
const Text storageNote{"editor.github.storageNote",
                       "Encrypted in your vault, synced to your devices like your SSH keys.",
                       "Chiffré dans votre coffre, synchronisé sur vos appareils comme vos clés SSH."};
// Like disconnect, hidden inside widget classes by the QObject member of the same name.
const Text connect{"editor.github.connect", "Connect", "Connecter"};
const Text checking{"editor.github.checking", "Checking…", "Vérification…"};
const Text invalidToken{"editor.github.invalidToken", "GitHub rejects this token: check it or create a new one.",
                        "GitHub refuse ce jeton : vérifiez-le ou créez-en un nouveau."};
const Text forbidden{"editor.github.forbidden", "GitHub denies access: the token's scope may be too narrow.",
                     "GitHub refuse l'accès : la portée du jeton est peut-être insuffisante."};
const Text rateLimited{"editor.github.rateLimited", "GitHub rate limit reached, try again in a few minutes.",
                       "Limite de requêtes GitHub atteinte, réessayez dans quelques minutes."};
const Text network{"editor.github.network", "GitHub cannot be reached: check the connection.",
                   "GitHub est injoignable : vérifiez la connexion."};
// Covers notFound as well as unexpected, and any value outside the enumerators.
const Text unexpected{"editor.github.unexpected", "Unexpected answer from GitHub.", "Réponse inattendue de GitHub."};
const Text cloneTitle{"editor.github.cloneTitle", "Clone {name}", "Cloner {name}"};
const Text where{"editor.github.where", "Where", "Où"};
const Text thisComputer{"editor.github.thisComputer", "{name} (this computer)", "{name} (cet ordinateur)"};
// Tells the user what happens to the token during a clone on a host; a change to that handling has
// to be matched here in both languages.
const Text hostNotice{"editor.github.hostNotice",
                      "On a host, the token is sent to that machine for this clone only and is not stored there. "
                      "Prefer a fine-grained token limited to the repositories you need.",
                      "Sur un hôte, le jeton est transmis à cette machine pour ce seul clonage, sans y être "
                      "enregistré. Préférez un jeton à accès précis (fine-grained) limité aux dépôts utiles."};
const Text folder{"editor.github.folder", "Folder", "Dossier"};
const Text folderHelp{"editor.github.folderHelp",
                      "~ is the home folder of the chosen machine. The folder must not exist.",
                      "~ désigne le dossier personnel de la machine choisie. Le dossier ne doit pas exister."};
const Text branch{"editor.github.branch", "Branch", "Branche"};
// With place set to web1 this reads "Cloning on web1…"; the braces let each language put the name
// where its sentence needs it.
const Text cloning{"editor.github.cloning", "Cloning on {place}…", "Clonage sur {place}…"};
const Text cloneAndOpen{"editor.github.cloneAndOpen", "Clone and open", "Cloner et ouvrir"};
const Text noTargetBody{"editor.github.noTargetBody", "No host in the vault: add one in the Parc.",
                        "Aucun hôte dans le coffre : ajoutez-en un dans le Parc."};
const Text done{"editor.github.done", "Done", "Terminé"};

}  // namespace github_texts

QString githubFailureText(const AppLocalizations& t, GithubFailure kind) {
  using namespace github_texts;
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added.
  switch (kind) {
    case GithubFailure::invalidToken:
      return t.text(invalidToken);
    case GithubFailure::forbidden:
      return t.text(forbidden);
    case GithubFailure::rateLimited:
      return t.text(rateLimited);
    case GithubFailure::network:
      return t.text(network);
    // Has no sentence of its own and shares the general one.
    case GithubFailure::notFound:
    case GithubFailure::unexpected:
      return t.text(unexpected);
  }
  return t.text(unexpected);
}

// The cast looks at the exception's real type, so a GithubException passed as std::exception still
// gets its translated sentence. Other errors show what(), read as UTF-8 and left untranslated.
QString githubErrorText(const AppLocalizations& t, const std::exception& error) {
  if (const auto* github = dynamic_cast<const GithubException*>(&error)) return githubFailureText(t, github->kind());
  return QString::fromUtf8(error.what());
}

}  // namespace quorindal
