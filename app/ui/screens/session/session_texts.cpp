#include "ui/screens/session/session_texts.h"

namespace quorindal::session_texts {

const Text connectingTo{"session.connectingTo", "Connecting to {endpoint}", "Connexion à {endpoint}"};
const Text noPersistence{"session.noPersistence", "no persistence", "sans persistance"};
const Text sessionClosed{"session.closed", "Session closed", "Session fermée"};
const Text sessionInterrupted{"session.interrupted", "Session interrupted", "Session interrompue"};
const Text retry{"session.retry", "Retry", "Réessayer"};
const Text close{"session.close", "Close", "Fermer"};
const Text copy{"session.copy", "Copy", "Copier"};
const Text paste{"session.paste", "Paste", "Coller"};
const Text selectAll{"session.selectAll", "Select all", "Tout sélectionner"};

}  // namespace quorindal::session_texts
