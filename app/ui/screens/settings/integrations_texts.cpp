/*
 * Holds the wording of the integrations page, its rows, the confirmations and the API key dialog.
 * Each constant has a dotted identifier, then English, then French; the identifier repeats the
 * constant's name after "integrations.". Slots in braces are replaced by name when the text is
 * looked up, as in the {label} of removeTitle, so the spelling of a slot must match the calling
 * code and both languages.
 */
#include "ui/screens/settings/integrations_texts.h"

namespace quorindal::integrations_texts {

const Text title{"integrations.title", "Integrations", "Intégrations"};
// The text makes a promise about where tokens and keys go. Code that sends one anywhere else would
// make it untrue, so the two have to change together.
const Text intro{"integrations.intro",
                 "Connect your services. Tokens and keys are encrypted in your vault and synced to your devices; they "
                 "are only sent to the service they belong to.",
                 "Connectez vos services. Les jetons et clés sont chiffrés dans votre coffre et synchronisés sur vos "
                 "appareils ; ils ne sont envoyés qu'au service concerné."};
// Shown for the providers whose agent can work without a stored key; the section picks noKeyZai
// instead for the zai provider, where a key is required.
const Text noKeyCli{"integrations.noKeyCli", "No key: the agent uses the login made in its CLI",
                    "Aucune clé : l'agent utilise la connexion faite dans sa CLI"};
const Text noKeyZai{"integrations.noKeyZai", "No key: required to use GLM",
                    "Aucune clé : nécessaire pour utiliser GLM"};
// The section fills {key} with the masked key, not with the key itself.
const Text keySaved{"integrations.keySaved", "Key saved · {key}", "Clé enregistrée · {key}"};
// The same button carries addKey while the provider has no credential and replace once it has one.
const Text addKey{"integrations.addKey", "Add a key", "Ajouter une clé"};
const Text replace{"integrations.replace", "Replace", "Remplacer"};
const Text remove{"integrations.remove", "Remove", "Retirer"};
// With the label "Example" the title reads "Remove the Example key?".
const Text removeTitle{"integrations.removeTitle", "Remove the {label} key?", "Retirer la clé {label} ?"};
// Removing the key here does not cancel it at the provider, which is why the text sends the user
// there.
const Text removeBody{"integrations.removeBody",
                      "The key is removed from the vault on all your devices. Revoke it at the provider if you no "
                      "longer need it.",
                      "La clé est retirée du coffre sur tous vos appareils. Pensez à la révoquer chez le fournisseur "
                      "si elle ne sert plus."};
const Text cancel{"integrations.cancel", "Cancel", "Annuler"};
const Text keyTitle{"integrations.keyTitle", "{label} API key", "Clé API {label}"};
// It describes two steps the user does not see, the check and the handing over through the
// environment, so it must follow any change in either.
const Text keyIntro{"integrations.keyIntro",
                    "Paste an API key. It is checked with the provider, then handed to the agent through its "
                    "environment, never on a command line.",
                    "Collez une clé API. Elle est vérifiée auprès du fournisseur, puis transmise à l'agent par son "
                    "environnement, jamais sur une ligne de commande."};
const Text keyCreate{"integrations.keyCreate", "Create a key at the provider", "Créer une clé chez le fournisseur"};
const Text keyLabel{"integrations.keyLabel", "API key", "Clé API"};
const Text keyNote{"integrations.keyNote", "Encrypted in your vault, synced to your devices like your SSH keys.",
                   "Chiffré dans votre coffre, synchronisé sur vos appareils comme vos clés SSH."};
const Text save{"integrations.save", "Save", "Enregistrer"};
const Text checking{"integrations.checking", "Checking…", "Vérification…"};
// Kept apart from unreachable below: here the provider answered and refused the key, so another
// key is needed, while there a new try with the same key may work.
const Text rejects{"integrations.rejects", "{label} rejects this key.", "{label} refuse cette clé."};
const Text unreachable{"integrations.unreachable", "{label} cannot be reached: check the connection and try again.",
                       "{label} est injoignable : vérifiez la connexion puis réessayez."};
const Text githubNotConnected{"integrations.githubNotConnected", "Not connected", "Non connecté"};
const Text githubConnect{"integrations.githubConnect", "Connect", "Connecter"};
// Replaces githubConnect on the button as soon as one account exists, since several accounts can
// be connected side by side.
const Text githubAddAccount{"integrations.githubAddAccount", "Add an account", "Ajouter un compte"};
const Text githubDisconnect{"integrations.githubDisconnect", "Disconnect", "Déconnecter"};
// The @ belongs to the text, so the caller passes the bare login: octo gives "Disconnect @octo?".
// Passing "@octo" would double the sign.
const Text githubDisconnectTitle{"integrations.githubDisconnectTitle", "Disconnect @{login}?",
                                 "Déconnecter @{login} ?"};
const Text githubDisconnectBody{
    "integrations.githubDisconnectBody",
    "The token is removed from the vault on all your devices. Repositories already cloned stay where they are. "
    "Revoke the token on GitHub if you no longer need it.",
    "Le jeton est retiré du coffre sur tous vos appareils. Les dépôts déjà clonés restent en place. Pensez à "
    "révoquer le jeton sur GitHub s'il ne sert plus."};

}  // namespace quorindal::integrations_texts
