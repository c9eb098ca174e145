#include "db/db_client_factory.h"

#include "db/mysql_db_client.h"
#include "db/postgres_db_client.h"

namespace quorindal {

std::unique_ptr<DbEngineClient> clientFor(DbEngine engine, Clock& clock) {
  switch (engine) {
    case DbEngine::postgres:
      return std::make_unique<PostgresDbClient>(clock);
    case DbEngine::mysql:
    case DbEngine::mariadb:
      break;
  }
  return std::make_unique<MySqlDbClient>(clock);
}

DbClientFactory dbClientFactory(Clock& clock) {
  return [&clock](DbEngine engine) { return clientFor(engine, clock); };
}

}  // namespace quorindal
