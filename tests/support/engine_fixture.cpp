/*
 * Puts together an engine with a fake keychain and network monitor, creates its vault and boots
 * the application state over both. Tests then write known hosts and hosts that point at the
 * fixture's sshd into that vault, and open sessions by host id. Asynchronous engine calls go
 * through runTask, so each step has finished before the next relies on it.
 */
#include "support/engine_fixture.h"

#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/run_task.h"
#include "ui/app/nav_controller.h"
#include "ui/app/providers.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"
#include "vault/vault_repository.h"

namespace quorindal::test {

// The order matters: the vault belongs to the engine, and the state is booted over an engine whose
// vault already exists.
EngineFixture::EngineFixture() {
  EnginePlatform platform;
  platform.keychain = std::make_unique<FakeKeychain>();
  platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
  engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  runTask(engine->vault().create("correct horse battery staple"));
  boot.bootWith(std::make_shared<EngineServices>(EngineServices::of(engine)));
}

// Runs before the members are destroyed, so sessions close while the engine and the sshd still
// exist.
EngineFixture::~EngineFixture() { runTask(engine->sessions().closeAll()); }

ProviderContainer& EngineFixture::state() { return *boot.container(); }

NavController& EngineFixture::nav() { return *state().read(navProvider); }

void EngineFixture::trustServerKey() {
  // One timestamp serves as both the item's time and firstSeenAt, so the two agree.
  const Timestamp now = Timestamp::now();
  // The pin carries the sshd's own address and port, not those of a proxy given to addServerHost.
  runTask(engine->vault().upsert(
      std::make_shared<const KnownHostItem>(VaultIds::random(), now,
                                            KnownHostItem::Fields{.address = sshd.host(),
                                                                  .port = sshd.port(),
                                                                  .keyType = "ssh-ed25519",
                                                                  .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                  .firstSeenAt = now})));
}

// `through` replaces the address and port alone; the user name and password remain the sshd's,
// since a proxy passes the login on to it.
QString EngineFixture::addServerHost(const QString& label, SessionPersistence persistence,
                                     std::optional<std::pair<QString, quint16>> through) {
  const QString id = VaultIds::random();
  runTask(engine->vault().upsert(
      std::make_shared<const HostItem>(id, Timestamp::now(),
                                       HostItem::Fields{.label = label,
                                                        .address = through ? through->first : sshd.host(),
                                                        .port = through ? through->second : sshd.port(),
                                                        .username = sshd.user(),
                                                        .password = sshd.password(),
                                                        .persistence = persistence})));
  return id;
}

TerminalSessionPtr EngineFixture::openConnected(const QString& hostId) {
  TerminalSessionPtr session = runTask(engine->sessions().openHost(hostId));
  // A failed EXPECT does not stop the test, so after 30 seconds without a connection the caller
  // still receives the session, unconnected.
  EXPECT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, std::chrono::seconds(30)))
      << "the session did not connect";
  return session;
}

}  // namespace quorindal::test
