/*
 * Holds the wording of the pane, each entry as a key, the English and the French. Names in braces
 * are placeholders filled by the caller, so both languages must use the names the caller passes:
 * aiStatusLine gives "agent", "place" or "name". The header has to be included here, because a
 * const at namespace scope is otherwise local to its file and its extern declaration would find no
 * definition.
 */
#include "ui/screens/ai/ai_texts.h"

namespace quorindal::ai_texts {

// Fills {place} when aiStatusLine is given none, so it has to read well in mid-sentence: "Starting
// Codex on this computer…".
const Text thisComputer{"ai.thisComputer", "this computer", "cet ordinateur"};
const Text zaiDetail{"ai.zaiDetail", "Claude Code on GLM", "Claude Code sur GLM"};
const Text close{"ai.close", "Close", "Fermer"};
const Text starting{"ai.starting", "Starting {agent} on {place}…", "Démarrage de {agent} sur {place}…"};
// Takes {name} where its neighbours take {agent}: aiStatusLine passes the name from the chat state
// here, if there is one.
const Text ready{"ai.ready", "{name} ready on {place}", "{name} prêt sur {place}"};
const Text working{"ai.working", "Working…", "Au travail…"};
// Ends in a colon because aiStatusLine returns the install command with it; the same goes for the
// exited text.
const Text notInstalled{"ai.notInstalled",
                        "{agent} is not installed on this machine. Install it, then reopen the panel:",
                        "{agent} n'est pas installé sur cette machine. Installez-le puis rouvrez le panneau :"};
const Text loginRequired{
    "ai.loginRequired",
    "{agent} asks for a login: add an API key in Integrations, or sign in once in the CLI from a terminal.",
    "{agent} demande une connexion : ajoutez une clé API dans Intégrations, ou connectez-vous une fois dans la CLI "
    "depuis un terminal."};
const Text keyRequired{"ai.keyRequired", "{agent} needs an API key: add it in Integrations.",
                       "{agent} a besoin d'une clé API : ajoutez-la dans Intégrations."};
const Text notConnected{"ai.notConnected",
                        "This server's session is not connected: the assistant starts as soon as it is.",
                        "La session de ce serveur n'est pas connectée : l'assistant démarrera dès qu'elle le sera."};
const Text exited{"ai.exited",
                  "{agent} stopped. Check its installation:", "{agent} s'est arrêté. Vérifiez son installation :"};
// The fallback of aiStatusLine, for a failure that has no text of its own.
const Text couldNotStart{"ai.couldNotStart", "{agent} could not start.", "{agent} n'a pas pu démarrer."};
const Text introduction{"ai.introduction",
                        "Ask {agent} something: it works in the folder of this session and asks your permission "
                        "before acting.",
                        "Demandez quelque chose à {agent} : il travaille dans le dossier de cette session et vous "
                        "demande la permission avant d'agir."};
const Text thinking{"ai.thinking", "Thinking", "Réflexion"};
const Text plan{"ai.plan", "Plan", "Plan"};
// aiToolCard picks one of these four from an entry's tool status; an entry without a status shows
// none.
const Text toolPending{"ai.toolPending", "pending", "en attente"};
const Text toolRunning{"ai.toolRunning", "running", "en cours"};
const Text toolDone{"ai.toolDone", "done", "fait"};
const Text toolFailed{"ai.toolFailed", "failed", "échec"};
const Text asksPermission{"ai.asksPermission", "{agent} asks for permission", "{agent} demande la permission"};
const Text hint{"ai.hint", "Message {agent}…", "Écrire à {agent}…"};
const Text stop{"ai.stop", "Stop", "Arrêter"};
const Text send{"ai.send", "Send", "Envoyer"};
const Text assistant{"ai.assistant", "AI assistant", "Assistant IA"};

}  // namespace quorindal::ai_texts
