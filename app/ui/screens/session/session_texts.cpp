/*
 * Defines the session screens' texts, each with a dotted key, the English words and the French
 * words. Code that shows one passes it to AppLocalizations, together with values for the names in
 * braces. Such a name has to be spelled the same in both languages and in the caller's arguments,
 * as {endpoint} is in SessionView::applyLink.
 */
#include "ui/screens/session/session_texts.h"

namespace quorindal::session_texts {

// A const at namespace scope is private to its source file unless it was declared extern first, so
// the include of the header above is what lets other files link to these.
const Text connectingTo{"session.connectingTo", "Connecting to {endpoint}", "Connexion à {endpoint}"};
const Text noPersistence{"session.noPersistence", "no persistence", "sans persistance"};
const Text sessionClosed{"session.closed", "Session closed", "Session fermée"};
const Text sessionInterrupted{"session.interrupted", "Session interrupted", "Session interrompue"};
const Text retry{"session.retry", "Retry", "Réessayer"};
// Used as the tip of the header's close button and of its close-split button, and as the label on
// the failed panel.
const Text close{"session.close", "Close", "Fermer"};
const Text copy{"session.copy", "Copy", "Copier"};
const Text paste{"session.paste", "Paste", "Coller"};
const Text selectAll{"session.selectAll", "Select all", "Tout sélectionner"};

const Text unknownHostKey{"session.unknownHostKey", "Unknown host key", "Clé d'hôte inconnue"};
const Text firstConnection{
    "session.firstConnection",
    "First connection to {target}. Check the fingerprint with the administrator before continuing.",
    "Première connexion à {target}. Vérifiez l'empreinte auprès de l'administrateur avant de continuer."};
// Adjacent literals are joined without anything between them, so each piece keeps the space at its
// end. Both {target} and {date} need a value. The failed panel does not use this text; it has a
// shorter sentence of its own in session_view.cpp.
const Text keyDiffers{
    "session.keyDiffers",
    "The key of {target} does not match the one recorded on {date}. A reinstalled server sometimes explains this. So "
    "does an interception. Quorindal will not reconnect until the recorded key is forgotten.",
    "La clé de {target} ne correspond pas à celle enregistrée le {date}. Un serveur réinstallé explique parfois ce "
    "changement. Une interception aussi. Quorindal ne se reconnecte pas tant que la clé enregistrée n'a pas été "
    "oubliée."};
const Text refuse{"session.refuse", "Refuse", "Refuser"};
const Text trustAndContinue{"session.trustAndContinue", "Trust and continue", "Faire confiance et continuer"};
const Text keyBlocked{"session.keyBlocked", "Host key differs. Connection blocked.",
                      "Clé d'hôte différente. Connexion bloquée."};
const Text recorded{"session.recorded", "Recorded", "Enregistrée"};
const Text presented{"session.presented", "Presented", "Présentée"};
const Text understandRisk{"session.understandRisk", "I understand the risk", "Je comprends le risque"};
const Text keepBlocked{"session.keepBlocked", "Keep blocked", "Laisser bloquée"};
const Text forgetOldKey{"session.forgetOldKey", "Forget the old key and accept the new one",
                        "Oublier l'ancienne clé et accepter la nouvelle"};
const Text noNetwork{"session.noNetwork", "No network. The session resumes on its own when the network is back.",
                     "Pas de réseau. La session reprend seule au retour du réseau."};
const Text inputPaused{"session.inputPaused", "Input paused while reconnecting. Nothing is sent blind.",
                       "Saisie en pause pendant la reconnexion. Rien n'est envoyé à l'aveugle."};
const Text findingPath{"session.findingPath", "Finding a path…", "Recherche du chemin…"};
const Text openingRelay{"session.openingRelay", "Opening the relay…", "Ouverture du relais…"};
const Text sshHandshaking{"session.sshHandshaking", "SSH handshake…", "Négociation SSH…"};
const Text authenticating{"session.authenticating", "Authenticating…", "Authentification…"};
const Text openingShell{"session.openingShell", "Opening the shell…", "Ouverture du shell…"};
const Text noPathAnswered{"session.noPathAnswered", "No path answered, trying again",
                          "Aucun chemin n'a répondu, nouvel essai"};
const Text relayName{"session.relayName", "Quorindal relay", "Relais Quorindal"};
const Text pathName{"session.pathName", "Path", "Chemin"};
const Text probeWaiting{"session.probeWaiting", "waiting", "en attente"};
const Text probeTrying{"session.probeTrying", "trying…", "essai…"};
const Text probeAnswered{"session.probeAnswered", "answered", "répond"};
const Text probeSkipped{"session.probeSkipped", "skipped off Wi-Fi", "ignoré hors Wi-Fi"};
// These three name a step as a noun, while openingRelay, sshHandshaking and authenticating above
// describe the same steps under way. A change of term belongs in both sets.
const Text stepRelay{"session.stepRelay", "Relay", "Relais"};
const Text stepHandshake{"session.stepHandshake", "SSH handshake", "Négociation SSH"};
const Text stepAuthentication{"session.stepAuthentication", "Authentication", "Authentification"};
const Text sessionName{"session.sessionName", "Session name", "Nom de la session"};
// The quotation marks around {name} are part of the text and differ by language, so the caller
// passes the bare name.
const Text emptyDefaultName{"session.emptyDefaultName", "Empty: default name “{name}”",
                            "Vide : nom par défaut « {name} »"};
const Text save{"session.save", "Save", "Enregistrer"};
const Text renameSession{"session.renameSession", "Rename session…", "Renommer la session…"};
// The menu uses this for a remote session whose host is in the vault; a local terminal takes its
// label from app_texts.
const Text newSessionOnHost{"session.newSessionOnHost", "New session on this host", "Nouvelle session sur cet hôte"};
const Text editHost{"session.editHost", "Edit host", "Modifier l'hôte"};
// Replaces the usual question about ending the shell when the list of other devices is not empty.
// The devices arrive as one string, already joined with commas.
const Text alsoOpenOn{"session.alsoOpenOn", "Also open on {devices}: it will not be killed, this tab only closes.",
                      "Aussi ouverte sur {devices} : elle ne sera pas tuée, cet onglet se fermera seulement."};
// SessionView fills {title} with the session's title, so the text is built again when the session
// is renamed.
const Text noMultiplexerOn{
    "session.noMultiplexerOn",
    "Non-persistent session: tmux is missing on {title}. Install it from Quorindal on that computer (Settings › "
    "Sessions) for resume and mirroring.",
    "Session non persistante : tmux absent sur {title}. Installez-le depuis Quorindal sur cet ordinateur (Réglages › "
    "Sessions) pour la reprise et le miroir."};
}  // namespace quorindal::session_texts
