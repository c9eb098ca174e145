/*
 * Holds the keychain's wording as constants, each with a lookup name, an English text and a French
 * one. A Text has one wording per language; a CountedText has a form for one and a form for other
 * counts, chosen when it is looked up with a number. Words in braces are slots filled by the
 * caller under the same name, so renaming a slot means changing both languages and every call that
 * fills it.
 */
#include "ui/screens/parc/keychain/keychain_texts.h"

namespace quorindal::keychain_texts {

// Counts in these texts always take the plural wording, as the design shows them.
const Text keysSegment{"keychain.keysSegment", "Keys {count}", "Clés {count}"};
// The count arrives as finished text, so one identity reads "Identities 1".
const Text identitiesSegment{"keychain.identitiesSegment", "Identities {count}", "Identités {count}"};
// Follows the number, unlike the segments: 1 gives "1 item" and 5 gives "5 items".
const CountedText itemCount{"keychain.itemCount",
                            {.one = "{count} item", .other = "{count} items"},
                            {.one = "{count} élément", .other = "{count} éléments"}};
const Text importKey{"keychain.importKey", "Import key", "Importer une clé"};
const Text newKey{"keychain.newKey", "New key", "Nouvelle clé"};
const Text newIdentity{"keychain.newIdentity", "New identity", "Nouvelle identité"};
const Text columnName{"keychain.columnName", "Name", "Nom"};
const Text columnAlgorithm{"keychain.columnAlgorithm", "Algorithm", "Algorithme"};
const Text columnFingerprint{"keychain.columnFingerprint", "Fingerprint", "Empreinte"};
// Heads the usage column of both lists, so a new wording has to suit keys and identities alike.
const Text columnHost{"keychain.columnHost", "Host", "Hôte"};
const Text columnUser{"keychain.columnUser", "User", "Utilisateur"};
const Text columnKey{"keychain.columnKey", "Key", "Clé"};
const CountedText keyUsage{"keychain.keyUsage",
                           {.one = "Used by {count} host", .other = "Used by {count} hosts"},
                           {.one = "Utilisée par {count} hôte", .other = "Utilisée par {count} hôtes"}};
// Each form is a whole sentence because the verb changes with the number too: "1 host uses", "3
// hosts use", and likewise "utilise" and "utilisent".
const CountedText identityUsage{
    "keychain.identityUsage",
    {.one = "{count} host uses this identity", .other = "{count} hosts use this identity"},
    {.one = "{count} hôte utilise cette identité", .other = "{count} hôtes utilisent cette identité"}};
// Also stands in the identity list's key column, in place of a key's label, when an identity has a
// password and no key was found.
const Text password{"keychain.password", "Password", "Mot de passe"};
const Text noKeys{"keychain.noKeys", "No keys", "Aucune clé"};
// Names the two ways to get a key, which match the two buttons of the empty state; a change to
// either button has to be carried over here.
const Text noKeysBody{"keychain.noKeysBody", "Generate an ed25519 key on this device or import an OpenSSH or PEM key.",
                      "Générez une clé ed25519 sur cet appareil ou importez une clé OpenSSH ou PEM."};
const Text noIdentities{"keychain.noIdentities", "No identities", "Aucune identité"};
const Text noIdentitiesBody{
    "keychain.noIdentitiesBody", "An identity groups a user, a password or a key, reusable by several hosts.",
    "Une identité regroupe un utilisateur, un mot de passe ou une clé, réutilisable par plusieurs hôtes."};

// delete is a C++ keyword, so the constant cannot be called after the last part of its lookup
// name.
const Text deleteLabel{"keychain.delete", "Delete", "Supprimer"};
const Text cancel{"keychain.cancel", "Cancel", "Annuler"};
// The quotation marks are part of each language's text, so {label} takes the bare label.
const Text deleteTitle{"keychain.deleteTitle", "Delete \"{label}\"? Irreversible.",
                       "Supprimer « {label} » ? Irréversible."};
const Text somethingWentWrong{"keychain.somethingWentWrong", "Something went wrong: {detail}",
                              "Une erreur est survenue : {detail}"};

const Text installOnHost{"keychain.installOnHost", "Install public key on a host",
                         "Installer la clé publique sur un hôte"};
// Reads the same as columnAlgorithm but has its own lookup name, so changing one leaves the other
// as it was.
const Text algorithm{"keychain.algorithm", "Algorithm", "Algorithme"};
const Text fingerprint{"keychain.fingerprint", "SHA256 fingerprint", "Empreinte SHA256"};
const Text comment{"keychain.comment", "Comment", "Commentaire"};
const Text firstSeen{"keychain.firstSeen", "First seen", "Première vue"};
const Text passphrase{"keychain.passphrase", "Passphrase", "Phrase secrète"};
const Text createdOn{"keychain.createdOn", "Created on {device}", "Créée sur {device}"};
// The French participle is feminine to agree with "clé", as in createdOn.
const Text protectedByPassphrase{"keychain.protectedByPassphrase", "Protected by a passphrase",
                                 "Protégée par une phrase secrète"};
const Text noPassphrase{"keychain.noPassphrase", "No passphrase", "Sans phrase secrète"};
const Text publicKey{"keychain.publicKey", "Public key", "Clé publique"};
const Text privateKey{"keychain.privateKey", "Private key", "Clé privée"};
const Text copy{"keychain.copy", "Copy", "Copier"};
// The delay is written into the wording and is not a slot, so whatever clears the clipboard has to
// keep to 30 seconds, or both languages must change with it.
const Text copiedCleared{"keychain.copiedCleared", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};
const Text privateKeyWarning{
    "keychain.privateKeyWarning",
    "The private key grants access to every host that accepts it. Do not paste it anywhere else.",
    "La clé privée donne accès à tous les hôtes qui l'acceptent. Ne la collez nulle part ailleurs."};
const Text identityLine{"keychain.identityLine", "Identities: {label}", "Identités: {label}"};

const Text save{"keychain.save", "Save", "Enregistrer"};
const Text unsavedChanges{"keychain.unsavedChanges", "Unsaved changes", "Modifications non enregistrées"};
const Text name{"keychain.name", "Name", "Nom"};
const Text user{"keychain.user", "User", "Utilisateur"};
const Text key{"keychain.key", "Key", "Clé"};
// "Aucune" is feminine to go with "clé", so this does not serve as a general word for none.
const Text noKey{"keychain.noKey", "None", "Aucune"};
const Text required{"keychain.required", "Required", "Champ requis"};

const Text generateTitle{"keychain.generateTitle", "Generate a key", "Générer une clé"};
// A promise to the user about where the private key goes; it has to be reworded if key creation or
// storage changes.
const Text generateNote{"keychain.generateNote",
                        "The private key is created on this device and only leaves it sealed inside the vault.",
                        "La clé privée est créée sur cet appareil et ne le quitte que scellée dans le coffre."};
const Text importTitle{"keychain.importTitle", "Import a key", "Importer une clé"};
// Neighbouring literals are joined into one string, so the space that ends the first half is
// needed, and only the comma separates the English text from the French.
const Text importNote{"keychain.importNote",
                      "OpenSSH or PEM. Paste the private key text. A protected key keeps its passphrase, stored in "
                      "the same sealed item.",
                      "OpenSSH ou PEM. Collez le texte de la clé privée. Une clé protégée garde sa phrase secrète, "
                      "stockée dans le même élément scellé."};
const Text privateKeyHint{"keychain.privateKeyHint", "Paste the private key here", "Collez la clé privée ici"};
const Text fromFile{"keychain.fromFile", "From a file", "Depuis un fichier"};
// {name} is the only sign of which file was chosen, so it has to be filled on each use.
const Text pickedFile{"keychain.pickedFile", "File: {name}", "Fichier : {name}"};
const Text generate{"keychain.generate", "Generate", "Générer"};
const Text importLabel{"keychain.import", "Import", "Importer"};
const Text unreadableFile{"keychain.unreadableFile", "This file could not be read.", "Impossible de lire ce fichier."};
const Text ed25519Choice{"keychain.ed25519Choice", "ed25519 (recommended)", "ed25519 (recommandé)"};
// Algorithm names are not translated, yet both languages are given. The label states a size, so it
// is true only while the generated RSA keys have 4096 bits.
const Text rsaChoice{"keychain.rsaChoice", "RSA 4096", "RSA 4096"};
const Text ecdsaChoice{"keychain.ecdsaChoice", "ECDSA", "ECDSA"};

const Text installTitle{"keychain.installTitle", "Install public key", "Installer la clé publique"};
// By convention 700 is for the ~/.ssh directory and 600 for the file in it. OpenSSH's server, in
// its strict mode, ignores a key file that other users could write to, which is why the modes
// matter to the user.
const Text installNote{"keychain.installNote",
                       "The line is appended to ~/.ssh/authorized_keys by the current session, permissions 700 and "
                       "600 checked, duplicates avoided.",
                       "La ligne est ajoutée à ~/.ssh/authorized_keys par la session en cours, droits 700 et 600 "
                       "vérifiés, doublon évité."};
const Text targetHost{"keychain.targetHost", "Target host", "Hôte cible"};
const Text openSessionFirst{"keychain.openSessionFirst", "Open a session on the target host first.",
                            "Ouvrez d'abord une session sur l'hôte cible."};
const Text close{"keychain.close", "Close", "Fermer"};
const Text retry{"keychain.retry", "Retry", "Réessayer"};
// In lower case so that it fits inside a sentence, such as the {cause} slot of refused:
// "Installation refused by web1: unknown cause".
const Text unknownCause{"keychain.unknownCause", "unknown cause", "cause inconnue"};
const Text installed{"keychain.installed", "Public key installed on {host}", "Clé publique installée sur {host}"};
// A success in its own right: the host already has the key, so the user has nothing to repeat.
const Text alreadyPresent{"keychain.alreadyPresent", "Key already present on {host}, nothing changed.",
                          "Clé déjà présente sur {host}, rien à modifier."};
// Takes two slots, the host and the cause, and both have to be filled.
const Text refused{"keychain.refused", "Installation refused by {host}: {cause}",
                   "Installation refusée par {host} : {cause}"};
// Claims only that the key was sent. It must stay distinct from installed, which tells the user
// that the key is in place.
const Text sentNotVerified{"keychain.sentNotVerified", "Public key sent to {host} through its terminal, not verified.",
                           "Clé publique envoyée à {host} par son terminal, sans vérification."};

}  // namespace quorindal::keychain_texts
