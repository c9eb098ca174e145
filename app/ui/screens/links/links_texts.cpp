/*
 * Defines the wording of the link, remote access and sharing screens, each text as a lookup key
 * followed by its English and its French form. A caller passes a text to AppLocalizations together
 * with values for the names in braces, as linksBadgeText() does with {n}. Those names are part of
 * the contract: they must be the same in both languages and in the calling code. The header
 * included here declares the constants extern; without that, a const at namespace scope would stay
 * private to this file and its users would not link.
 */
#include "ui/screens/links/links_texts.h"

namespace quorindal::links_texts {

const Text signatureRequested{"links.signatureRequested", "Signature requested", "Signature demandée"};
// Takes four values. With requester web1, key deploy, fingerprint SHA256:ab and target db1 it
// reads "web1 asks for a signature with the key deploy (SHA256:ab) for db1."
const Text signatureBody{"links.signatureBody",
                         "{requester} asks for a signature with the key {key} ({fingerprint}) for {target}.",
                         "{requester} demande une signature avec la clé {key} ({fingerprint}) pour {target}."};
const Text refuse{"links.refuse", "Refuse", "Refuser"};
const Text allow{"links.allow", "Allow", "Autoriser"};

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

// Lower case with no full stop, so it can stand in for {reason}: failedBecause then reads "failed:
// unknown cause".
const Text reasonUnknown{"links.reason.unknown", "unknown cause", "cause inconnue"};
const Text agentForwarding{"links.mechanism.agent", "agent forwarding", "transfert d'agent"};
const Text ephemeralKey{"links.mechanism.ephemeralKey", "ephemeral key", "clé éphémère"};
const Text installing{"links.state.installing", "installing", "installation"};
// The time is put in as it comes, so it has to be readable text already: 14:30 gives "active until
// 14:30".
const Text activeUntil{"links.state.activeUntil", "active until {time}", "active jusqu'à {time}"};
// linksBadgeText() shows this as the badge's whole text, in place of the count, so it has to make
// sense alone and stay short.
const Text revoking{"links.state.revoking", "revoking", "révocation"};
const Text revoked{"links.state.revoked", "revoked", "révoquée"};
// A failed state has two wordings: this one needs a {time}, failedBecause needs a {reason}. The
// caller has to supply the value that goes with the one it picks.
const Text failedExpiresAt{"links.state.failedExpiresAt", "failed, expires at {time}", "échec, expirera à {time}"};
const Text failedBecause{"links.state.failedBecause", "failed: {reason}", "échec : {reason}"};
const Text linkActive{"links.toast.active", "Link active: {aliases}", "Liaison active : {aliases}"};
const Text linkFailed{"links.toast.failed", "Link failed: {reason}", "Liaison impossible : {reason}"};
// Names the expiry because that is when links that could not be revoked come to their end;
// linksRevoked is the counterpart with nothing left to wait for.
const Text revocationIncomplete{"links.toast.revocationIncomplete", "Revocation incomplete, expires at {time}",
                                "Révocation incomplète, expire à {time}"};
const Text linksRevoked{"links.toast.revoked", "Links revoked", "Liaisons révoquées"};
// Serves both as the badge's tooltip and as the last entry of its menu, so a new wording changes
// both. The ellipsis fits the entry, which opens the link sheet and does not link at once.
const Text linkMenu{"links.linkMenu", "Link…", "Lier…"};

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

const Text sheetTitle{"links.sheet.title", "Link hosts to this session", "Lier des hôtes à cette session"};
// Only {title} is filled in; <alias> is meant to be read as it stands. Show this as plain text,
// since Qt's rich text would take <alias> for a tag and drop it. The string is joined from several
// literals, so the space at the end of a piece is what separates the words.
const Text sheetIntro{"links.sheet.intro",
                      "From the terminal of {title}, ssh <alias> will work with nothing to set up, until the session "
                      "closes or the link expires.",
                      "Depuis le terminal de {title}, ssh <alias> marchera sans rien configurer, jusqu'à la fermeture "
                      "de la session ou l'expiration."};
const Text thisDevice{"links.sheet.thisDevice", "This device", "Cet appareil"};
// The name in parentheses is what macOS calls the setting in each language, so it follows the
// system's wording and is not a free translation.
const Text thisDeviceDetail{"links.sheet.thisDeviceDetail", "reverse forward to the local sshd (Remote Login)",
                            "redirection inverse vers le sshd local (Session à distance)"};
const Text noVerifiedHost{"links.sheet.noVerifiedHost",
                          "No verified host to link: connect to the target first so its key is pinned.",
                          "Aucun hôte vérifié à lier : connectez-vous d'abord à la cible pour épingler sa clé."};
// This legend and the next describe the two mechanisms the menu tells apart by icon: with an agent
// the key stays in the app, with an ephemeral key something is written on the target.
const Text legendAgent{"links.sheet.legendAgent", "the vault key signs from the app, nothing is written on the source",
                       "la clé du coffre signe depuis l'app, rien n'est écrit sur la source"};
const Text legendEphemeral{"links.sheet.legendEphemeral", "throwaway key installed on the target, with an expiry",
                           "clé jetable installée sur la cible, avec expiration"};
const Text duration{"links.sheet.duration", "Duration", "Durée"};
// The abbreviation needs no plural, so a plain Text is enough: 1 gives "1 h" and 8 gives "8 h".
const Text hours{"links.sheet.hours", "{n} h", "{n} h"};
const Text linkButton{"links.sheet.link", "Link", "Lier"};
// A Text has one form per language, so "(s)" has to cover each number: 1 gives "Link 1 target(s)",
// 3 gives "Link 3 target(s)". Separate singular and plural forms take a CountedText, as in
// reachableSessions.
const Text linkTargets{"links.sheet.linkTargets", "Link {n} target(s)", "Lier {n} cible(s)"};
const Text alias{"links.sheet.alias", "Alias", "Alias"};
// Both languages name the time first and then the aliases; the caller joins the aliases into one
// string beforehand, as there is a single placeholder for them.
const Text hintLine{"links.hint", "[Quorindal] Link active until {time}: {aliases}",
                    "[Quorindal] Liaison active jusqu'à {time} : {aliases}"};
// linksBadgeText() fills {n} with the active link count as a decimal string, so a count of 3 shows
// as "3 link(s)".
const Text linkCount{"links.badge.count", "{n} link(s)", "{n} liaison(s)"};
// Lower case because linksMenuEntries() appends it to a label after a dot, as in "db1 · revoked ·
// host key not pinned".
const Text hostKeyNotPinned{"links.menu.hostKeyNotPinned", "host key not pinned", "clé d'hôte non épinglée"};
const Text revokeAll{"links.menu.revokeAll", "Revoke all", "Tout révoquer"};

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

const Text presenceReason{"links.presenceReason", "Open a terminal on {device}", "Ouvrir un terminal sur {device}"};

}  // namespace quorindal::links_texts

// Remote access settings
namespace quorindal::links_texts {

// The lookup key need not follow the C++ name: this one ends in "switch". Renaming the constant
// leaves the key alone, and a new text needs a key of its own.
const Text remoteAccess{"links.remote.switch", "Remote access from my devices",
                        "Accès à distance depuis mes appareils"};
// Makes promises about behaviour: devices are authorized automatically, a revoked one loses
// access, the relay sees encrypted bytes only, and the app has to stay open. If one of these
// changes, both languages must change with it.
const Text remoteAccessDescription{
    "links.remote.description",
    "The devices signed in to your account (iPhone, iPad, Android, another computer) open a terminal on this computer "
    "from any network, through the Quorindal relay. They are authorized here automatically; a revoked device loses "
    "access. The connection stays SSH, encrypted end to end: the relay only passes encrypted bytes. Quorindal must "
    "stay open here.",
    "Les appareils connectés à votre compte (iPhone, iPad, Android, autre ordinateur) ouvrent un terminal sur cet "
    "ordinateur depuis n'importe quel réseau, via le relais Quorindal. Ils sont autorisés ici automatiquement ; un "
    "appareil révoqué perd l'accès. La connexion reste du SSH chiffré de bout en bout : le relais ne voit passer que "
    "des octets chiffrés. Quorindal doit rester ouvert ici."};
const Text mirrorRemote{"links.remote.mirror", "Show here the terminals opened from my devices",
                        "Afficher ici les terminaux ouverts depuis mes appareils"};
const Text mirrorRemoteDescription{
    "links.remote.mirrorDescription",
    "A terminal opened on this computer from the iPhone or the iPad appears live in the right pane.",
    "Un terminal ouvert sur cet ordinateur depuis l'iPhone ou l'iPad apparaît en direct dans le panneau de droite."};
const Text signInToTurnOn{"links.remote.signIn", "Sign in to your account to turn it on.",
                          "Connectez-vous à votre compte pour l'activer."};
// The name in parentheses is a package name, so it is the same in both languages and can be typed
// as shown.
const Text sshServerOff{
    "links.remote.sshServerOff",
    "Install and start the OpenSSH server (openssh-server): without an SSH server, your devices "
    "cannot open a terminal here.",
    "Installez et démarrez le serveur OpenSSH (openssh-server) : sans serveur SSH, vos appareils ne "
    "peuvent pas ouvrir de terminal ici."};
// No settings pane starts the SSH server here: the button copies the command that does.
const Text openRemoteLogin{"links.openRemoteLogin", "Copy the OpenSSH server command",
                           "Copier la commande du serveur OpenSSH"};
const Text cannotWriteAuthorizedKeys{"links.cannotWriteAuthorizedKeys",
                                     "Cannot write ~/.ssh/authorized_keys on this device.",
                                     "Impossible d'écrire ~/.ssh/authorized_keys sur cet appareil."};
const Text authorizingDevices{"links.remote.authorizing", "Authorizing your devices…",
                              "Autorisation de vos appareils en cours…"};
// Unlike a missing SSH server, a missing tmux does not stop devices from connecting; the note says
// what is lost, namely resuming and mirroring. The name between the guillemets differs by language
// and should match the heading the user sees.
const Text installTmuxNote{
    "links.remote.installTmuxNote",
    "Install tmux for resuming and mirroring the sessions opened from your devices. Without it "
    "they only show under « On your other devices », with no resume.",
    "Installez tmux pour la reprise et le miroir des sessions ouvertes depuis vos appareils. Sans "
    "lui, elles s'affichent seulement dans « Sur vos autres appareils », sans reprise."};
const Text installTmux{"links.remote.installTmux", "Install tmux", "Installer tmux"};
// The command is shown inside the label, so the user sees what will be copied: "tmux -V" gives
// "Copy « tmux -V »".
const Text copyCommand{"links.remote.copyCommand", "Copy « {command} »", "Copier « {command} »"};
const Text commandCopied{"links.remote.commandCopied", "Command copied", "Commande copiée"};
const Text tmuxInstalled{"links.remote.tmuxInstalled", "tmux installed: resume and mirroring are on",
                         "tmux installé : la reprise et le miroir sont actifs"};
const Text installFailed{"links.remote.installFailed", "Installation refused or failed",
                         "Installation refusée ou échouée"};
const Text reachable{"links.remote.reachable", "Reachable from your devices.", "Joignable depuis vos appareils."};
// Holds a singular and a plural form per language, both with {count}: 1 gives "1 session in
// progress", 3 gives "3 sessions in progress". For no sessions at all there is the plain reachable
// text.
const CountedText reachableSessions{"links.remote.reachableSessions",
                                    {.one = "Reachable from your devices · {count} session in progress",
                                     .other = "Reachable from your devices · {count} sessions in progress"},
                                    {.one = "Joignable depuis vos appareils · {count} session en cours",
                                     .other = "Joignable depuis vos appareils · {count} sessions en cours"}};
const Text connectingToRelay{"links.remote.connecting", "Connecting to the relay…", "Connexion au relais…"};
const Text relayUnreachable{"links.remote.unreachable", "Relay unreachable, trying again shortly.",
                            "Relais injoignable, nouvel essai dans un instant."};
// Like relayUnreachable this announces a new try, but it also reports the {code} the relay gave on
// closing, so it suits only a connection that had been made.
const Text relayClosed{"links.remote.closed", "The relay closed the connection (code {code}), trying again shortly.",
                       "Le relais a fermé la connexion (code {code}), nouvel essai dans un instant."};
// Promises no new try, unlike the two texts before it.
const Text relayUnavailable{"links.remote.unavailable", "Relay unavailable for now.",
                            "Relais indisponible pour le moment."};
const Text remoteAccessNeedsTotp{"links.remote.totpRequired",
                                 "Remote access needs two-factor authentication on your account.",
                                 "L'accès à distance demande la double authentification sur votre compte."};

// Local share
const Text localOnly{"links.share.localOnly", "local only", "local seulement"};
// This and notShared are lower-case labels for a state, like localOnly, and not full sentences.
const Text shared{"links.share.shared", "shared", "partagé"};
const Text notShared{"links.share.notShared", "not shared", "non partagé"};
// Either tmux or screen would do for sharing, so this applies only when both are missing; the
// advice names just tmux.
const Text noMultiplexer{
    "links.share.noMultiplexer",
    "Neither tmux nor screen on this device: this terminal stays local. Install tmux to share it.",
    "Ni tmux ni screen sur cet appareil : ce terminal reste local. Installez tmux pour le partager."};
const Text sshdOff{"links.share.sshdOff",
                   "Sharing unavailable: turn on the OpenSSH server (openssh-server) to reach this terminal from your "
                   "other devices.",
                   "Partage indisponible : activez le serveur OpenSSH (openssh-server) pour joindre ce terminal depuis "
                   "vos autres appareils."};
const Text notSharedYet{"links.share.notSharedYet", "Your other devices cannot resume this terminal yet.",
                        "Vos autres appareils ne peuvent pas encore reprendre ce terminal."};
const Text authorizeMyDevicesAction{"links.share.authorizeAction", "Authorize my devices…", "Autoriser mes appareils…"};
// The counterpart of notSharedYet once sharing works; {name} is what the other devices resume the
// terminal through.
const Text sharedThrough{"links.share.sharedThrough", "Your other devices can resume this terminal through {name}.",
                         "Vos autres appareils peuvent reprendre ce terminal via {name}."};
// Same words as thisDevice but under its own key, so the two screens can be reworded apart.
const Text shareThisDevice{"links.share.thisDevice", "This device", "Cet appareil"};
const Text removeAuthorization{"links.share.remove", "Remove authorization", "Retirer l'autorisation"};
const Text authorizationRemoved{"links.share.removed", "Authorization removed", "Autorisation retirée"};
const Text devicesAuthorized{"links.share.authorized", "Devices authorized: this terminal is shared",
                             "Appareils autorisés : ce terminal est partagé"};
const Text authorizeMyDevices{"links.share.dialogTitle", "Authorize my devices", "Autoriser mes appareils"};
// Describes what is written to authorized_keys: one line per active device, without agent or port
// forwarding. It also says that a revoked device loses its line at the next launch or list
// refresh, not at once. Keep it in step with the code that writes those lines.
const Text authorizeExplanation{
    "links.share.explanation",
    "Quorindal adds to this device's ~/.ssh/authorized_keys one line per active device of your account, each with its "
    "own key, without agent or port forwarding. A revoked device loses its line at the next launch or when the device "
    "list is refreshed.",
    "Quorindal ajoute à ~/.ssh/authorized_keys de cet appareil une ligne par appareil actif de votre compte, chacun "
    "avec sa propre clé, sans agent ni redirection de ports. Un appareil révoqué perd sa ligne au lancement suivant ou "
    "à l'actualisation de la liste des appareils."};
const Text keyToAuthorize{"links.share.keyToAuthorize", "Key to authorize", "Clé à autoriser"};
const Text oneKeyPerDevice{"links.share.oneKeyPerDevice", "One key per device of the account (recommended)",
                           "Une clé par appareil du compte (recommandé)"};
const Text lineAdded{"links.share.lineAdded", "Line added for this device (one per device)",
                     "Ligne ajoutée pour cet appareil (une par appareil)"};
const Text cancel{"links.share.cancel", "Cancel", "Annuler"};
const Text authorize{"links.share.authorize", "Authorize", "Autoriser"};
// Says more than commandCopied because copying alone starts nothing: the user still has to run the
// command. The two keys share their last part and differ by "share" and "remote".
const Text sshServerCommandCopied{"links.share.commandCopied",
                                  "Command copied: run it in a terminal to install and start the OpenSSH server.",
                                  "Commande copiée : lancez-la dans un terminal pour installer et démarrer le serveur "
                                  "OpenSSH."};

}  // namespace quorindal::links_texts
