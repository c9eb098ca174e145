/*
 * Holds the wording of the port-forward list and its editor, one constant per phrase. An entry
 * starts with a dotted identifier, followed by the English text and then the French one. Words in
 * braces are placeholders filled in at display time, so both languages must spell them alike.
 */
#include "ui/screens/parc/forwards/forward_texts.h"

namespace quorindal::forward_texts {

// The one and other forms are given separately for each language, with {count} standing for the
// number: a count of 3 reads "3 items" in English.
const CountedText itemCount{"parc.forwards.itemCount",
                            {.one = "{count} item", .other = "{count} items"},
                            {.one = "{count} élément", .other = "{count} éléments"}};
// Labels both the toolbar's button and the main button of the empty state, so a change shows in
// two places.
const Text newForward{"parc.forwards.new", "New forward", "Nouvelle redirection"};
const Text emptyTitle{"parc.forwards.emptyTitle", "No forwards", "Aucune redirection"};
const Text emptyBody{"parc.forwards.emptyBody",
                     "A local forward exposes a remote port on this machine, a database for instance.",
                     "Une redirection locale expose un port distant sur cette machine, par exemple une base de "
                     "données."};
const Text name{"parc.forwards.name", "Name", "Nom"};
const Text kind{"parc.forwards.kind", "Kind", "Type"};
const Text bind{"parc.forwards.bind", "Bind", "Écoute"};
const Text destination{"parc.forwards.destination", "Destination", "Destination"};
const Text host{"parc.forwards.host", "Host", "Hôte"};
const Text choose{"parc.forwards.choose", "Choose", "Choisir"};
const Text bindAddress{"parc.forwards.bindAddress", "Bind address", "Adresse d'écoute"};
const Text bindPort{"parc.forwards.bindPort", "Bind port", "Port d'écoute"};
const Text destinationAddress{"parc.forwards.destinationAddress", "Destination address", "Adresse de destination"};
const Text destinationPort{"parc.forwards.destinationPort", "Destination port", "Port de destination"};
const Text required{"parc.forwards.required", "Required", "Champ requis"};
// 65535 is the largest number a 16-bit port field can hold.
const Text portRange{"parc.forwards.portRange", "Port between 1 and 65535", "Port entre 1 et 65535"};
const Text save{"parc.forwards.save", "Save", "Enregistrer"};
const Text cancel{"parc.forwards.cancel", "Cancel", "Annuler"};
const Text deleteLabel{"parc.forwards.delete", "Delete", "Supprimer"};
const Text unsavedChanges{"parc.forwards.unsaved", "Unsaved changes", "Modifications non enregistrées"};
// {label} stands for the name of the forward to delete.
const Text deleteTitle{"parc.forwards.deleteTitle", "Delete \"{label}\"? Irreversible.",
                       "Supprimer « {label} » ? Irréversible."};

}  // namespace quorindal::forward_texts
