#include "ui/screens/data/data_texts.h"

namespace quorindal::data_texts {

const Text railHint{"data.railHint", "Databases: connections, tables, queries",
                    "Bases de données : connexions, tables, requêtes"};

const Text connections{"data.connections", "Connections", "Connexions"};
const Text newConnection{"data.newConnection", "New connection", "Nouvelle connexion"};
const Text noConnectionBody{
    "data.noConnectionBody",
    "Add a MySQL, MariaDB or PostgreSQL database. Connections are kept in the vault and follow your account.",
    "Ajoutez une base MySQL, MariaDB ou PostgreSQL. Les connexions sont enregistrées dans le coffre et suivent votre "
    "compte."};
const Text pickConnectionTitle{"data.pickConnectionTitle", "Pick a connection", "Choisissez une connexion"};
const Text pickConnectionBody{"data.pickConnectionBody", "Select a connection on the left, or create one.",
                              "Sélectionnez une connexion à gauche, ou créez-en une."};
const Text noConnectionTitle{"data.noConnectionTitle", "No connection yet", "Aucune connexion"};
const Text viaSsh{"data.viaSsh", " · SSH", " · SSH"};

const Text connect{"data.connect", "Connect", "Connecter"};
const Text disconnect{"data.disconnect", "Disconnect", "Déconnecter"};
const Text edit{"data.edit", "Edit", "Modifier"};
const Text duplicate{"data.duplicate", "Duplicate", "Dupliquer"};
const Text remove{"data.remove", "Delete", "Supprimer"};
const Text back{"data.back", "Back", "Retour"};
const Text connecting{"data.connecting", "Connecting…", "Connexion…"};
const Text connectionFailed{"data.connectionFailed", "Connection failed", "Connexion impossible"};
const Text retry{"data.retry", "Retry", "Réessayer"};
const Text sshTunnel{"data.sshTunnel", "SSH tunnel", "Tunnel SSH"};
const Text pickTable{"data.pickTable", "Pick a table", "Choisissez une table"};
const Text pickTableBody{"data.pickTableBody", "Expand a database on the left and click a table.",
                         "Dépliez une base dans la colonne de gauche et cliquez sur une table."};

const Text loading{"data.loading", "Loading", "Chargement"};
const Text emptyTable{"data.emptyTable", "Empty table", "Table vide"};
const CountedText tableCount{"data.tableCount",
                             {.zero = "no table", .one = "1 table", .other = "{count} tables"},
                             {.zero = "aucune table", .one = "1 table", .other = "{count} tables"}};
const Text estimatedRows{"data.estimatedRows", "≈ {count}", "≈ {count}"};

const Text tabData{"data.tabData", "Data", "Données"};
const Text tabStructure{"data.tabStructure", "Structure", "Structure"};
const Text tabQuery{"data.tabQuery", "Query", "Requête"};
const Text tabUsers{"data.tabUsers", "Users", "Utilisateurs"};

const Text connectionSaved{"data.connectionSaved", "Connection saved", "Connexion enregistrée"};
const Text deleteConnectionTitle{"data.deleteConnectionTitle", "Delete connection", "Supprimer la connexion"};
const Text deleteConnectionBody{"data.deleteConnectionBody",
                                "\"{label}\" is removed from the vault on all your devices.",
                                "« {label} » sera retirée du coffre sur tous vos appareils."};
const Text cancel{"data.cancel", "Cancel", "Annuler"};
const Text deleteLabel{"data.deleteLabel", "Delete", "Supprimer"};

const Text noResult{"data.noResult", "No result", "Aucun résultat"};

const Text whereHint{"data.whereHint", "WHERE filter (e.g. id > 10 AND city = 'Namur')",
                     "Filtre WHERE (ex. id > 10 AND city = 'Namur')"};
const Text clear{"data.clear", "Clear", "Effacer"};
const Text refresh{"data.refresh", "Refresh", "Actualiser"};
const Text addRow{"data.addRow", "Add a row", "Ajouter une ligne"};
const Text deleteRow{"data.deleteRow", "Delete row", "Supprimer la ligne"};
const Text readOnly{"data.readOnly", "No primary key: read only", "Pas de clé primaire : lecture seule"};
const Text previousPage{"data.previousPage", "Back", "Retour"};
const Text nextPage{"data.nextPage", "Continue", "Continuer"};
const Text range{"data.range", "{from} to {to}", "{from} à {to}"};
const Text copy{"data.copy", "Copy", "Copier"};
const Text copied{"data.copied", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};
const Text deleteRowBody{"data.deleteRowBody", "The row where {key} will be deleted.",
                         "La ligne dont {key} sera supprimée."};
const Text keyPart{"data.keyPart", "{column} is {value}", "{column} vaut {value}"};
const Text keyJoin{"data.keyJoin", " and ", " et "};
const Text cellSaved{"data.cellSaved", "Cell saved", "Cellule enregistrée"};
const Text rowDeleted{"data.rowDeleted", "Row deleted", "Ligne supprimée"};
const Text rowAdded{"data.rowAdded", "Row added", "Ligne ajoutée"};
const Text noRowChanged{"data.noRowChanged",
                        "No row changed: it was changed or deleted elsewhere. The page is reloaded.",
                        "Aucune ligne modifiée : elle a été modifiée ou supprimée ailleurs. La page est rechargée."};
const Text manyRowsChanged{"data.manyRowsChanged",
                           "The key reached {count} rows instead of one: the change was undone where the table "
                           "allows it. The page is reloaded.",
                           "La clé a atteint {count} lignes au lieu d'une : la modification a été annulée là où la "
                           "table le permet. La page est rechargée."};
const Text save{"data.save", "Save", "Enregistrer"};

}  // namespace quorindal::data_texts
