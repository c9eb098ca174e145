/*
 * Defines the card's wording as constants, each with a lookup key, then the English and the French
 * text. Names in braces are placeholders, spelled the same in both languages so that one set of
 * values fits either.
 */
#include "ui/screens/ai/mcp_texts.h"

namespace quorindal::mcp_texts {

const Text asksToRun{"mcp.asksToRun", "{client} asks to run a command", "{client} demande à exécuter une commande"};
const Text onHost{"mcp.onHost", "On {host}:", "Sur {host} :"};
const Text snippetOnHost{"mcp.snippetOnHost", "Snippet \"{label}\" on {host}:", "Snippet « {label} » sur {host} :"};
// Here {seconds} is how long the command may run. In countdown the same placeholder is the time
// left before the automatic refusal, so the two are filled with different values.
const Text note{"mcp.note",
                "Dedicated SSH connection, no terminal, stopped after {seconds} s. Nothing runs without your approval.",
                "Connexion SSH dédiée, sans terminal, arrêtée après {seconds} s. Rien ne part sans votre accord."};
const Text alwaysAllowFor{"mcp.alwaysAllowFor", "Always allow for {client}", "Toujours autoriser pour {client}"};
// Has no placeholder, so it is shown as it stands.
const Text alwaysWarning{
    "mcp.alwaysWarning",
    "Warning: any command Claude asks for will run on your servers at once, without a question. Every command stays "
    "in the log and in the bell. Turn it off at any time, or « Cut everything ».",
    "Attention : toute commande demandée par Claude partira immédiatement sur vos serveurs, sans question. Chaque "
    "commande reste journalisée et signalée dans la cloche. Désactivez à tout moment, ou « Tout couper »."};
const Text countdown{"mcp.countdown", "Refused automatically in {seconds} s", "Refus automatique dans {seconds} s"};
const Text refuse{"mcp.refuse", "Refuse", "Refuser"};
const Text allowOnce{"mcp.allowOnce", "Allow once", "Autoriser une fois"};
const Text allowAlways{"mcp.allowAlways", "Allow and stop asking", "Autoriser et ne plus demander"};

}  // namespace quorindal::mcp_texts
