/*
 * Defines the shared wordings, each as a key with its English and French text, for lookup in the
 * language in effect.
 */
#include "ui/screens/parc/parc_texts.h"

namespace quorindal::parc_texts {

// The toolbar shows this only from two selected rows up, as in "2 selected".
const CountedText selected{"parc.selected", {.other = "{count} selected"}, {.other = "{count} sélectionnés"}};
const Text delete_{"parc.delete", "Delete", "Supprimer"};
const Text deselect{"parc.deselect", "Deselect", "Désélectionner"};
const Text cancel{"parc.cancel", "Cancel", "Annuler"};
const Text save{"parc.save", "Save", "Enregistrer"};
const Text clear{"parc.clear", "Clear", "Effacer"};
const Text filter{"parc.filter", "Filter", "Filtrer"};
const Text required{"parc.required", "Required", "Champ requis"};
const Text none{"parc.none", "None", "Aucun"};
// French needs a feminine form; the English is the same.
const Text noneFeminine{"parc.noneFeminine", "None", "Aucune"};
const Text unsavedChanges{"parc.unsavedChanges", "Unsaved changes", "Modifications non enregistrées"};
// A label of web gives: Delete "web"? Irreversible.
const Text deleteTitle{"parc.deleteTitle", "Delete \"{label}\"? Irreversible.",
                       "Supprimer « {label} » ? Irréversible."};
const Text reorder{"parc.reorder", "Reorder", "Réordonner"};

}  // namespace quorindal::parc_texts
