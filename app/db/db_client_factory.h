#pragma once

#include "db/db_engine_client.h"
#include "vault/vault_enums.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorindal {

class Clock;

// Makes a new, closed client for an engine.
using DbClientFactory = std::function<std::unique_ptr<DbEngineClient>(DbEngine)>;

// MySqlDbClient for mysql and mariadb (one dialect), PostgresDbClient for postgres; their
// handshake limits run on `clock`. Both live in libquorindal-db.so beside the App library, which
// the first call loads (libpq and MariaDB's client weigh on every start otherwise); a library
// that cannot be loaded fails the call with DbException "client", and the next call tries again.
std::unique_ptr<DbEngineClient> clientFor(DbEngine engine, Clock& clock);
DbClientFactory dbClientFactory(Clock& clock);

// The clients' library's one entry (db_client_entry.cpp): a new client, owned by the caller.
using DbClientEntry = DbEngineClient* (*)(int engine, Clock* clock);

// Loads the clients' library at `path` and finds its entry; throws DbException "client" that
// says why when it cannot (the loader's own message: a missing file or dependency, a symbol).
DbClientEntry loadDbClientLibrary(const QString& path);

}  // namespace quorindal
