/*
 * Defines display strings in English and French, one constant per message, each built from a
 * lookup key, the English wording and the French wording, in that order. Messages that depend on a
 * number hold a singular and a plural for each language. Names in braces mark the places where a
 * value goes, and both languages carry the same ones, so one set of values serves either.
 * Including the header first matters: its extern declarations give these constants external
 * linkage, which a namespace-scope const otherwise lacks.
 */
#include "ui/screens/parc/hosts/hosts_texts.h"

namespace quorindal::hosts_texts {

// With 5 the plural form reads "5 hosts" or "5 hôtes". Within each braced pair .one must stay
// before .other, since C++ requires designated initializers to follow declaration order.
const CountedText hostCount{"hosts.count",
                            {.one = "{count} host", .other = "{count} hosts"},
                            {.one = "{count} hôte", .other = "{count} hôtes"}};
const Text name{"hosts.name", "Name", "Nom"};
const Text address{"hosts.address", "Address", "Adresse"};
const Text identity{"hosts.identity", "Identity", "Identité"};
// The accents sit in narrow literals, so saving this file in another encoding can change the
// characters shown.
const Text tags{"hosts.tags", "Tags", "Étiquettes"};
const Text lastSession{"hosts.lastSession", "Last session", "Dernière session"};
const Text hostSpecificCredentials{"hosts.hostSpecificCredentials", "Host specific credentials",
                                   "Identifiants propres à l'hôte"};
const Text ungrouped{"hosts.ungrouped", "Ungrouped", "Sans groupe"};
const Text groups{"hosts.groups", "Groups", "Groupes"};
const Text groupOptions{"hosts.groupOptions", "Group options", "Options du groupe"};
const Text newGroup{"hosts.newGroup", "New group", "Nouveau groupe"};
const Text newHost{"hosts.newHost", "New host", "Nouvel hôte"};
const Text noHosts{"hosts.noHosts", "No hosts", "Aucun hôte"};
// The example address is translated too: host becomes hôte, while user, @ and :port stay. The
// French literal is split in two, and the space ending its first half keeps "le" and "champ"
// apart.
const Text noHostsBody{"hosts.noHostsBody",
                       "Add a host or import your ssh_config. You can also type user@host:port in the command field.",
                       "Ajoutez un hôte ou importez votre ssh_config. Vous pouvez aussi taper user@hôte:port dans le "
                       "champ de commande."};
const Text noResult{"hosts.noResult", "No result", "Aucun résultat"};
// The quotation marks belong to the text and differ by language, so {query} takes the bare search
// words: web gives Nothing matches "web".
const Text nothingMatches{"hosts.nothingMatches", "Nothing matches \"{query}\".",
                          "Aucun élément ne correspond à « {query} »."};
const Text connect{"hosts.connect", "Connect", "Connecter"};
const Text deleteItemsTitle{"hosts.deleteItemsTitle", "Delete {count} items? Irreversible.",
                            "Supprimer {count} éléments ? Irréversible."};
// The singular spells out the 1 and has no {count} to fill; 3 gives "3 sessions open here".
const CountedText openHere{"hosts.openHere",
                           {.one = "1 session open here", .other = "{count} sessions open here"},
                           {.one = "1 session ouverte ici", .other = "{count} sessions ouvertes ici"}};
const CountedText keptSessions{"hosts.keptSessions",
                               {.one = "1 kept session", .other = "{count} kept sessions"},
                               {.one = "1 session conservée", .other = "{count} sessions conservées"}};
// {devices} is a single slot, so several device names have to be joined into one string before
// they go in.
const Text sessionOnDevices{"hosts.sessionOnDevices", "Session open on {devices}: click to resume it here",
                            "Session ouverte sur {devices} : cliquer pour la reprendre ici"};
const Text deviceOffline{"hosts.deviceOffline", "Offline", "Hors ligne"};
// The variant of deviceOffline for when a time is known. {when} follows "Seen" or "Vu" directly,
// so its value must read on from there and be in the same language, as in "Seen 2 hours ago."
const Text deviceOfflineSeen{"hosts.deviceOfflineSeen", "Device offline. Seen {when}.",
                             "Appareil hors ligne. Vu {when}."};
const Text newTerminal{"hosts.newTerminal", "New terminal", "Nouveau terminal"};
const Text deviceHostOffline{"hosts.deviceHostOffline",
                             "{label} is offline: open Quorindal on that computer to open a terminal there.",
                             "{label} est hors ligne : ouvrez Quorindal sur cet ordinateur pour y ouvrir un terminal."};
// The version number and the settings path are written out in both languages. If the minimum
// version changes, or a settings page is renamed, both wordings need the same edit.
const Text deviceHostNoRelay{
    "hosts.deviceHostNoRelay",
    "{label} does not accept remote access yet: update Quorindal on it (1.0.7) or turn on Settings › Sessions › "
    "Remote access. On the same network, the direct connection still works.",
    "{label} n'accepte pas encore l'accès à distance : mettez Quorindal à jour dessus (1.0.7) ou activez Réglages › "
    "Sessions › Accès à distance. Sur le même réseau, la connexion directe reste possible."};

// The key is hosts.save although the constant is saveLabel; hostCount, with hosts.count, is the
// other entry whose key differs from its name. Search for the key and the constant separately.
const Text saveLabel{"hosts.save", "Save", "Enregistrer"};
const Text group{"hosts.group", "Group", "Groupe"};
const Text manageGroups{"hosts.manageGroups", "Manage groups…", "Gérer les groupes…"};
const Text savedIdentity{"hosts.savedIdentity", "Saved identity", "Identité enregistrée"};
const Text user{"hosts.user", "User", "Utilisateur"};
const Text password{"hosts.password", "Password", "Mot de passe"};
const Text key{"hosts.key", "Key", "Clé"};
const Text addTag{"hosts.addTag", "Add tag", "Ajouter une étiquette"};
const Text terminal{"hosts.terminal", "Terminal", "Terminal"};
const Text persistence{"hosts.persistence", "Persistence", "Persistance"};
// This wording promises an order, tmux first and screen second, so it must change along with the
// order in which they are tried.
const Text persistenceAuto{"hosts.persistenceAuto", "Automatic (tmux, then screen)", "Automatique (tmux, puis screen)"};
const Text terminalPalette{"hosts.terminalPalette", "Terminal palette", "Palette du terminal"};
const Text defaultPalette{"hosts.defaultPalette", "Default palette", "Palette par défaut"};
const Text startupSnippet{"hosts.startupSnippet", "Startup snippet", "Snippet au démarrage"};
// The bounds are literals, not placeholders: 65535 is the largest 16-bit port number, and 0 is
// left out.
const Text portRange{"hosts.portRange", "Port between 1 and 65535", "Port entre 1 et 65535"};

const Text accessPaths{"hosts.accessPaths", "Access paths", "Chemins d'accès"};
// Row order carries meaning for the user: with a relay first and a LAN address second, the LAN
// address serves only when the relay can't be reached.
const Text accessPathsExplanation{
    "hosts.accessPathsExplanation",
    "Tried in order at every connection, the first reachable one is used. The first row is the primary path; drag "
    "the handle to reorder.",
    "Essayés dans l'ordre à chaque connexion, le premier joignable est retenu. La première ligne est le chemin "
    "principal ; glissez la poignée pour réordonner."};
const Text label{"hosts.label", "Label", "Libellé"};
const Text labelHint{"hosts.labelHint", "VPS relay, Tailscale, LAN…", "Relais VPS, Tailscale, LAN…"};
const Text port{"hosts.port", "Port", "Port"};
// The same word that accessPathsExplanation uses for the first row, in both languages; change them
// together so that the explanation still matches the mark.
const Text primary{"hosts.primary", "primary", "principal"};
const Text removePath{"hosts.removePath", "Remove this path", "Retirer ce chemin"};
const Text addPath{"hosts.addPath", "Add a path", "Ajouter un chemin"};
const Text keptNote{"hosts.keptNote", "Closing a tab keeps the session on the host. Resume it here or terminate it.",
                    "Fermer un onglet conserve la session sur l'hôte. Reprenez-la ici ou terminez-la."};

// Tells the user which edits last: an address typed by hand is replaced at the next launch, while
// label, group and keys are kept.
const Text localHostManaged{
    "hosts.localHostManaged",
    "Host managed by Quorindal: this device. Addresses are refreshed at every launch; label, "
    "group and keys stay yours.",
    "Hôte géré par Quorindal : cet appareil. Les adresses sont rafraîchies à chaque lancement ; "
    "libellé, groupe et clés restent à vous."};
const Text localTerminalSharing{"hosts.localTerminalSharing", "Local terminal sharing", "Partage du terminal local"};

}  // namespace quorindal::hosts_texts
