/*
 * Defines the fixed English and French wording that the group widgets look up through
 * AppLocalizations. Each entry has a key, then the English and the French text; words in braces
 * are filled in by the caller. Including the header is necessary here: a const at namespace scope
 * stays private to its source file unless an earlier declaration makes it extern.
 */
#include "ui/screens/parc/hosts/groups_texts.h"

namespace quorindal::groups_texts {

const Text title{"groups.title", "Groups", "Groupes"};
// The number picks the form: 0 gives "no groups", 1 gives "1 group" and 3 gives "3 groups".
const CountedText groupCount{"groups.count",
                             {.zero = "no groups", .one = "1 group", .other = "{count} groups"},
                             {.zero = "aucun groupe", .one = "1 groupe", .other = "{count} groupes"}};
const Text newGroup{"groups.newGroup", "New group", "Nouveau groupe"};
const Text noGroups{"groups.noGroups", "No groups", "Aucun groupe"};
const Text noGroupsBody{"groups.noGroupsBody", "Create one to organise your hosts.",
                        "Créez-en un pour organiser vos hôtes."};
const Text ungrouped{"groups.ungrouped", "Ungrouped", "Sans groupe"};
const CountedText hostCount{"groups.hostCount",
                            {.one = "{count} host", .other = "{count} hosts"},
                            {.one = "{count} hôte", .other = "{count} hôtes"}};
const Text reorder{"groups.reorder", "Reorder", "Réordonner"};
const Text groupOptions{"groups.groupOptions", "Group options", "Options du groupe"};
// Needs the name as an argument besides the count, as GroupRow passes it.
const CountedText rowLabel{"groups.rowLabel",
                           {.one = "{label}, {count} host", .other = "{label}, {count} hosts"},
                           {.one = "{label}, {count} hôte", .other = "{label}, {count} hôtes"}};
const Text rename{"groups.rename", "Rename", "Renommer"};
// The menu entry, with an ellipsis because it opens the editor; markerLabel is the plain word.
const Text marker{"groups.marker", "Marker…", "Repère…"};
const Text newHostHere{"groups.newHostHere", "New connection here", "Nouvelle connexion ici"};
const Text manageGroups{"groups.manageGroups", "Manage groups…", "Gérer les groupes…"};
const Text deleteGroup{"groups.deleteGroup", "Delete group", "Supprimer le groupe"};
// The form for the shortcut menu; the manager's buttons use newGroup, without the ellipsis.
const Text newGroupEllipsis{"groups.newGroupEllipsis", "New group…", "Nouveau groupe…"};
const Text editGroup{"groups.editGroup", "Edit group", "Modifier le groupe"};
const Text name{"groups.name", "Name", "Nom"};
const Text markerLabel{"groups.markerLabel", "Marker", "Repère"};
const Text nameRequired{"groups.nameRequired", "Give the group a name.", "Donnez un nom au groupe."};
const Text deleteTitle{"groups.deleteTitle", "Delete group \"{label}\"?", "Supprimer le groupe « {label} » ?"};
const CountedText deleteBody{"groups.deleteBody",
                             {.one = "{count} host will move to Ungrouped. No host is deleted.",
                              .other = "{count} hosts will move to Ungrouped. No host is deleted."},
                             {.one = "{count} hôte repassera dans « Sans groupe ». Aucun hôte n'est supprimé.",
                              .other = "{count} hôtes repasseront dans « Sans groupe ». Aucun hôte n'est supprimé."}};

}  // namespace quorindal::groups_texts
