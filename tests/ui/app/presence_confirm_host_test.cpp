// The presence question before a relay dial, as the root installs it: the login password
// prompt (a fake local authentication here) with the device's name, an error as a
// PresenceException, no question where nothing can prove presence, and none once the host went.

#include "ui/app/presence_confirm_host.h"
#include "desktop_harness.h"
#include "ssh/links/presence_memory.h"
#include "support/fake_local_auth.h"
#include "support/manual_clock.h"
#include "ui/app/local_auth_gate.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const AppLocalizationsEn presenceEn;

class PresenceConfirmHostTest : public ::testing::Test {
 protected:
  PresenceConfirmHostTest() { auth.setKind(QuickUnlockKind::deviceCredential); }

  void mount() {
    ProviderScope::install(&window, *h.container);
    LocalizationScope::install(&window, presenceEn);
    host = new PresenceConfirmHost(new QWidget, &window);
    window.show();
    host->show();
    QCoreApplication::processEvents();
  }
  bool dial(const QString& device = QStringLiteral("desk")) {
    return runTask(presence->confirmRemoteTerminal(device, QStringLiteral("Desk PC")));
  }

  FakeLocalAuth auth;
  ManualClock clock;
  std::shared_ptr<PresenceMemory> presence = std::make_shared<PresenceMemory>(clock);
  DesktopHarness h{
      nullptr,
      {ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                            std::shared_ptr<LocalAuthentication>(&auth, [](auto*) {})),
       ProviderContainer::overrideWithValue(presenceConfirmerProvider, std::shared_ptr<PresenceConfirmer>(presence))}};
  TestWindow window{{600, 400}};
  PresenceConfirmHost* host = nullptr;
};

TEST_F(PresenceConfirmHostTest, TheLoginPasswordIsAskedOnceWithTheDevicesName) {
  EXPECT_TRUE(dial()) << "before the host is shown nothing is asked";
  EXPECT_EQ(auth.promptCount(), 0);
  mount();
  EXPECT_TRUE(dial());
  EXPECT_EQ(auth.reasons(), QStringList{"Open a terminal on Desk PC"});
  EXPECT_FALSE(auth.options().first().biometricOnly);
  EXPECT_TRUE(dial()) << "remembered";
  EXPECT_EQ(auth.promptCount(), 1);

  auth.setOutcome(FakeLocalAuth::Outcome::refuse);
  EXPECT_FALSE(dial("other"));
  auth.setOutcome(FakeLocalAuth::Outcome::error, "locked_out", "too many attempts");
  try {
    dial("other");
    ADD_FAILURE() << "no PresenceException";
  } catch (const PresenceException& failed) {
    EXPECT_FALSE(failed.text().isEmpty());
  }

  delete host;  // the question goes with the host
  EXPECT_TRUE(dial("third"));
  EXPECT_EQ(auth.promptCount(), 3);
}

TEST_F(PresenceConfirmHostTest, WithoutLocalAuthenticationNothingIsAsked) {
  auth.setDevice(false);
  mount();
  EXPECT_TRUE(dial());
  EXPECT_EQ(auth.promptCount(), 0);
}

}  // namespace
}  // namespace quorindal::test
