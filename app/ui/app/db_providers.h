#pragma once

// The database client's providers: a new closed client for an engine, and the application's one
// manager of database sessions (its tunnels go through the session manager); disposing the
// provider closes every session.

#include "db/db_client_factory.h"
#include "ui/app/provider_container.h"

namespace quorindal {

class DbManager;
struct DeviceSettings;

extern const Provider<DbClientFactory> dbClientFactoryProvider;
extern const Provider<DbManager> dbManagerProvider;

// The authorities a database's certificate is checked against: this computer's setting, else
// the system's bundle.
QString systemCaBundle();
QString dbCaBundleOf(const DeviceSettings& settings);

}  // namespace quorindal
