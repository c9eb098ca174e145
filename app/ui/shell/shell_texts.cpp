#include "ui/shell/shell_texts.h"

namespace quorindal::shell_texts {

const Text sessions{"shell.sessions", "Sessions", "Sessions"};
const Text library{"shell.library", "Library", "Parc"};
const Text editor{"shell.editor", "Editor", "Éditeur"};
const Text data{"shell.data", "Data", "Données"};
const Text browser{"shell.browser", "Browser", "Navigateur"};
const Text vault{"shell.vault", "Vault", "Coffre"};
const Text settings{"shell.settings", "Settings", "Réglages"};
const Text cancel{"shell.cancel", "Cancel", "Annuler"};
const Text terminate{"shell.terminate", "Terminate", "Terminer"};
const Text terminateSessionTitle{"rail.terminateTitle", "Terminate session", "Terminer la session"};
const Text terminateSessionBody{"rail.terminateBody",
                                "Terminate the remote session? The shell and whatever runs in it will be stopped.",
                                "Terminer la session distante ? La coquille et ce qui y tourne seront arrêtés."};

}  // namespace quorindal::shell_texts
