#include "ui/screens/data/data_texts.h"

namespace quorindal::data_texts {

const Text railHint{"data.railHint", "Databases: connections, tables, queries",
                    "Bases de données : connexions, tables, requêtes"};
const Text connections{"data.connections", "Connections", "Connexions"};
const Text noConnections{"data.noConnections", "No database connection in the vault yet.",
                         "Aucune connexion de base de données dans le coffre."};
const Text connect{"data.connect", "Connect", "Se connecter"};
const Text disconnect{"data.disconnect", "Disconnect", "Se déconnecter"};
const Text connecting{"data.connecting", "Connecting…", "Connexion…"};
const Text ready{"data.ready", "Connected", "Connectée"};
const Text failed{"data.failed", "Failed: {error}", "Échec : {error}"};
const Text notConnected{"data.notConnected", "Not connected", "Non connectée"};
const Text databases{"data.databases", "Databases", "Bases"};
const Text tables{"data.tables", "Tables", "Tables"};
const Text noTables{"data.noTables", "No table in this database.", "Aucune table dans cette base."};
const Text estimatedRows{"data.estimatedRows", "≈ {count}", "≈ {count}"};
const Text pickConnection{"data.pickConnection", "Choose a connection on the left.",
                          "Choisissez une connexion à gauche."};
const Text connectToBrowse{"data.connectToBrowse", "Connect to browse its databases and tables.",
                           "Connectez-vous pour parcourir ses bases et ses tables."};

const Text newConnection{"data.newConnection", "New connection", "Nouvelle connexion"};
const Text editConnection{"data.editConnection", "Edit connection", "Modifier la connexion"};
const Text editorSubtitle{"data.editorSubtitle", "Stored in the encrypted vault", "Enregistrée dans le coffre chiffré"};
const Text copySuffix{"data.copySuffix", "(copy)", "(copie)"};
const Text fieldName{"data.fieldName", "Name", "Nom"};
const Text fieldEngine{"data.fieldEngine", "Engine", "Moteur"};
const Text fieldHost{"data.fieldHost", "Host", "Hôte"};
const Text fieldPort{"data.fieldPort", "Port", "Port"};
const Text fieldUser{"data.fieldUser", "User", "Utilisateur"};
const Text fieldPassword{"data.fieldPassword", "Password", "Mot de passe"};
const Text fieldDatabase{"data.fieldDatabase", "Default database", "Base par défaut"};
const Text fieldDatabaseHelp{"data.fieldDatabaseHelp",
                             "Optional. PostgreSQL: the database opened (postgres by default).",
                             "Optionnel. PostgreSQL : la base ouverte (postgres par défaut)."};
const Text sshTunnel{"data.sshTunnel", "SSH tunnel", "Tunnel SSH"};
const Text directConnection{"data.directConnection", "Direct connection", "Connexion directe"};
const Text tunnelHelp{"data.tunnelHelp",
                      "The connection goes through this host of the Parc; the address above is as seen from that host.",
                      "La connexion passe par ce serveur du Parc ; l'adresse ci-dessus est vue depuis ce serveur."};
const Text fieldTls{"data.fieldTls", "TLS", "TLS"};
const Text caBundle{"data.caBundle", "Certificate authorities (this computer)",
                    "Autorités de certification (cet ordinateur)"};
const Text caBundleHelp{"data.caBundleHelp", "A PEM file. Empty: the system's, {path}.",
                        "Un fichier PEM. Vide : celui du système, {path}."};
const Text editorTags{"data.editorTags", "Tags", "Étiquettes"};
const Text editorAddTag{"data.editorAddTag", "Add tag", "Ajouter une étiquette"};
const Text fieldRequired{"data.fieldRequired", "Required", "Champ requis"};
const Text portRange{"data.portRange", "Port between 1 and 65535", "Port entre 1 et 65535"};
const Text editorTest{"data.editorTest", "Test", "Tester"};
const Text editorCancel{"data.editorCancel", "Cancel", "Annuler"};
const Text editorSave{"data.editorSave", "Save", "Enregistrer"};
const Text connectionSucceeded{"data.connectionSucceeded", "Connection succeeded", "Connexion réussie"};
const Text connectionFailed{"data.connectionFailed", "Connection failed", "Connexion impossible"};
const Text hostKeyUnknown{
    "data.hostKeyUnknown", "The SSH host's key was never checked: open a terminal to that host once and accept its key",
    "La clé du serveur SSH n'a jamais été vérifiée : ouvrez une fois un terminal vers ce serveur et acceptez sa clé"};
const Text consoleHistory{"data.consoleHistory", "History", "Historique"};
const Text consoleRun{"data.consoleRun", "Run", "Exécuter"};
const Text consoleStop{"data.consoleStop", "Stop", "Arrêter"};
const Text consoleHint{"data.consoleHint", "Write a query, then Run. A selection runs only the selection.",
                       "Écrivez une requête, puis Exécuter. Une sélection n'exécute que la sélection."};
const Text consoleNoResult{"data.consoleNoResult", "No result", "Aucun résultat"};
const CountedText consoleRows{"data.consoleRows",
                              {.zero = "no row", .one = "1 row", .other = "{count} rows"},
                              {.zero = "aucune ligne", .one = "1 ligne", .other = "{count} lignes"}};
const CountedText consoleAffected{
    "data.consoleAffected",
    {.zero = "no row affected", .one = "1 row affected", .other = "{count} rows affected"},
    {.zero = "aucune ligne modifiée", .one = "1 ligne modifiée", .other = "{count} lignes modifiées"}};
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
const Text grantOn{"data.grantOn", "All privileges on", "Tous les droits sur"};
const Text grantOnDatabase{"data.grantOnDatabase", "All privileges on {database}", "Tous les droits sur {database}"};
const Text superBadge{"data.superBadge", "super", "super"};
const Text queryTab{"data.queryTab", "Query", "Requête"};

}  // namespace quorindal::data_texts
