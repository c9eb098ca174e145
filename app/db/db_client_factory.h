#pragma once

#include "db/db_engine_client.h"
#include "vault/vault_enums.h"

#include <functional>
#include <memory>

namespace quorindal {

class Clock;

// Makes a new, closed client for an engine.
using DbClientFactory = std::function<std::unique_ptr<DbEngineClient>(DbEngine)>;

// MySqlDbClient for mysql and mariadb (one dialect), PostgresDbClient for postgres; their
// handshake limits run on `clock`.
std::unique_ptr<DbEngineClient> clientFor(DbEngine engine, Clock& clock);
DbClientFactory dbClientFactory(Clock& clock);

}  // namespace quorindal
