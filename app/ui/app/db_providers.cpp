/*
 * Wires the database manager to its client factory, to the tunnels of the session manager and to
 * the certificate bundle. The manager receives these as callables, so a tunnel or a bundle path is
 * asked for when one is needed.
 */
#include "ui/app/db_providers.h"
#include "db/db_manager.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/device_settings.h"
#include "ui/app/providers.h"

#include <openssl/x509.h>

namespace quorindal {

QString systemCaBundle() { return QString::fromLocal8Bit(X509_get_default_cert_file()); }

// Only an absent setting falls back to the system's bundle; an empty text that was set is returned
// as it is.
QString dbCaBundleOf(const DeviceSettings& settings) { return settings.dbCaBundle.value_or(systemCaBundle()); }

const Provider<DbClientFactory> dbClientFactoryProvider("dbClientFactoryProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  Clock* held = clock.get();
  // clientFor gets the clock by reference, so the capture of the shared pointer keeps it alive as
  // long as the factory.
  return std::make_shared<DbClientFactory>([clock, held](DbEngine engine) { return clientFor(engine, *held); });
});

const Provider<DbManager> dbManagerProvider("dbManagerProvider", [](ProviderRef& ref) {
  const std::shared_ptr<DbClientFactory> clients = ref.watch(dbClientFactoryProvider);
  const std::shared_ptr<SessionManager> sessions = ref.watch(sessionManagerProvider);
  DbSessionDeps deps{
      .clients = *clients,
      .tunnels = [sessions](QString hostId, QString address,
                            int port) { return sessions->openTunnel(std::move(hostId), std::move(address), port); },
      .caBundlePath = systemCaBundle(),
      .caBundle =
          [device = std::weak_ptr<DeviceSettingsController>(ref.read(deviceSettingsProvider))] {
            // Looked up at each call, so a changed setting counts from the next one; without the
            // controller the system's bundle is used.
            const auto held = device.lock();
            return held ? dbCaBundleOf(held->settings()) : systemCaBundle();
          }};
  auto manager = std::make_shared<DbManager>(std::move(deps));
  DbManager* held = manager.get();
  ref.onDispose([held] { held->dispose(); });
  return manager;
});

}  // namespace quorindal
