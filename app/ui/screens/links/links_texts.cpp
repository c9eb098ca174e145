#include "ui/screens/links/links_texts.h"

namespace quorindal::links_texts {

const Text signatureRequested{"links.signatureRequested", "Signature requested", "Signature demandée"};
const Text signatureBody{"links.signatureBody",
                         "{requester} asks for a signature with the key {key} ({fingerprint}) for {target}.",
                         "{requester} demande une signature avec la clé {key} ({fingerprint}) pour {target}."};
const Text refuse{"links.refuse", "Refuse", "Refuser"};
const Text allow{"links.allow", "Allow", "Autoriser"};

}  // namespace quorindal::links_texts
