/*
 * Runs the application's providers over an unlocked vault, a connection log and a fake preference
 * store, and checks what reaches the values that screens read. The fixture collects its engine
 * parts in one EngineServices object, and container() hands that object to a new ProviderContainer
 * through overrides. A test that needs a session manager or a files factory puts it into services
 * before reading the provider that depends on it. Values that load later are awaited with
 * waitUntil, and tasks are run to their end with runTask, so the checks see settled state.
 */
#include "ui/app/providers.h"
#include "app_state_fixture.h"
#include "core/app_updates/http_release_fetcher.h"
#include "core/connection_log_impl.h"
#include "core/invalid_argument_error.h"
#include "engine/engine_services.h"
#include "engine/engine_sftp_for.h"
#include "fake_session_manager.h"
#include "fake_terminal_session.h"
#include "support/fake_release_server.h"
#include "ui/app/app_updates.h"
#include "ui/app/device_settings.h"
#include "ui/app/keymap_state.h"
#include "ui/app/notification_sources.h"
#include "ui/app/notifications.h"
#include "ui/app/remembered_sessions.h"
#include "ui/app/settings_controller.h"
#include "vault/vault_items.h"
#include "vault/vault_repository.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Counts how often it is built; rebuilt whenever the vault changes, locks or unlocks.
int hostReads = 0;
// The counter is raised inside the builder, so it counts builds and not reads: a read answered
// from the value already built leaves it alone. Reading through ref is what ties the list to the
// vault.
const Provider<QList<VaultItemPtr>> hostsProvider("hosts", [](ProviderRef& ref) {
  ++hostReads;
  return std::make_shared<QList<VaultItemPtr>>(readAll(ref, VaultItemType::host));
});

// What a screen offering previous sessions would show.
const Provider<QStringList> offeredProvider("offered", [](ProviderRef& ref) {
  QStringList titles;
  for (const RememberedSession& record : previousSessions(ref)) titles << record.title;
  return std::make_shared<QStringList>(titles);
});

class ProvidersTest : public ::testing::Test {
 protected:
  // The services get plain addresses of the vault and the log, which stay owned by the fixture.
  // The log is initialised here because tests add entries to it straight away.
  ProvidersTest() {
    runTask(log.init());
    services->vault = vaults.vault.get();
    services->connectionLog = &log;
  }

  // Each call gives a new container with nothing built yet, so a provider that threw in an earlier
  // one is tried afresh. A test's own overrides end up between the engine and the preference store
  // and clock.
  std::unique_ptr<ProviderContainer> container(QList<ProviderContainer::Override> extra = {}) {
    extra.prepend(ProviderContainer::overrideWithValue(engineProvider, services));
    // The store is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; the default one would delete an object that was never allocated with new. The clock
    // below is wrapped the same way.
    extra.append(ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                                      std::shared_ptr<PreferenceStore>(&store, [](auto*) {})));
    extra.append(
        ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&vaults.clock, [](auto*) {})));
    return std::make_unique<ProviderContainer>(extra);
  }

  VaultHarness vaults;  // created and unlocked
  // Takes its path and clock from vaults, so it has to be declared after it: members are built in
  // declaration order and destroyed in reverse.
  ConnectionLogImpl log{vaults.dir.filePath("connection_log.json"), vaults.clock};
  FakePreferenceStore store;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
};

TEST_F(ProvidersTest, WithoutTheBootsBundleAContainerRunsOnAFreshDemoEngine) {
  ProviderContainer bare;
  ProviderContainer other;
  EXPECT_EQ(bare.read(vaultStatusProvider)->value(), VaultStatus::unlocked);
  EXPECT_FALSE(bare.read(vaultProvider)->all(VaultItemType::host).isEmpty());
  EXPECT_NE(bare.read(vaultProvider), other.read(vaultProvider)) << "each container its own demo";
  // With the engine override in place the provider hands out the fixture's vault itself, compared
  // here by address, and no demo.
  EXPECT_EQ(container()->read(vaultProvider).get(), vaults.vault.get());
}

TEST_F(ProvidersTest, TheFilesFactoryServesOnlyTheEnginesOwnSessions) {
  EXPECT_THROW(container()->read(sftpFactoryProvider), ProviderUnavailable);
  services->sftpFactory = [](TerminalSession& session) { return engineSftpFor(session); };
  const std::shared_ptr<SftpFactory> factory = container()->read(sftpFactoryProvider);
  FakeTerminalSession demo("s1", std::nullopt, "demo");
  FakeLocalTerminal local("l1", false);
  // The casts give both elements one type, without which the braced list could not be deduced.
  for (TerminalSession* session : {static_cast<TerminalSession*>(&demo), static_cast<TerminalSession*>(&local)}) {
    try {
      (*factory)(*session);
      // Reached when the call did not throw; without it a factory that accepted the session would
      // pass the test unnoticed.
      ADD_FAILURE() << "a files service for a session of no SSH connection";
    } catch (const InvalidArgumentError& error) {
      EXPECT_EQ(error.message(), "SFTP needs an engine session");
    }
  }
}

TEST_F(ProvidersTest, MirrorsFollowEveryValueOfTheEngine) {
  auto c = container();
  const auto status = c->read(vaultStatusProvider);
  const auto logRevision = c->read(logRevisionProvider);
  QList<VaultStatus> seen;
  QObject::connect(status.get(), &NotifierSignals::changed, [&] { seen << status->value(); });

  vaults.lock();
  vaults.unlock();
  // Two calls give three values: unlocking is announced as a step of its own before unlocked.
  EXPECT_EQ(seen, QList<VaultStatus>({VaultStatus::locked, VaultStatus::unlocking, VaultStatus::unlocked}));

  // The revision is compared with its value just before the entry, so the test does not depend on
  // the number it starts from.
  const int before = logRevision->value();
  log.add({.endpoint = "root@db:22", .event = "connected", .hostId = "h1", .detail = "tmux"});
  EXPECT_EQ(logRevision->value(), before + 1);
}

TEST_F(ProvidersTest, ALockAskedByTheUserIsRememberedUntilTheNextUnlock) {
  auto c = container();
  const auto lockedByUser = c->read(lockedByUserProvider);
  EXPECT_FALSE(lockedByUser->value());

  runTask(lockVaultByUser(*c));
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked);
  EXPECT_TRUE(lockedByUser->value());
  // A rebuilt gate would be a different object, and the one held here would no longer follow the
  // lock.
  EXPECT_EQ(c->read(lockedByUserProvider), lockedByUser) << "status changes do not rebuild the gate";

  vaults.unlock();
  EXPECT_FALSE(lockedByUser->value());
}

TEST_F(ProvidersTest, ScreensReadingTheVaultAreRebuiltOnEveryChange) {
  auto c = container();
  // The counter is a global that outlives a single test run, so it is set back before counting.
  hostReads = 0;
  EXPECT_TRUE(c->read(hostsProvider)->isEmpty());
  runTask(vaults.vault->upsert(std::make_shared<HostItem>(vaults.vault->newId(), Timestamp(),
                                                          HostItem::Fields{.label = "web", .address = "10.0.0.5"})));
  EXPECT_EQ(c->read(hostsProvider)->size(), 1);
  vaults.lock();
  EXPECT_TRUE(c->read(hostsProvider)->isEmpty());
  // One build for each state of the vault: empty, then one host, then locked, which reads as an
  // empty list.
  EXPECT_EQ(hostReads, 3);
}

TEST_F(ProvidersTest, QuickUnlockInfoIsReadAgainAfterAnyVaultWrite) {
  auto c = container();
  const auto first = c->read(quickUnlockInfoProvider);
  // The info arrives after the notifier is created and is empty until then, so its mode may be
  // read only after this wait.
  ASSERT_TRUE(waitUntil([&] { return first->value().has_value(); }));
  EXPECT_EQ(first->value()->mode(), QuickUnlockMode::off);

  auto settings = c->read(settingsProvider);
  EXPECT_TRUE(runTask(settings->setQuickUnlockMode(QuickUnlockMode::automatic)));
  const auto second = c->read(quickUnlockInfoProvider);
  // The write replaced the notifier. As first is still held, the new one cannot have been given
  // the same address, and its value has to be awaited again.
  EXPECT_NE(second, first);
  ASSERT_TRUE(waitUntil([&] { return second->value().has_value(); }));
  EXPECT_EQ(second->value()->mode(), QuickUnlockMode::automatic);
}

TEST_F(ProvidersTest, DeviceSettingsStoreTheKeyBarThroughItsCatalogue) {
  auto c = container();
  ASSERT_NE(c->read(keymapProvider), nullptr);
  const auto device = c->read(deviceSettingsProvider);
  EXPECT_TRUE(device->settings().showEditorShortcut);
  // Of the four ids, "nope" is unknown and the second "f1" a duplicate. Both are dropped and the
  // order of the rest is kept, which leaves f1 and esc, stored as "f1,esc".
  runTask(device->setKeyBarKeys({"f1", "nope", "esc", "f1"}));
  EXPECT_EQ(device->settings().keyBarKeyIds, QStringList({"f1", "esc"}));
  EXPECT_EQ(store.values.value(LocalPrefs::keyOf("keyBarKeys")).toString(), QStringLiteral("f1,esc"));
}

TEST_F(ProvidersTest, SessionsAndRememberedSessionsFollowTheSessionManager) {
  EXPECT_THROW(container()->read(sessionsProvider), ProviderUnavailable) << "no session manager in this engine";

  // Declared before the container, so it is destroyed after the providers built on it.
  FakeSessionManager manager;
  services->sessions = &manager;
  auto c = container();
  const auto sessions = c->read(sessionsProvider);
  const auto remembered = c->read(rememberedSessionsProvider);
  ASSERT_TRUE(waitUntil([&] { return remembered->loaded(); }));
  EXPECT_TRUE(*c->read(localTerminalSupportedProvider));

  const TerminalSessionPtr shell = runTask(manager.openLocalTerminal("cdefghijk234"));
  EXPECT_EQ(sessions->value(), TerminalSessions({shell}));
  ASSERT_EQ(remembered->list().size(), 1) << "every change of the list reaches the records";
  EXPECT_TRUE(c->read(offeredProvider)->isEmpty()) << "an open session is not offered";

  // Signing out closes every session at once: the record stays and is offered again.
  runTask(manager.closeAll());
  ASSERT_EQ(remembered->list().size(), 1);
  EXPECT_EQ(*c->read(offeredProvider), QStringList({"This device"}));
}

// The notices follow the session manager's sessions for as long as the sources are held.
TEST_F(ProvidersTest, FailuresOfTheOpenSessionsBecomeNotices) {
  FakeSessionManager manager;
  services->sessions = &manager;
  auto c = container();
  const auto notes = c->read(notificationsProvider);
  ASSERT_TRUE(waitUntil([&] { return notes->loaded(); }));
  // Read for its effect: building the sources starts the watching, and the container keeps them
  // while it lives.
  c->read(notificationSourcesProvider);

  const auto db = std::dynamic_pointer_cast<FakeTerminalSession>(runTask(manager.openHost("h-db", std::nullopt)));
  ASSERT_TRUE(db);
  for (int failure = 0; failure < 3; ++failure) {
    // Stepping back to reconnecting makes each failure a new change of state. The three share the
    // id "host_failed:h-db", so they raise the count of one notice to 3 instead of adding three.
    db->setState(LinkState::reconnecting);
    db->setState(LinkState::failed);
  }
  ASSERT_EQ(notes->list().size(), 1);
  EXPECT_EQ(notes->list().first().id, "host_failed:h-db");
  EXPECT_EQ(notes->list().first().count, 3);

  // A closed session is no longer followed.
  runTask(manager.closeAll());
  // The test still holds the session after closeAll, so it can change state once more; a source
  // still listening would make the count 4.
  db->setState(LinkState::failed);
  EXPECT_EQ(notes->list().first().count, 3);
}

TEST_F(ProvidersTest, ANewerReleaseFoundByACheckBecomesANotice) {
  FakeSessionManager manager;
  services->sessions = &manager;
  FakeReleaseServer server;
  server.answerRelease("9.0.0", "https://quorindal.app/download");
  QNetworkAccessManager http;
  // The fetcher refers to http, declared above so that it outlives the container. The cast gives
  // the pointer the interface type of the provider.
  auto c = container({ProviderContainer::overrideWithValue(
      releaseFetcherProvider, std::static_pointer_cast<ReleaseFetcher>(
                                  std::make_shared<HttpReleaseFetcher>(http, server.apiBase(), vaults.clock)))});
  const auto notes = c->read(notificationsProvider);
  ASSERT_TRUE(waitUntil([&] { return notes->loaded(); }));
  c->read(notificationSourcesProvider);

  runTask(c->read(appUpdatesProvider)->check());
  ASSERT_EQ(notes->list().size(), 1);
  const VoNotice& notice = notes->list().first();
  EXPECT_EQ(notice.code, "update_available");
  EXPECT_EQ(notice.arg("version"), "9.0.0");
  EXPECT_EQ(notice.arg("channel"), "direct");
  EXPECT_EQ(notice.action, VoNoticeAction::downloadUpdate);
  EXPECT_EQ(c->read(updateBannerReleaseProvider)->value()->version, "9.0.0");
}

}  // namespace
}  // namespace quorindal::test
