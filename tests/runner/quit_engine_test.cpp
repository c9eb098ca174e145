// Quitting with real sessions to the test sshd: the program's channel and delegate, the library's
// integration, lifecycle and quit dialog over the real engine.

#include "engine/engine.h"
#include "engine/engine_services.h"
#include "l10n/localization_scope.h"
#include "runner/app_delegate.h"
#include "runner/desktop_channel.h"
#include "ssh/manager/session_manager.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/desktop_quit_gate.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"
#include "vault/host_item.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives a quit from the system's request to its end, with a bootstrapped engine holding real
// sessions to a local test sshd. The request enters at the delegate, crosses the channel to the
// library's side, and the gate in the window opens a dialog if a session would be lost; the answer
// comes back the same way. Termination only raises a counter, so the process lives on to be
// checked. The members refer to one another, so both their order and the steps of the destructor
// matter. Nearly every step finishes in the event loop, which is why the tests wait for a state
// instead of reading it straight after a call.
class QuitEngineTest : public ::testing::Test {
 protected:
  QuitEngineTest() {
    // Only the keychain and the network monitor are fakes; the vault is written to the temporary
    // folder.
    EnginePlatform platform;
    platform.keychain = std::make_unique<FakeKeychain>();
    platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
    platform.dataFolder = dir.root();
    engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
    // The vault has to exist before the host key and, later, the hosts can be saved in it.
    runTask(engine->vault().create("correct horse battery staple"));
    // The server's host key is stored as known beforehand, as nothing in this fixture would answer
    // a question about an unknown one.
    runTask(engine->vault().upsert(
        std::make_shared<const KnownHostItem>(VaultIds::random(), Timestamp::now(),
                                              KnownHostItem::Fields{.address = sshd.host(),
                                                                    .port = sshd.port(),
                                                                    .keyType = "ssh-ed25519",
                                                                    .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                    .firstSeenAt = Timestamp::now()})));
    // prefs and integration are members of the fixture, so their shared pointers get a deleter
    // that does nothing; the container must not outlive them.
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider,
                                             std::make_shared<EngineServices>(EngineServices::of(engine))),
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
        ProviderContainer::overrideWithValue(keyBarCodecProvider, std::shared_ptr<KeyBarCodec>(new FakeKeyBarCodec)),
        ProviderContainer::overrideWithValue(desktopIntegrationProvider,
                                             std::shared_ptr<DesktopIntegration>(&integration, [](auto*) {})),
    });
    // The providers, the texts and the theme are on the window before the gate is created inside
    // it.
    ProviderScope::install(&window, *container);
    LocalizationScope::install(&window, en);
    Vo vo = Vo::of(&window);
    // vo is a local value, so the change counts only through the install that follows.
    vo.motion.reduced = true;
    VoThemeScope::install(&window, vo);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    gate = new DesktopQuitGate(new QWidget, &window);
    layout->addWidget(gate);
    // Comes last, when the container and the gate are in place; afterwards the program's channel
    // reports isReady(), which the first test asserts.
    runTask(installDesktopLifecycle(*container));
  }
  ~QuitEngineTest() override {
    VoToasts::dismiss();
    // The sessions are closed while the engine and the server still exist.
    runTask(engine->sessions().closeAll());
    // Released here by hand, before the integration and preferences it points to are destroyed as
    // members.
    container.reset();
    // registerWith() hands out a reference, but the object is the fixture's to delete, and this
    // happens while the delegate and the channel are still alive.
    delete &program;
  }

  // Saves a new host under a random id, opens it by that id and waits up to 30 s for the
  // connection. The persistence passed in is only what is asked for; the tests check separately
  // which one the session got.
  TerminalSessionPtr open(SessionPersistence persistence) {
    const QString id = VaultIds::random();
    runTask(engine->vault().upsert(std::make_shared<const HostItem>(id, Timestamp::now(),
                                                                    HostItem::Fields{.label = "web",
                                                                                     .address = sshd.host(),
                                                                                     .port = sshd.port(),
                                                                                     .username = sshd.user(),
                                                                                     .password = sshd.password(),
                                                                                     .persistence = persistence})));
    TerminalSessionPtr session = runTask(engine->sessions().openHost(id));
    EXPECT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, 30s));
    return session;
  }
  // Waits for a visible button of this name and skips hidden ones, as a dialog's buttons appear
  // only once the event loop has run. The result is null if none shows up in time.
  VoButton* button(const char* name) {
    VoButton* found = nullptr;
    waitUntil([&] {
      for (VoButton* b : window.findChildren<VoButton*>(name)) {
        if (b->isVisible()) found = b;
      }
      return found != nullptr;
    });
    return found;
  }

  TestSshServer sshd;
  TempSupportDir dir;
  std::shared_ptr<Engine> engine;
  AppLocalizationsEn en;
  FakePreferenceStore prefs;
  MethodChannel channel;
  TestWindow window{QSize(1024, 700)};
  int terminated = 0;
  // Counts instead of quitting, so that 0 means the program was kept and 1 that it was ended once.
  AppDelegate delegate{&window, [this] { ++terminated; }};
  // The program and the integration below hold the two ends of the same channel, runner() and
  // app().
  DesktopChannel& program = DesktopChannel::registerWith(channel.runner(), delegate);
  RealDesktopIntegration integration{&window, prefs, channel.app(), [] {}};
  std::unique_ptr<ProviderContainer> container;
  DesktopQuitGate* gate = nullptr;
};

TEST_F(QuitEngineTest, APlainShellMakesTheSystemQuitAskAndCancelKeepsTheProgram) {
  const TerminalSessionPtr session = open(SessionPersistence::none);
  ASSERT_EQ(session->persistence(), ActivePersistence::none);
  ASSERT_TRUE(program.isReady());

  delegate.applicationShouldTerminate();
  ASSERT_TRUE(waitUntil([&] { return gate->dialogOpen(); }));
  auto* message = window.findChild<VoText*>("quit-message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), "One session without a multiplexer will be cut.");
  QTest::mouseClick(button("quit-cancel"), Qt::LeftButton);
  // The wait comes before the checks: terminated is 0 as well while the answer is still on its
  // way.
  ASSERT_TRUE(waitUntil([&] { return !delegate.terminationPending(); }));
  EXPECT_EQ(terminated, 0);
  EXPECT_FALSE(program.quitConfirmed()) << "the program got replyQuit false";
  EXPECT_EQ(session->state(), LinkState::connected);

  // A second request shows that the cancelled one left nothing behind that would block or skip the
  // question.
  delegate.applicationShouldTerminate();
  ASSERT_TRUE(waitUntil([&] { return gate->dialogOpen(); })) << "the next quit asks again";
  QTest::mouseClick(button("quit-confirm"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
}

TEST_F(QuitEngineTest, OnlyTmuxSessionsQuitWithoutAQuestion) {
  const TerminalSessionPtr session = open(SessionPersistence::tmux);
  // Checked first, because a session that fell back to a plain shell would rightly bring up the
  // dialog.
  ASSERT_EQ(session->persistence(), ActivePersistence::tmux);
  delegate.applicationShouldTerminate();
  // Nobody clicks here, so a dialog would hold the quit back and let this wait run out.
  EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
  EXPECT_FALSE(gate->dialogOpen());
}

}  // namespace
}  // namespace quorindal::test
