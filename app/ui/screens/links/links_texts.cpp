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
