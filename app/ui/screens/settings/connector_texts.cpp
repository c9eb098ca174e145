/*
 * Holds the wording of the Claude connector block and its code dialog, one constant per text. Each
 * constant carries a dotted identifier, the English wording and the French wording, in that order,
 * so both languages change in one place. The identifier repeats the constant's own name after
 * "connector.". Words in braces are slots filled when the text is shown, so a slot must keep the
 * same spelling in both languages. The header has to stay included here: a const at namespace
 * scope is private to its file unless an extern declaration comes first, and other files would
 * then fail to link.
 */
#include "ui/screens/settings/connector_texts.h"

namespace quorindal::connector_texts {

// The adjacent string literals join into one string, so each broken line has to keep its trailing
// space or two words run together on screen.
const Text heading{"connector.heading", "Claude (MCP connector)", "Claude (connecteur MCP)"};
const Text description{
    "connector.description",
    "Claude reads your hosts, sessions and snippets from the app open on your computer, and can ask to run a "
    "command: every command waits for your approval in Quorindal.",
    "Claude lit vos hôtes, sessions et snippets depuis l'app ouverte sur votre ordinateur, et peut demander à lancer "
    "une commande : chaque commande attend votre accord dans Quorindal."};
// The path quotes the menu names of Claude's own settings, in the user's language. It has to
// follow those menus if they are renamed, since nothing here can check it.
const Text instructions{"connector.instructions",
                        "In Claude: Settings › Connectors › Add custom connector, then paste this address. Claude "
                        "then opens a page with a code to confirm here.",
                        "Dans Claude : Réglages › Connecteurs › Ajouter un connecteur personnalisé, puis collez cette "
                        "adresse. Claude ouvre ensuite une page avec un code à valider ici."};
const Text copy{"connector.copy", "Copy", "Copier"};
const Text copied{"connector.copied", "Address copied", "Adresse copiée"};
const Text signIn{"connector.signIn", "Sign in to your Quorindal account to use the connector.",
                  "Connectez-vous à votre compte Quorindal pour utiliser le connecteur."};
const Text confirmCode{"connector.confirmCode", "Confirm a code", "Valider un code"};
const Text answer{"connector.answer", "Answer Claude's requests on this computer",
                  "Répondre aux demandes de Claude sur cet ordinateur"};
// It explains why a request may show up on another computer: the first open app that picks it up
// answers it, and this switch takes one computer out of that choice.
const Text answerNote{"connector.answerNote",
                      "The first Quorindal app open on a computer that picks up a request answers it. Turn this off "
                      "on computers where you do not want to see requests.",
                      "La première app Quorindal ouverte sur un ordinateur qui relève une demande y répond. "
                      "Désactivez-le sur les ordinateurs où vous ne voulez pas voir les demandes."};
const Text authorizations{"connector.authorizations", "Authorizations", "Autorisations"};
// The {error} slot comes last in both languages, so a long message runs on after the fixed words
// instead of splitting them.
const Text failed{"connector.failed", "Something went wrong: {error}", "Une erreur est survenue : {error}"};
const Text none{"connector.none", "No authorization yet.", "Aucune autorisation pour l'instant."};
// Two slots: {place} and {when}. With place "Laptop" and when "today" it reads "Allowed on Laptop
// · today".
const Text allowedOn{"connector.allowedOn", "Allowed on {place} · {when}", "Autorisé sur {place} · {when}"};
const Text revoke{"connector.revoke", "Revoke", "Révoquer"};
const Text autoRun{"connector.autoRun", "Run commands without confirmation",
                   "Exécuter les commandes sans confirmation"};
// The warning names the button that cuts all access, so the words between « » must stay the same
// as cutEverything below, in both languages.
const Text autoRunOn{
    "connector.autoRunOn",
    "Warning: any command Claude asks for will run on your servers at once, without a question. Every command stays "
    "in the log and in the bell. Turn it off at any time, or « Cut everything ».",
    "Attention : toute commande demandée par Claude partira immédiatement sur vos serveurs, sans question. Chaque "
    "commande reste journalisée et signalée dans la cloche. Désactivez à tout moment, ou « Tout couper »."};
// The 60 seconds are written in the text itself and not passed as a slot. If the waiting time
// changes, both languages need editing by hand.
const Text autoRunOff{"connector.autoRunOff",
                      "Every command from Claude is shown and waits for your approval (60 s). Turn on to let Claude "
                      "work without interrupting you.",
                      "Chaque commande de Claude s'affiche et attend votre accord (60 s). Activez pour laisser Claude "
                      "travailler sans vous interrompre."};
const Text cutEverything{"connector.cutEverything", "Cut everything", "Tout couper"};
// The {client} slot names the grant in question, while revokeBody speaks of Claude in fixed words
// and takes no slot.
const Text revokeTitle{"connector.revokeTitle", "Revoke {client}?", "Révoquer {client} ?"};
const Text revokeBody{"connector.revokeBody", "Claude loses access to Quorindal at once. You can add it again later.",
                      "Claude perd l'accès à Quorindal tout de suite. Vous pourrez l'ajouter de nouveau."};
const Text revoked{"connector.revoked", "Authorization revoked", "Autorisation révoquée"};
const Text cutTitle{"connector.cutTitle", "Cut Claude off everywhere?", "Couper Claude partout ?"};
// Unlike revokeBody, this one also announces that pending commands are cancelled, as it covers all
// grants and not a single one.
const Text cutBody{"connector.cutBody",
                   "Every authorization is revoked and pending commands are cancelled. Claude loses access at once.",
                   "Toutes les autorisations sont révoquées et les commandes en attente sont annulées. Claude perd "
                   "l'accès tout de suite."};
const Text cutDone{"connector.cutDone", "Claude no longer has access to Quorindal",
                   "Claude n'a plus accès à Quorindal"};
const Text cancel{"connector.cancel", "Cancel", "Annuler"};
const Text codeTitle{"connector.codeTitle", "Confirm the code Claude shows", "Valider le code affiché par Claude"};
const Text codeLabel{"connector.codeLabel", "Code", "Code"};
// The 8 characters leave out the dash: XXXX-XXXX is 4 + 4 characters with a separator between
// them.
const Text codeHint{"connector.codeHint", "The 8 characters of the authorization page (XXXX-XXXX).",
                    "Les 8 caractères de la page d'autorisation (XXXX-XXXX)."};
const Text next{"connector.next", "Continue", "Continuer"};
// One message serves both an unknown and an expired code, since the remedy is the same: start
// again from Claude.
const Text unknownCode{"connector.unknownCode", "Unknown or expired code. Add the connector again in Claude.",
                       "Code inconnu ou expiré. Recommencez l'ajout du connecteur dans Claude."};
const Text allowTitle{"connector.allowTitle", "Allow {client}?", "Autoriser {client} ?"};
// The {host} slot tells the user where the request comes from, which is what they need to judge
// whether it is their own.
const Text allowBody{"connector.allowBody",
                     "Request from {host}. Only approve if you just added Quorindal in Claude yourself. Every command "
                     "will still need your approval.",
                     "Demande venue de {host}. N'approuvez que si vous venez vous-même d'ajouter Quorindal dans "
                     "Claude. Chaque commande devra encore être autorisée."};
const Text secondFactor{"connector.secondFactor", "Allowing Claude needs two-factor authentication on your account.",
                        "Autoriser Claude demande la double authentification sur votre compte."};
const Text refuse{"connector.refuse", "Refuse", "Refuser"};
const Text allow{"connector.allow", "Allow", "Autoriser"};
// This and refused below are the two closing messages, one for each answer the user can give to a
// request.
const Text connected{"connector.connected", "Claude is connected. Go back to Claude: the page updates by itself.",
                     "Claude est connecté. Revenez à Claude : la page se met à jour toute seule."};
const Text refused{"connector.refused", "Request refused.", "Demande refusée."};

}  // namespace quorindal::connector_texts
