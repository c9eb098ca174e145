/*
 * Defines the wording of the phone session screens, each text holding a key, its English form and
 * its French form, in that order. The keys repeat the constant's name after "phone.", so a rename
 * has to touch both. Constants at namespace scope are private to their source file by default; the
 * extern declarations in the included header are what let other files link to these.
 */
#include "ui/screens/session/phone/phone_texts.h"

namespace quorindal::phone_texts {

const Text sessions{"phone.sessions", "Sessions", "Sessions"};
const Text noOpenSession{"phone.noOpenSession", "No open session", "Aucune session ouverte"};
// The French sentence names the Library "Parc", the same word as the library text below, so the
// two have to change together.
const Text pickAHost{"phone.pickAHost", "Pick a host in the Library or type user@host:port in the command field.",
                     "Choisissez un hôte dans le Parc ou tapez user@hôte:port dans le champ de commande."};
const Text library{"phone.library", "Library", "Parc"};
const Text previousSessions{"phone.previousSessions", "Previous sessions", "Sessions précédentes"};
const Text onOtherDevices{"phone.onOtherDevices", "On your other devices", "Sur vos autres appareils"};
const Text keptSessions{"phone.keptSessions", "Kept sessions", "Sessions conservées"};
const Text close{"phone.close", "Close", "Fermer"};
const Text composePlaceholder{"phone.composePlaceholder", "Command, Return to send", "Commande, Retour pour envoyer"};
const Text history{"phone.history", "History", "Historique"};
const Text send{"phone.send", "Send", "Envoyer"};
const Text noCommandYet{"phone.noCommandYet", "No command sent yet", "Aucune commande envoyée"};
const Text back{"phone.back", "Back", "Retour"};
const Text moreOptions{"phone.moreOptions", "More options", "Plus d'options"};
// {devices} is a placeholder for the device names, so both languages must keep it spelled exactly
// alike.
const Text alsoOpenOn{"phone.alsoOpenOn", "also open on {devices}", "aussi ouvert sur {devices}"};
const Text reconnectNow{"phone.reconnectNow", "Reconnect now", "Reconnecter maintenant"};
const Text largerText{"phone.largerText", "Larger text", "Texte plus grand"};
const Text smallerText{"phone.smallerText", "Smaller text", "Texte plus petit"};
const Text defaultSize{"phone.defaultSize", "Default size", "Taille par défaut"};
const Text connectVia{"phone.connectVia", "Connect via…", "Se connecter via…"};
const Text sendFile{"phone.sendFile", "Send a file to the terminal", "Envoyer un fichier dans le terminal"};
const Text files{"phone.files", "Files", "Fichiers"};
const Text link{"phone.link", "Link…", "Lier…"};
const Text thisDevice{"phone.thisDevice", "This device", "Cet appareil"};

}  // namespace quorindal::phone_texts
