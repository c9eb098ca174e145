/*
 * Defines the English and French wording of the known-hosts list, its inspector and its dialog.
 * Each entry gives a lookup key, then the English text, then the French. Names in braces are
 * placeholders filled in by the caller and must be spelled the same in both languages.
 */
#include "ui/screens/parc/known_hosts/known_hosts_texts.h"

namespace quorindal::known_hosts_texts {

const CountedText itemCount{"knownHosts.itemCount",
                            {.one = "{count} item", .other = "{count} items"},
                            {.one = "{count} élément", .other = "{count} éléments"}};
const Text columnAddress{"knownHosts.columnAddress", "Address", "Adresse"};
const Text columnHost{"knownHosts.columnHost", "Host", "Hôte"};
const Text columnKeyType{"knownHosts.columnKeyType", "Key type", "Type de clé"};
const Text columnFingerprint{"knownHosts.columnFingerprint", "Fingerprint", "Empreinte"};
const Text columnFirstSeen{"knownHosts.columnFirstSeen", "First seen", "Première vue"};
const Text empty{"knownHosts.empty", "No known hosts", "Aucun hôte connu"};
// Used twice, under the empty list's title and as the note in the inspector, so it has to read
// well in both places.
const Text explanation{"knownHosts.explanation",
                       "Accepted host keys are pinned here. A key that changes blocks the connection.",
                       "Les clés d'hôte acceptées sont épinglées ici. Une clé qui change bloque la connexion."};
const Text address{"knownHosts.address", "Address", "Adresse"};
const Text port{"knownHosts.port", "Port", "Port"};
const Text keyType{"knownHosts.keyType", "Key type", "Type de clé"};
const Text fingerprint{"knownHosts.fingerprint", "SHA256 fingerprint", "Empreinte SHA256"};
const Text firstSeen{"knownHosts.firstSeen", "First seen", "Première vue"};
// The inspector supplies both date and relative; a renamed placeholder must change there too.
const Text firstSeenValue{"knownHosts.firstSeenValue", "{date} · {relative}", "{date} · {relative}"};
const Text section{"knownHosts.section", "Known hosts", "Hôtes connus"};
// Serves as the inspector's button and appears twice in the confirmation.
const Text forget{"knownHosts.forget", "Forget", "Oublier"};
const Text forgetBody{"knownHosts.forgetBody", "Forget this key? The next connection will ask for confirmation again.",
                      "Oublier cette clé ? La prochaine connexion redemandera confirmation."};
const Text cancel{"knownHosts.cancel", "Cancel", "Annuler"};
// The section passes the vault error's code as detail.
const Text somethingWentWrong{"knownHosts.somethingWentWrong", "Something went wrong: {detail}",
                              "Une erreur est survenue : {detail}"};

}  // namespace quorindal::known_hosts_texts
