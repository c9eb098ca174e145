/*
 * Defines the section's texts, each with a key, an English and a French wording. Names in braces
 * are placeholders and must be spelled the same in both languages.
 */
#include "ui/screens/parc/snippets/snippet_texts.h"

namespace quorindal::snippet_texts {

// The section counts all snippets of the vault here, not those a query keeps.
const CountedText itemCount{"parc.snippets.itemCount",
                            {.one = "{count} item", .other = "{count} items"},
                            {.one = "{count} élément", .other = "{count} éléments"}};
// Serves the add button, the button of the empty state and the title of an editor with nothing
// stored.
const Text newSnippet{"parc.snippets.new", "New snippet", "Nouveau snippet"};
const Text emptyTitle{"parc.snippets.emptyTitle", "No snippets", "Aucun snippet"};
const Text emptyBody{"parc.snippets.emptyBody", "A snippet is a command or a script sent to the current session.",
                     "Un snippet est une commande ou un script envoyé dans la session courante."};
const Text name{"parc.snippets.name", "Name", "Nom"};
const Text script{"parc.snippets.script", "Script", "Script"};
const Text tags{"parc.snippets.tags", "Tags", "Étiquettes"};
const Text run{"parc.snippets.run", "Run", "Exécuter"};
// Shown as the hint of the tag input, where name and script are field labels.
const Text addTag{"parc.snippets.addTag", "Add tag", "Ajouter une étiquette"};
const Text required{"parc.snippets.required", "Required", "Champ requis"};
const Text save{"parc.snippets.save", "Save", "Enregistrer"};
const Text cancel{"parc.snippets.cancel", "Cancel", "Annuler"};
const Text deleteLabel{"parc.snippets.delete", "Delete", "Supprimer"};
const Text unsavedChanges{"parc.snippets.unsaved", "Unsaved changes", "Modifications non enregistrées"};
// Filled with the stored label, not with an unsaved rename.
const Text deleteTitle{"parc.snippets.deleteTitle", "Delete \"{label}\"? Irreversible.",
                       "Supprimer « {label} » ? Irréversible."};
const Text noUsableSession{"parc.snippets.noUsableSession", "Open a session on the target host first.",
                           "Ouvrez d'abord une session sur l'hôte cible."};

}  // namespace quorindal::snippet_texts
