/*
 * Defines the shell's wordings as constants, each made of a lookup key, the English text and the
 * French text, in that order. The include is needed for more than the type: a const at namespace
 * scope is private to its source file unless an extern declaration comes first, and the header
 * supplies those. Words in braces are placeholders and are spelled the same in both languages.
 * Accented letters stand directly in the literals, so the file must keep the encoding the compiler
 * expects.
 */
#include "ui/shell/shell_texts.h"

namespace quorindal::shell_texts {

const Text sessions{"shell.sessions", "Sessions", "Sessions"};
const Text library{"shell.library", "Library", "Parc"};
const Text editor{"shell.editor", "Editor", "Éditeur"};
const Text data{"shell.data", "Data", "Données"};
const Text browser{"shell.browser", "Browser", "Navigateur"};
const Text vault{"shell.vault", "Vault", "Coffre"};
const Text settings{"shell.settings", "Settings", "Réglages"};
// With "Keys" put in for {section}, the English title reads "Library · Keys". The placeholder's
// name stays in English in the French text too.
const Text librarySection{"topBar.librarySection", "Library · {section}", "Parc · {section}"};
const Text libraryHint{"rail.libraryHint", "Library: hosts, keys, snippets", "Parc : hôtes, clés, snippets"};
// The key's prefix need not match the constant's name: this one is filed under "palette", and
// railDirectHosts below has the key "rail.hosts". Renaming a constant therefore does not call for
// a new key.
const Text openLibrary{"palette.openLibrary", "Open the Library", "Ouvrir le Parc"};
const Text openSettings{"palette.openSettings", "Open settings", "Ouvrir les réglages"};
const Text cancel{"shell.cancel", "Cancel", "Annuler"};
const Text terminate{"shell.terminate", "Terminate", "Terminer"};
const Text terminateSessionTitle{"rail.terminateTitle", "Terminate session", "Terminer la session"};
const Text terminateSessionBody{"rail.terminateBody",
                                "Terminate the remote session? The shell and whatever runs in it will be stopped.",
                                "Terminer la session distante ? La coquille et ce qui y tourne seront arrêtés."};

const Text railUngrouped{"rail.ungrouped", "Ungrouped", "Sans groupe"};
const Text railDirectHosts{"rail.hosts", "Hosts", "Hôtes"};
const Text railLocal{"rail.local", "Local", "Local"};
const Text railNoVault{"rail.noVault", "No vault", "Aucun coffre"};
const Text railVaultLocked{"rail.vaultLocked", "Vault locked", "Coffre verrouillé"};
const Text railUnlocking{"rail.unlocking", "Unlocking", "Déverrouillage"};
const Text railVaultUnlocked{"rail.vaultUnlocked", "Vault unlocked", "Coffre déverrouillé"};
const Text railCollapse{"rail.collapse", "Collapse rail", "Replier le rail"};
const Text railExpand{"rail.expand", "Expand rail", "Déplier le rail"};
const Text railOpen{"rail.open", "Open…", "Ouvrir…"};
const Text railNoOpenSession{"rail.noOpenSession", "No open session", "Aucune session ouverte"};
const Text railPreviousSessions{"rail.previousSessions", "Previous sessions", "Sessions précédentes"};
const Text railThisDevice{"rail.thisDevice", "This device", "Cet appareil"};
const Text railKeptSessions{"rail.keptSessions", "Kept sessions", "Sessions conservées"};
const Text railOtherDevices{"rail.otherDevices", "On your other devices", "Sur vos autres appareils"};

// For a title "build" and a device "laptop" this reads "Resume build from laptop". A translation
// may change the order of the two placeholders but not their names.
const Text resumeFrom{"handoff.resumeFrom", "Resume {title} from {device}", "Reprendre {title} depuis {device}"};
const Text resumeHere{"handoff.resumeHere", "Resume here", "Reprendre ici"};
const Text notResumable{"handoff.notResumable", "not resumable", "non reprenable"};
// The French adjective is feminine to agree with "session"; it would not suit a masculine noun.
const Text staleSession{"handoff.stale", "stale", "périmée"};
const Text sessionLinks{"handoff.links", "links: {aliases}", "liaisons : {aliases}"};
const Text removeRecord{"handoff.remove", "Remove", "Retirer"};
// The text states both limits, no resuming and no mirroring, so it has to change if either one is
// lifted.
const Text withoutMultiplexer{
    "handoff.withoutMultiplexer",
    "Session without tmux on that computer: listed, but it can be neither resumed nor mirrored.",
    "Session sans tmux sur cet ordinateur : elle s'affiche, mais ne peut être ni reprise ni affichée en miroir."};

const Text paletteSessionFiles{"palette.sessionFiles", "Session files (SFTP, trash, editor)",
                               "Fichiers de la session (SFTP, corbeille, éditeur)"};
const Text paletteNewGroup{"palette.newGroup", "New group", "Nouveau groupe"};
const Text paletteManageGroups{"palette.manageGroups", "Manage groups", "Gérer les groupes"};

}  // namespace quorindal::shell_texts
