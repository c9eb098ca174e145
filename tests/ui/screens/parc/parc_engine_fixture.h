#pragma once

// The real engine over the test sshd, the application's state in a shown window: what the
// snippets, forwards and logs sections do reaches a real host.

#include "core/engine/engine.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "ui/app/app_boot.h"
#include "ui/app/nav_controller.h"
#include "ui/app/providers.h"
#include "ui/shell/shell_window.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::test {

class ParcSectionsEngineTest : public ::testing::Test {
 protected:
  ParcSectionsEngineTest() {
    EnginePlatform platform;
    platform.keychain = std::make_unique<FakeKeychain>();
    platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
    engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
    runTask(engine->vault().create("correct horse battery staple"));
    boot.bootWith(std::make_shared<EngineServices>(EngineServices::of(engine)));
    window = std::make_unique<ShellWindow>(*boot.container(), QSize(1280, 800));
    // The server's key is known already: no prompt stands in the way.
    runTask(engine->vault().upsert(
        std::make_shared<const KnownHostItem>(VaultIds::random(), Timestamp::now(),
                                              KnownHostItem::Fields{.address = sshd.host(),
                                                                    .port = sshd.port(),
                                                                    .keyType = "ssh-ed25519",
                                                                    .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                    .firstSeenAt = Timestamp::now()})));
    hostId = VaultIds::random();
    runTask(engine->vault().upsert(
        std::make_shared<const HostItem>(hostId, Timestamp::now(),
                                         HostItem::Fields{.label = "loopback",
                                                          .address = sshd.host(),
                                                          .port = sshd.port(),
                                                          .username = sshd.user(),
                                                          .password = sshd.password(),
                                                          .persistence = SessionPersistence::none})));
  }
  ~ParcSectionsEngineTest() override {
    window.reset();
    runTask(engine->sessions().closeAll());
  }

  ProviderContainer& state() { return *boot.container(); }
  NavController& nav() { return *state().read(navProvider); }

  // Opens a session to the host and waits until it is connected.
  TerminalSessionPtr openSession() {
    TerminalSessionPtr session = runTask(engine->sessions().openHost(hostId));
    EXPECT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, std::chrono::seconds(30)))
        << "the session did not connect";
    return session;
  }

  TestSshServer sshd;
  TempSupportDir dir;
  std::shared_ptr<Engine> engine;
  AppBoot boot;
  std::unique_ptr<ShellWindow> window;
  QString hostId;
};

}  // namespace quorindal::test
