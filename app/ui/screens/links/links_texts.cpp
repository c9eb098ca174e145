#include "ui/screens/links/links_texts.h"

namespace quorindal::links_texts {

const Text signatureRequested{"links.signatureRequested", "Signature requested", "Signature demandée"};
const Text signatureBody{"links.signatureBody",
                         "{requester} asks for a signature with the key {key} ({fingerprint}) for {target}.",
                         "{requester} demande une signature avec la clé {key} ({fingerprint}) pour {target}."};
const Text refuse{"links.refuse", "Refuse", "Refuser"};
const Text allow{"links.allow", "Allow", "Autoriser"};

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

const Text reasonUnknown{"links.reason.unknown", "unknown cause", "cause inconnue"};
const Text agentForwarding{"links.mechanism.agent", "agent forwarding", "transfert d'agent"};
const Text ephemeralKey{"links.mechanism.ephemeralKey", "ephemeral key", "clé éphémère"};
const Text installing{"links.state.installing", "installing", "installation"};
const Text activeUntil{"links.state.activeUntil", "active until {time}", "active jusqu'à {time}"};
const Text revoking{"links.state.revoking", "revoking", "révocation"};
const Text revoked{"links.state.revoked", "revoked", "révoquée"};
const Text failedExpiresAt{"links.state.failedExpiresAt", "failed, expires at {time}", "échec, expirera à {time}"};
const Text failedBecause{"links.state.failedBecause", "failed: {reason}", "échec : {reason}"};
const Text linkActive{"links.toast.active", "Link active: {aliases}", "Liaison active : {aliases}"};
const Text linkFailed{"links.toast.failed", "Link failed: {reason}", "Liaison impossible : {reason}"};
const Text revocationIncomplete{"links.toast.revocationIncomplete", "Revocation incomplete, expires at {time}",
                                "Révocation incomplète, expire à {time}"};
const Text linksRevoked{"links.toast.revoked", "Links revoked", "Liaisons révoquées"};
const Text linkMenu{"links.linkMenu", "Link…", "Lier…"};

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

const Text sheetTitle{"links.sheet.title", "Link hosts to this session", "Lier des hôtes à cette session"};
const Text sheetIntro{"links.sheet.intro",
                      "From the terminal of {title}, ssh <alias> will work with nothing to set up, until the session "
                      "closes or the link expires.",
                      "Depuis le terminal de {title}, ssh <alias> marchera sans rien configurer, jusqu'à la fermeture "
                      "de la session ou l'expiration."};
const Text thisDevice{"links.sheet.thisDevice", "This device", "Cet appareil"};
const Text thisDeviceDetail{"links.sheet.thisDeviceDetail", "reverse forward to the local sshd (Remote Login)",
                            "redirection inverse vers le sshd local (Session à distance)"};
const Text noVerifiedHost{"links.sheet.noVerifiedHost",
                          "No verified host to link: connect to the target first so its key is pinned.",
                          "Aucun hôte vérifié à lier : connectez-vous d'abord à la cible pour épingler sa clé."};
const Text legendAgent{"links.sheet.legendAgent", "the vault key signs from the app, nothing is written on the source",
                       "la clé du coffre signe depuis l'app, rien n'est écrit sur la source"};
const Text legendEphemeral{"links.sheet.legendEphemeral", "throwaway key installed on the target, with an expiry",
                           "clé jetable installée sur la cible, avec expiration"};
const Text duration{"links.sheet.duration", "Duration", "Durée"};
const Text hours{"links.sheet.hours", "{n} h", "{n} h"};
const Text linkButton{"links.sheet.link", "Link", "Lier"};
const Text linkTargets{"links.sheet.linkTargets", "Link {n} target(s)", "Lier {n} cible(s)"};
const Text alias{"links.sheet.alias", "Alias", "Alias"};
const Text hintLine{"links.hint", "[Quorindal] Link active until {time}: {aliases}",
                    "[Quorindal] Liaison active jusqu'à {time} : {aliases}"};
const Text linkCount{"links.badge.count", "{n} link(s)", "{n} liaison(s)"};
const Text hostKeyNotPinned{"links.menu.hostKeyNotPinned", "host key not pinned", "clé d'hôte non épinglée"};
const Text revokeAll{"links.menu.revokeAll", "Revoke all", "Tout révoquer"};

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

const Text presenceReason{"links.presenceReason", "Open a terminal on {device}", "Ouvrir un terminal sur {device}"};

}  // namespace quorindal::links_texts
