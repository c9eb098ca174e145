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

}  // namespace quorindal::shell_texts
