// The database clients' library's one entry: the App library opens this library (and with it
// libpq and MariaDB's client, their TLS and directory libraries) only when a client is first made.

#include "db/mysql_db_client.h"
#include "db/postgres_db_client.h"
#include "vault/vault_enums.h"

extern "C" __attribute__((visibility("default"))) quorindal::DbEngineClient* quorindalNewDbClient(
    int engine, quorindal::Clock* clock) {
  using quorindal::DbEngine;
  switch (static_cast<DbEngine>(engine)) {
    case DbEngine::postgres:
      return new quorindal::PostgresDbClient(*clock);
    case DbEngine::mysql:
    case DbEngine::mariadb:
      break;
  }
  return new quorindal::MySqlDbClient(*clock);
}
