/*
 * Holds the database screens' wording in English and French, so that interface code refers to a
 * constant and never to a literal. Each entry has a key, then the English and then the French
 * text; the language is chosen when the text is read through AppLocalizations, which is how a
 * running screen can switch. Words in braces are slots to be filled in by name, so both languages
 * must spell them alike. Counted entries carry separate forms for zero, one and other amounts.
 */
#include "ui/screens/data/data_texts.h"

namespace quorindal::data_texts {

// The key is "data." plus the constant's name, throughout. A const at namespace level is private
// to its source file unless declared extern beforehand, so an entry used elsewhere also needs its
// declaration in the header.
const Text railHint{"data.railHint", "Databases: connections, tables, queries",
                    "Bases de données : connexions, tables, requêtes"};

const Text connections{"data.connections", "Connections", "Connexions"};
// Serves as the tip of the pane's plus button and as the label of the empty state's button.
const Text newConnection{"data.newConnection", "New connection", "Nouvelle connexion"};
// Appears both in the empty pane and as the body of the empty state, so it has to read well alone
// and under a title. Adjacent literals are joined with nothing between them, hence the space at
// the end of the first French piece.
const Text noConnectionBody{
    "data.noConnectionBody",
    "Add a MySQL, MariaDB or PostgreSQL database. Connections are kept in the vault and follow your account.",
    "Ajoutez une base MySQL, MariaDB ou PostgreSQL. Les connexions sont enregistrées dans le coffre et suivent votre "
    "compte."};
const Text pickConnectionTitle{"data.pickConnectionTitle", "Pick a connection", "Choisissez une connexion"};
// "On the left" holds because the empty state is built for the wide layout only, where the pane
// stands on that side.
const Text pickConnectionBody{"data.pickConnectionBody", "Select a connection on the left, or create one.",
                              "Sélectionnez une connexion à gauche, ou créez-en une."};
const Text noConnectionTitle{"data.noConnectionTitle", "No connection yet", "Aucune connexion"};
// The leading space belongs to the text: it sets the mark apart from whatever it is appended to.
const Text viaSsh{"data.viaSsh", " · SSH", " · SSH"};

const Text connect{"data.connect", "Connect", "Connecter"};
const Text disconnect{"data.disconnect", "Disconnect", "Déconnecter"};
const Text edit{"data.edit", "Edit", "Modifier"};
const Text duplicate{"data.duplicate", "Duplicate", "Dupliquer"};
// Named this way because delete is a C++ keyword. The connection menu shows this label for the
// choice whose value is "delete"; that value stays the same in both languages.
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
// By its forms, 0 reads "no table", 1 reads "1 table" and 12 reads "12 tables". Only the last form
// needs the slot, since the others fix the amount in words or as a digit.
const CountedText tableCount{"data.tableCount",
                             {.zero = "no table", .one = "1 table", .other = "{count} tables"},
                             {.zero = "aucune table", .one = "1 table", .other = "{count} tables"}};
// The sign tells the reader that the number is an estimate and not an exact count.
const Text estimatedRows{"data.estimatedRows", "≈ {count}", "≈ {count}"};

const Text tabData{"data.tabData", "Data", "Données"};
const Text tabStructure{"data.tabStructure", "Structure", "Structure"};
const Text tabQuery{"data.tabQuery", "Query", "Requête"};
const Text tabUsers{"data.tabUsers", "Users", "Utilisateurs"};

const Text connectionSaved{"data.connectionSaved", "Connection saved", "Connexion enregistrée"};
const Text deleteConnectionTitle{"data.deleteConnectionTitle", "Delete connection", "Supprimer la connexion"};
// Each language brings its own quotation marks around the slot, so the label is to be filled in
// bare. A connection named shop gives: "shop" is removed from the vault on all your devices.
const Text deleteConnectionBody{"data.deleteConnectionBody",
                                "\"{label}\" is removed from the vault on all your devices.",
                                "« {label} » sera retirée du coffre sur tous vos appareils."};
const Text cancel{"data.cancel", "Cancel", "Annuler"};
const Text deleteLabel{"data.deleteLabel", "Delete", "Supprimer"};

const Text noResult{"data.noResult", "No result", "Aucun résultat"};

// The example is a bare condition: the word WHERE names the filter and is not part of what is
// typed.
const Text whereHint{"data.whereHint", "WHERE filter (e.g. id > 10 AND city = 'Namur')",
                     "Filtre WHERE (ex. id > 10 AND city = 'Namur')"};
const Text clear{"data.clear", "Clear", "Effacer"};
const Text refresh{"data.refresh", "Refresh", "Actualiser"};
const Text addRow{"data.addRow", "Add a row", "Ajouter une ligne"};
const Text deleteRow{"data.deleteRow", "Delete row", "Supprimer la ligne"};
// Gives the reason along with the state: without a primary key, no set of values is sure to single
// out one row to change.
const Text readOnly{"data.readOnly", "No primary key: read only", "Pas de clé primaire : lecture seule"};
const Text previousPage{"data.previousPage", "Back", "Retour"};
const Text nextPage{"data.nextPage", "Continue", "Continuer"};
const Text range{"data.range", "{from} to {to}", "{from} à {to}"};
const Text copy{"data.copy", "Copy", "Copier"};
// The 30 seconds are written into both texts and are not a slot, so a different delay means
// editing them too.
const Text copied{"data.copied", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};
// Completed by the two entries below. For a key made of id 7 and lang fr it reads: The row where
// id is 7 and lang is fr will be deleted.
const Text deleteRowBody{"data.deleteRowBody", "The row where {key} will be deleted.",
                         "La ligne dont {key} sera supprimée."};
const Text keyPart{"data.keyPart", "{column} is {value}", "{column} vaut {value}"};
// The spaces on both sides are needed, since the parts being joined have none of their own.
const Text keyJoin{"data.keyJoin", " and ", " et "};
const Text cellSaved{"data.cellSaved", "Cell saved", "Cellule enregistrée"};
const Text rowDeleted{"data.rowDeleted", "Row deleted", "Ligne supprimée"};
const Text rowAdded{"data.rowAdded", "Row added", "Ligne ajoutée"};
// The case of a change that reached zero rows; the next entry covers more than one. Exactly one is
// the expected result.
const Text noRowChanged{"data.noRowChanged",
                        "No row changed: it was changed or deleted elsewhere. The page is reloaded.",
                        "Aucune ligne modifiée : elle a été modifiée ou supprimée ailleurs. La page est rechargée."};
// The undo is promised only where the table allows it, because some MySQL storage engines, MyISAM
// among them, cannot roll back. The count is above one here, so no singular form is needed.
const Text manyRowsChanged{"data.manyRowsChanged",
                           "The key reached {count} rows instead of one: the change was undone where the table "
                           "allows it. The page is reloaded.",
                           "La clé a atteint {count} lignes au lieu d'une : la modification a été annulée là où la "
                           "table le permet. La page est rechargée."};
const Text save{"data.save", "Save", "Enregistrer"};

const Text editConnection{"data.editConnection", "Edit connection", "Modifier la connexion"};
const Text editorSubtitle{"data.editorSubtitle", "Stored in the encrypted vault", "Enregistrée dans le coffre chiffré"};
// Has no leading space, unlike viaSsh: whoever appends it to a name has to add one.
const Text copySuffix{"data.copySuffix", "(copy)", "(copie)"};
const Text fieldName{"data.fieldName", "Name", "Nom"};
const Text fieldEngine{"data.fieldEngine", "Engine", "Moteur"};
const Text fieldHost{"data.fieldHost", "Host", "Hôte"};
const Text fieldPort{"data.fieldPort", "Port", "Port"};
const Text fieldUser{"data.fieldUser", "User", "Utilisateur"};
const Text fieldPassword{"data.fieldPassword", "Password", "Mot de passe"};
const Text fieldDatabase{"data.fieldDatabase", "Default database", "Base par défaut"};
// A PostgreSQL session belongs to a single database, so one must be opened even if the field is
// left empty. MySQL and MariaDB accept a session with none chosen.
const Text fieldDatabaseHelp{"data.fieldDatabaseHelp",
                             "Optional. PostgreSQL: the database opened (postgres by default).",
                             "Optionnel. PostgreSQL : la base ouverte (postgres par défaut)."};
const Text directConnection{"data.directConnection", "Direct connection", "Connexion directe"};
// Explains a change of viewpoint: with a tunnel, a database address of localhost means the SSH
// host itself and not the user's computer.
const Text tunnelHelp{"data.tunnelHelp",
                      "The connection goes through this host of the Parc; the address above is as seen from that host.",
                      "La connexion passe par ce serveur du Parc ; l'adresse ci-dessus est vue depuis ce serveur."};
const Text fieldTls{"data.fieldTls", "TLS", "TLS"};
// Says "this computer" because a file path has meaning only on the machine that holds the file,
// while connections follow the account.
const Text caBundle{"data.caBundle", "Certificate authorities (this computer)",
                    "Autorités de certification (cet ordinateur)"};
// The slot takes the path of the system's own file, so the user can see what an empty field stands
// for.
const Text caBundleHelp{"data.caBundleHelp", "A PEM file. Empty: the system's, {path}.",
                        "Un fichier PEM. Vide : celui du système, {path}."};
const Text editorTags{"data.editorTags", "Tags", "Étiquettes"};
const Text editorAddTag{"data.editorAddTag", "Add tag", "Ajouter une étiquette"};
const Text fieldRequired{"data.fieldRequired", "Required", "Champ requis"};
// TCP ports are 16-bit numbers and 0 is not one to connect to, so 0 and 65536 both fall just
// outside.
const Text portRange{"data.portRange", "Port between 1 and 65535", "Port entre 1 et 65535"};
const Text editorTest{"data.editorTest", "Test", "Tester"};
const Text editorCancel{"data.editorCancel", "Cancel", "Annuler"};
const Text editorSave{"data.editorSave", "Save", "Enregistrer"};
const Text connectionSucceeded{"data.connectionSucceeded", "Connection succeeded", "Connexion réussie"};
// Names the remedy as well as the failure, because the key is accepted in a terminal and not in
// the connection editor.
const Text hostKeyUnknown{
    "data.hostKeyUnknown", "The SSH host's key was never checked: open a terminal to that host once and accept its key",
    "La clé du serveur SSH n'a jamais été vérifiée : ouvrez une fois un terminal vers ce serveur et acceptez sa clé"};
const Text consoleHistory{"data.consoleHistory", "History", "Historique"};
const Text consoleRun{"data.consoleRun", "Run", "Exécuter"};
const Text consoleStop{"data.consoleStop", "Stop", "Arrêter"};
const Text consoleHint{"data.consoleHint", "Write a query, then Run. A selection runs only the selection.",
                       "Écrivez une requête, puis Exécuter. Une sélection n'exécute que la sélection."};
const Text consoleNoResult{"data.consoleNoResult", "No result", "Aucun résultat"};
// Counts rows a query returned; consoleAffected below counts rows a statement changed. They are
// separate so that an UPDATE touching nothing does not read like an empty SELECT.
const CountedText consoleRows{"data.consoleRows",
                              {.zero = "no row", .one = "1 row", .other = "{count} rows"},
                              {.zero = "aucune ligne", .one = "1 ligne", .other = "{count} lignes"}};
const CountedText consoleAffected{
    "data.consoleAffected",
    {.zero = "no row affected", .one = "1 row affected", .other = "{count} rows affected"},
    {.zero = "aucune ligne modifiée", .one = "1 ligne modifiée", .other = "{count} lignes modifiées"}};
// The first slot takes a whole phrase such as "3 rows", already in the right form, and not a bare
// number: 3 rows in 12 ms gives "3 rows · 12 ms".
const Text consoleRowsAndTime{"data.consoleRowsAndTime", "{rows} · {ms} ms", "{rows} · {ms} ms"};
const Text columnName{"data.columnName", "Column", "Colonne"};
const Text columnType{"data.columnType", "Type", "Type"};
const Text columnNull{"data.columnNull", "Null", "Null"};
const Text columnKey{"data.columnKey", "Key", "Clé"};
const Text columnDefault{"data.columnDefault", "Default", "Défaut"};
const Text columnExtra{"data.columnExtra", "Extra", "Extra"};
const Text usersTitle{"data.usersTitle", "Users", "Utilisateurs"};
const Text usersCount{"data.usersCount", "{count} users", "{count} utilisateurs"};
const Text usersRefresh{"data.usersRefresh", "Refresh", "Actualiser"};
const Text newUser{"data.newUser", "New user", "Nouvel utilisateur"};
const Text deleteUser{"data.deleteUser", "Delete user", "Supprimer l'utilisateur"};
const Text usersDelete{"data.usersDelete", "Delete", "Supprimer"};
const Text losesAccess{"data.losesAccess", "{user} loses access immediately.",
                       "{user} perdra son accès immédiatement."};
const Text userDeleted{"data.userDeleted", "User deleted", "Utilisateur supprimé"};
const Text userCreated{"data.userCreated", "User created", "Utilisateur créé"};
const Text usersGenerate{"data.usersGenerate", "Generate", "Générer"};
const Text noGrant{"data.noGrant", "No database privileges", "Aucun droit sur une base"};
// Stops where a database name can follow it, whereas the next entry has the name inside the
// sentence as a slot.
const Text grantOn{"data.grantOn", "All privileges on", "Tous les droits sur"};
const Text grantOnDatabase{"data.grantOnDatabase", "All privileges on {database}", "Tous les droits sur {database}"};
const Text superBadge{"data.superBadge", "super", "super"};
// Has the same words as tabQuery under another key, so rewording one leaves the other as it was.
const Text queryTab{"data.queryTab", "Query", "Requête"};

}  // namespace quorindal::data_texts
