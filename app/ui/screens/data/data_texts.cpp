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

}  // namespace quorindal::data_texts
