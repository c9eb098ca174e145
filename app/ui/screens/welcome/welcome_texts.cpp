/*
 * Defines the welcome texts, each as a lookup key followed by its English and French wording. The
 * header's extern declarations must be seen first: a const at namespace level is otherwise private
 * to its source, and other sources would fail to link.
 */
#include "ui/screens/welcome/welcome_texts.h"

namespace quorindal::welcome_texts {

const Text tagline{"welcome.tagline", "Resilient SSH client with an end to end encrypted vault.",
                   "Client SSH résilient, coffre chiffré de bout en bout."};
const Text localTitle{"welcome.localTitle", "Continue without an account", "Continuer sans compte"};
const Text localBody{"welcome.localBody", "No data leaves this device.", "Aucune donnée ne quitte cet appareil."};
const Text createTitle{"welcome.createTitle", "Create account", "Créer un compte"};
const Text createBody{"welcome.createBody", "A new vault, synced end to end between your devices.",
                      "Un nouveau coffre, synchronisé de bout en bout entre vos appareils."};
const Text signInTitle{"welcome.signInTitle", "Sign in", "Se connecter"};
const Text signInBody{"welcome.signInBody", "The vault comes from your account, opened with your master password.",
                      "Le coffre vient de votre compte, ouvert avec votre mot de passe maître."};
const Text signInHeading{"welcome.signInHeading", "Sign in to an account", "Se connecter à un compte"};
// Adjacent literals join into one, so the four pieces make two arguments, English then French. The
// space ending each first piece keeps the words apart, as in "only a derivation".
const Text signInIntro{"welcome.signInIntro",
                       "This device's vault will be the account's. Nothing reaches the server in clear: only a "
                       "derivation of the master password.",
                       "Le coffre de cet appareil sera celui du compte. Rien n'est envoyé au serveur en clair : seule "
                       "une dérivation du mot de passe maître."};
const Text back{"welcome.back", "Back", "Retour"};

}  // namespace quorindal::welcome_texts
