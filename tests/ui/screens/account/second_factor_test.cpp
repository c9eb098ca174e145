// The ways to two-factor authentication outside the account section, in a shown window: the
// account's state asked of the server, the banner over the workspace and the note of the sections
// that need it.

#include "ui/screens/account/second_factor.h"
#include "engine/engine_services.h"
#include "fake_account_service.h"
#include "l10n/localization_scope.h"
#include "support/fake_remote_access.h"
#include "support/run_task.h"
#include "ui/app/account_providers.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks how the two-factor state read from the server shows and hides the banners, and how
// enrolling from a banner or a note feeds back into that state. The fixture signs the fake account
// in, and mount() builds a page with two banners over a provider container. Tests then change the
// account or the fake actions and wait for `totpEnabledProvider` to settle. `totp.loads` counts
// the times the state was asked for, while `totp.calls` records the enrolment steps. Dialogs are
// driven through the same finder as the window.
class SecondFactorTest : public ::testing::Test {
 protected:
  // The dismissal is shared by all banners and outlives them, so without this reset a test run
  // after the one that presses "later" would never see a banner.
  SecondFactorTest() {
    SecondFactorBanner::resetDismissal();
    account.setEmail(QString("ada@example.com"));
    account.setStatus(AccountStatus::signedIn);
  }
  // The window is destroyed and the queue emptied while the container and the fakes it uses are
  // still alive.
  ~SecondFactorTest() override {
    VoToasts::dismiss();
    window.reset();
    QCoreApplication::processEvents();
  }

  void mount(int width = 900) {
    services->account = &account;
    services->totp = &totp;
    // The preference store is a member of the fixture, so its shared pointer gets a deleter that
    // does nothing; the codec is made with new and is owned by its pointer.
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider, services),
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
        ProviderContainer::overrideWithValue(keyBarCodecProvider, std::shared_ptr<KeyBarCodec>(new FakeKeyBarCodec)),
    });
    window = std::make_unique<TestWindow>(QSize(width, 700));
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    // As the shell's workspace: a page built whole, then shown in the window.
    auto* outer = new QVBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget;
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // Created without a parent, so at construction there is no provider, language or theme scope
    // above a banner. It can reach them only once `outer` takes the page into the window.
    first = new SecondFactorBanner;
    second = new SecondFactorBanner;
    column->addWidget(first);
    column->addWidget(second);
    column->addStretch();
    outer->addWidget(page);
    page->show();
    QCoreApplication::processEvents();
  }
  // An empty optional means the state is unknown. It equals neither true nor false, so
  // `enabledNow() == false` holds only after the server has answered.
  std::optional<bool> enabledNow() const { return container->read(totpEnabledProvider)->value(); }
  // Searches open dialogs from the newest back, skipping closing ones, then the window; null when
  // nothing visible matches.
  template <class T = QWidget>
  T* find(const QString& name) const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if ((*it)->isClosing()) continue;
      for (T* found : (*it)->findChildren<T*>(name)) {
        if (found->isVisibleTo(*it)) return found;
      }
    }
    for (T* found : window->findChildren<T*>(name)) {
      if (found->isVisibleTo(window.get())) return found;
    }
    return nullptr;
  }
  // Takes the result of find() directly: a missing widget arrives as null and fails here instead
  // of crashing.
  void click(QWidget* target) const {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QCoreApplication::processEvents();
  }
  // Does not clear the field, so it suits a field that is still empty.
  void type(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->editor()->setFocus();
    QTest::keyClicks(input->editor(), text);
  }
  // Password, code, codes ticked as saved, "Done".
  void enrolThroughTheDialog() {
    ASSERT_TRUE(waitUntil([&] { return find("totp-enrol-password-step") != nullptr; }));
    type("totp-enrol-password", "pw");
    click(find("totp-enrol-continue"));
    ASSERT_TRUE(waitUntil([&] { return find("totp-enrol-scan-step") != nullptr; }));
    type("totp-enrol-code", "123456");
    click(find("totp-enrol-verify"));
    ASSERT_TRUE(waitUntil([&] { return find("totp-enrol-codes-step") != nullptr; }));
    click(find("totp-enrol-saved"));
    click(find("totp-enrol-done"));
  }

  // The fakes are declared before the container and the window, so they outlive both.
  FakeAccountService account;
  FakeTotpActions totp;
  FakePreferenceStore prefs;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  QVBoxLayout* column = nullptr;
  SecondFactorBanner* first = nullptr;
  SecondFactorBanner* second = nullptr;
};

TEST_F(SecondFactorTest, TheStateIsAskedOnlyWhileSignedInAndAFailureLeavesItUnknown) {
  account.setStatus(AccountStatus::signedOut);
  mount();
  EXPECT_EQ(enabledNow(), std::nullopt);
  EXPECT_EQ(totp.loads, 0) << "signed out: nothing asked";
  EXPECT_FALSE(first->isVisibleTo(window.get()));

  account.setStatus(AccountStatus::signedIn);
  // No reload is requested here: the change of status alone must cause the question.
  ASSERT_TRUE(waitUntil([&] { return enabledNow() == false; }));
  EXPECT_TRUE(first->isVisibleTo(window.get()));

  // Holds a single code, used up by the next question, which invalidate() forces.
  totp.fail = {"network"};
  container->invalidate(totpEnabledProvider);
  ASSERT_TRUE(waitUntil([&] { return totp.loads == 2; }));
  // The fake counts the load before it throws, so reaching 2 does not mean the failure has been
  // handled yet; this lets it arrive.
  QCoreApplication::processEvents();
  EXPECT_EQ(enabledNow(), std::nullopt);
  EXPECT_FALSE(first->isVisibleTo(window.get())) << "unknown: the banner says nothing";
}

TEST_F(SecondFactorTest, LaterHidesEveryBannerForTheRestOfTheRun) {
  mount();
  ASSERT_TRUE(waitUntil([&] { return first->isVisibleTo(window.get()) && second->isVisibleTo(window.get()); }));
  // Only the first banner is pressed, and both must be gone without waiting.
  click(first->findChild<VoButton*>("totp-banner-later"));
  EXPECT_FALSE(first->isVisibleTo(window.get()));
  EXPECT_FALSE(second->isVisibleTo(window.get()));
  // Signed out and in again, and a banner made afterwards: still hidden.
  account.setStatus(AccountStatus::signedOut);
  account.setStatus(AccountStatus::signedIn);
  auto* later = new SecondFactorBanner;
  column->insertWidget(0, later);
  // Signing in again causes a second question, answered "not enabled". Without waiting for it the
  // banners could be hidden merely because the state is unknown, which would prove nothing about
  // the dismissal.
  ASSERT_TRUE(waitUntil([&] { return totp.loads >= 2; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(later->isVisibleTo(window.get()));
  EXPECT_FALSE(first->isVisibleTo(window.get()));
}

TEST_F(SecondFactorTest, TurningItOnFromTheBannerAsksTheServerAgainAndTheBannerGoes) {
  mount();
  ASSERT_TRUE(waitUntil([&] { return first->isVisibleTo(window.get()); }));
  EXPECT_TRUE(first->findChild<VoText*>()->text().startsWith("Protect your account: turn on two-factor"));
  click(first->findChild<VoButton*>("totp-banner-enable"));
  enrolThroughTheDialog();
  ASSERT_TRUE(waitUntil([&] { return enabledNow() == true; }));
  // One load when mounted and one after the dialog.
  EXPECT_EQ(totp.loads, 2) << "asked again after the dialog";
  EXPECT_FALSE(first->isVisibleTo(window.get()));
  EXPECT_FALSE(second->isVisibleTo(window.get()));
}

TEST_F(SecondFactorTest, ANarrowBannerPutsItsButtonsUnderTheText) {
  for (const int width : {900, 480}) {
    // The old window must go before mount() replaces the container, or its widgets would outlive
    // the one they read from.
    window.reset();
    mount(width);
    ASSERT_TRUE(waitUntil([&] { return first->isVisibleTo(window.get()); }));
    // Forces the layout to be computed now, so the positions read below are those of this width.
    column->activate();
    QCoreApplication::processEvents();
    auto* text = first->findChild<VoText*>();
    auto* later = first->findChild<VoButton*>("totp-banner-later");
    const QPoint textAt = text->mapTo(first, QPoint(0, 0));
    const QPoint laterAt = later->mapTo(first, QPoint(0, 0));
    // The widths fall on either side of 560: at 900 the button starts above the bottom of the text
    // and to its right, at 480 it starts at or below that bottom.
    if (width >= 560) {
      EXPECT_LT(laterAt.y(), textAt.y() + text->height()) << "one row";
      EXPECT_GT(laterAt.x(), textAt.x());
    } else {
      EXPECT_GE(laterAt.y(), textAt.y() + text->height()) << "the buttons below";
    }
    // At both widths the right edge of the button must stay inside the banner.
    EXPECT_LE(later->mapTo(first, QPoint(later->width(), 0)).x(), first->width()) << width;
  }
}

TEST_F(SecondFactorTest, TheRequiredNoteLeadsToTheEnrolment) {
  mount();
  auto* note = new SecondFactorRequiredNote("Remote access needs two-factor authentication.");
  column->insertWidget(0, note);
  QCoreApplication::processEvents();
  auto* enable = note->findChild<VoButton*>("totp-required-enable");
  ASSERT_NE(enable, nullptr);
  EXPECT_EQ(enable->label(), "Turn on two-factor authentication");
  click(enable);
  enrolThroughTheDialog();
  ASSERT_TRUE(waitUntil([&] { return enabledNow() == true; }));
  // Reading the state adds to `loads` only, so the list holds just the two enrolment steps.
  EXPECT_EQ(totp.calls, (QStringList{"enable(pw)", "confirm(123456)"}));
}

TEST_F(SecondFactorTest, TurningItOnRegistersRemoteAccessAgainWhereItIsOn) {
  // The relay refuses to register this computer until the account has two-factor
  // authentication: once it has, the listener is switched off and on, only where it runs.
  VaultHarness vaults;
  // `vaults` is local to this test while `services` belongs to the fixture, so the pointer is
  // cleared again at the end.
  services->vault = vaults.vault.get();
  for (const bool remoteOn : {true, false}) {
    window.reset();
    container.reset();
    // The previous pass left it on, and an enrolled account would show no banner to click.
    totp.enabled = false;
    FakeRemoteAccess remote;
    services->remoteAccess = &remote;
    mount();
    DeviceSettingsController& device = *container->read(deviceSettingsProvider);
    // The settings load on their own time; the switch is set only after they are in.
    ASSERT_TRUE(waitUntil([&] { return device.settings().loaded; }));
    runTask(device.setRemoteAccess(remoteOn));
    ASSERT_TRUE(waitUntil([&] { return first->isVisibleTo(window.get()); }));
    click(first->findChild<VoButton*>("totp-banner-enable"));
    enrolThroughTheDialog();
    ASSERT_TRUE(waitUntil([&] { return enabledNow() == true; }));
    QCoreApplication::processEvents();
    // `remote` is new in each pass, so the list covers everything since mount: one off and on pair
    // where access is on, nothing where it is off.
    const QStringList expected = remoteOn ? QStringList{"off", "on"} : QStringList();
    EXPECT_EQ(remote.calls, expected) << remoteOn;
    // Torn down inside the loop because `remote` ends with this pass, and the container and
    // widgets may still refer to it.
    window.reset();
    container.reset();
    services->remoteAccess = nullptr;
  }
  services->vault = nullptr;
}

}  // namespace
}  // namespace quorindal::test
