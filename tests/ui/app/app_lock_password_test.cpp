// The app lock on this machine: the cover asks the login password of a test account in our own
// prompt, checked through PAM with the test's own service.
#include "app_lock_gate_window.h"
#include "desktop_harness.h"
#include "support/pam_test_service.h"
#include "ui/app/app_lock.h"
#include "ui/app/device_settings.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/local_password_prompt.h"
#include "ui/app/pam_local_authentication.h"
#include "ui/app/window_lifecycle.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/widget_test_support.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

const AppLocalizationsEn passwordEn;

class AppLockPasswordTest : public ::testing::Test {
 protected:
  ~AppLockPasswordTest() override {
    // An open prompt is dismissed, and its answer arrives, before the window goes.
    if (LocalPasswordForm* open = form()) {
      if (auto* route = VoModalRoute::openRoutes(window.get()).value(0)) route->dismiss();
      waitUntil([&] { return form() == nullptr && !lock().state().value().prompting; });
      Q_UNUSED(open);
    }
    window.reset();
  }

  void showGate() {
    window = std::make_unique<TestWindow>(QSize(900, 600));
    gate = showAppLockGate(*window, *h.container, passwordEn);
    ASSERT_TRUE(waitUntil([&] { return h.container->read(deviceSettingsProvider)->settings().loaded; }));
  }
  AppLockController& lock() { return *h.container->read(appLockProvider); }
  LocalPasswordForm* form() const {
    if (!window) return nullptr;
    for (VoModalRoute* route : VoModalRoute::openRoutes(window.get())) {
      if (route->isClosing()) continue;
      if (auto* found = route->findChild<LocalPasswordForm*>()) return found;
    }
    return nullptr;
  }
  void enter(const QString& password) {
    auto* line = qobject_cast<QLineEdit*>(form()->field()->editor());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->hasFocus()) << "the prompt takes the keyboard";
    QTest::keyClicks(line, password);
    QTest::keyClick(line, Qt::Key_Return);
  }

  PamTestService service;
  std::unique_ptr<TestWindow> window;
  DesktopHarness h{
      nullptr,
      {ProviderContainer::overrideWithValue(
           localAuthenticationProvider,
           std::shared_ptr<LocalAuthentication>(std::make_shared<PamLocalAuthentication>(
               service.check(), PamTestService::account(), [this] { return static_cast<QWidget*>(window.get()); }))),
       ProviderContainer::overrideWithValue(windowLifecycleProvider, std::make_shared<WindowLifecycle>())}};
  AppLockGate* gate = nullptr;
};

TEST_F(AppLockPasswordTest, AWrongPasswordKeepsTheCoverAndTheAccountsOwnLiftsIt) {
  showGate();
  ASSERT_TRUE(waitUntil([&] { return form() != nullptr; })) << "the prompt opens over the cover at once";
  EXPECT_TRUE(gate->coverShown());
  EXPECT_EQ(gate->cover()->findChild<VoButton*>("app-lock-unlock")->label(), "Unlock with the device code");
  EXPECT_EQ(form()->findChild<VoText*>("local-password-title")->text(), "Unlock Quorindal");
  EXPECT_EQ(form()->findChild<VoText*>("local-password-body")->text(),
            "Enter the password of qdtest0 on this computer.");

  enter(testAccountsPassword() + "x");
  EXPECT_TRUE(form()->busy());
  EXPECT_TRUE(form()->field()->text().isEmpty()) << "the field lets the password go as soon as it is sent";
  ASSERT_TRUE(waitUntil([&] { return !form()->busy(); }, std::chrono::seconds(10)));
  QStringList said;
  for (VoText* text : form()->findChildren<VoText*>()) {
    if (text->isVisibleTo(form())) said << text->text();
  }
  EXPECT_TRUE(said.contains("Wrong password")) << said.join('|').toStdString();
  EXPECT_TRUE(gate->coverShown());
  EXPECT_TRUE(lock().state().value().locked);

  enter(testAccountsPassword());
  ASSERT_TRUE(waitUntil([&] { return !gate->coverShown(); }, std::chrono::seconds(10)));
  EXPECT_FALSE(lock().state().value().locked);
  EXPECT_TRUE(waitUntil([&] { return form() == nullptr; }));
}

TEST_F(AppLockPasswordTest, CancellingThePromptKeepsTheCoverAndItsButtonsAskAgain) {
  showGate();
  ASSERT_TRUE(waitUntil([&] { return form() != nullptr; }));
  QTest::keyClick(form()->field()->editor(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return form() == nullptr && !lock().state().value().prompting; }));
  EXPECT_TRUE(gate->coverShown());
  EXPECT_EQ(h.container->read(localAuthGateProvider)->lastError(), std::nullopt) << "a cancel is no error";
  auto* unlock = gate->cover()->findChild<VoButton*>("app-lock-unlock");
  ASSERT_TRUE(unlock->isEnabled());
  QTest::mouseClick(unlock, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return form() != nullptr; }));
  enter(testAccountsPassword());
  EXPECT_TRUE(waitUntil([&] { return !gate->coverShown(); }, std::chrono::seconds(10)));
}

}  // namespace
