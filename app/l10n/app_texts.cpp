/*
 * Defines the menu wordings once for the program, each as a key, the English and the French.
 */
#include "l10n/app_texts.h"

namespace quorindal::app_texts {

// The header's extern declarations give these constants external linkage; a namespace-level const
// is otherwise private to its source file.
const Text trayShowApp{"app.trayShowApp", "Show Quorindal", "Afficher Quorindal"};
const Text trayQuitApp{"app.trayQuitApp", "Quit Quorindal", "Quitter Quorindal"};
const Text actionLocalTerminal{"app.actionLocalTerminal", "Local terminal", "Terminal local"};
const Text actionNewConnection{"app.actionNewConnection", "New connection…", "Nouvelle connexion…"};
const Text editorSessionPrefix{"app.editorSessionPrefix", "Editor", "Éditeur"};
const Text trayNoSession{"app.trayNoSession", "No open session", "Aucune session ouverte"};

}  // namespace quorindal::app_texts
