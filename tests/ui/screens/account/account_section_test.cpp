// The account section in a shown window, driven as a person would: typing, clicking, pressing
// keys, over an account service whose answers the test sets.

#include "ui/screens/account/account_section.h"
#include "engine/engine_services.h"
#include "fake_account_service.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/local_prefs.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/account_section_controller.h"
#include "ui/screens/account/totp_dialogs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_qr_code.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The text of the QR code in a picture, as zbarimg reads it; empty when it finds none.
QString readQrCode(const QImage& picture) {
  // The folder lives until the function returns, so the picture is there while zbarimg reads it
  // and goes away afterwards.
  QTemporaryDir dir;
  const QString path = dir.filePath("shot.png");
  picture.save(path);
  QProcess zbar;
  // --raw prints the content without the name of the code's type in front, so the result can be
  // compared with the link itself.
  zbar.start("zbarimg", {"--quiet", "--raw", path});
  // Waits ten seconds at most. If the program cannot start or does not finish, what was read is
  // returned, which is empty when nothing was printed.
  zbar.waitForFinished(10000);
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// Holds the fakes and builds the window around them. Nothing is mounted by the constructor: a test
// first puts the account in the state it wants, then calls mount(), and works through find() and
// the helpers built on it, which see what a person would see.
class AccountSectionTest : public ::testing::Test {
 protected:
  AccountSectionTest() { account.setEmail(std::nullopt); }
  ~AccountSectionTest() override {
    // The toast and the window go first, while the fakes and the container they may still use
    // exist; the pumped events then finish what the closing left queued.
    VoToasts::dismiss();
    window.reset();
    QCoreApplication::processEvents();
  }

  void mount(const char* language = "en", QSize size = QSize(720, 900)) {
    // Plain pointers to the fixture's members, which are declared before the services and so
    // outlive them.
    services->account = &account;
    services->totp = &totp;
    // The providers give the fakes instead of the real engine and store. The store's shared
    // pointer has a deleter that does nothing, because the store is a member here and must not be
    // freed by the last holder.
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider, services),
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&store, [](auto*) {})),
    });
    window = std::make_unique<TestWindow>(size);
    // Providers, language and theme are installed on the window before the section is built, so
    // the section finds them from its first look.
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale(language)));
    Vo vo = Vo::of(window.get());
    // Reduced motion keeps animations from delaying what the tests wait for.
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    // As on the vault page: on the theme's background, at the top of a scrolling column.
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* surface = new VoSurface;
    surface->setFill([](const VoColors& c) { return c.background; });
    layout->addWidget(surface);
    auto* surfaceLayout = new QVBoxLayout(surface);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    surfaceLayout->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // Built with the window as its parent, which leads it to the scopes above; adding it to the
    // column then moves it under the page.
    section = new AccountSection(window.get());
    column->addWidget(section);
    column->addStretch();
    scroll->setWidget(page);
    voClearScrollBackground(scroll);
    QCoreApplication::processEvents();
  }

  // Looks where a person would: in the open dialogs first, the latest one before the others, then
  // in the window. Hidden widgets are passed over, so a step of a dialog that is not showing
  // counts as absent, and the result is null when nothing visible has the name.
  template <class T = QWidget>
  T* find(const QString& name) const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      // A dialog on its way out still has its widgets; taking them would hide the section behind
      // it.
      if ((*it)->isClosing()) continue;
      for (T* found : (*it)->findChildren<T*>(name)) {
        // Visibility is measured up to the dialog, so what counts is whether the widget or
        // something between them was hidden.
        if (found->isVisibleTo(*it)) return found;
      }
    }
    for (T* found : window->findChildren<T*>(name)) {
      if (found->isVisibleTo(window.get())) return found;
    }
    return nullptr;
  }
  bool shown(const QString& name) const { return find(name) != nullptr; }
  // Replaces what the field holds, then types key by key, so the field's own filters apply as they
  // do for a person. A failed ASSERT leaves the helper only; the test goes on with the failure
  // recorded.
  void type(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->editor()->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(input->editor())) line->clear();
    QTest::keyClicks(input->editor(), text);
  }
  // Sends the key to the field's editor without moving the focus or touching its text.
  void press(const QString& field, int key) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    QTest::keyClick(input->editor(), Qt::Key(key));
  }
  void click(const QString& control) const {
    auto* target = find<VoInteractive>(control);
    ASSERT_NE(target, nullptr) << control.toStdString();
    // The control may lie below the visible part of the page. For a control in a dialog this does
    // nothing, as the scroll area moves only for its own contents.
    if (auto* scroll = window->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QCoreApplication::processEvents();
  }
  QString textOf(const QString& name) const {
    auto* text = find<VoText>(name);
    return text ? text->text() : QStringLiteral("<none>");
  }
  // The error line has no name of its own and is known by its colour: the visible text in the
  // theme's danger colour. An absent field gives "<no field>", so expecting no error also proves
  // that the field is there.
  QString errorOf(const QString& field) const {
    auto* input = find<VoTextField>(field);
    if (!input) return QStringLiteral("<no field>");
    for (VoText* text : input->findChildren<VoText*>()) {
      if (text->isVisible() && text->style().color == Vo::of(input).colors.danger) return text->text();
    }
    return QString();
  }
  QString toast() const {
    auto* view = dynamic_cast<VoToastView*>(VoToasts::current());
    return view ? view->message() : QString();
  }
  // Dialogs that are closing do not count, so waiting for false ends as soon as the last one
  // starts to leave.
  bool dialogOpen() const {
    for (VoModalRoute* route : VoModalRoute::openRoutes(window.get())) {
      if (!route->isClosing()) return true;
    }
    return false;
  }
  void signedIn() {
    account.setEmail(QString("ada@example.com"));
    // This device has no address or country, the phone has both, which gives the two forms of the
    // details line. 300 seconds ago reads as "5 min ago".
    account.deviceRows = {AccountDevice{.id = "d1",
                                        .name = QString("ada-laptop"),
                                        .platform = QString("linux"),
                                        .lastSeenAt = QDateTime::currentDateTimeUtc(),
                                        .current = true},
                          AccountDevice{.id = "d2",
                                        .name = QString("ada-phone"),
                                        .platform = QString("android"),
                                        .lastSeenAt = QDateTime::currentDateTimeUtc().addSecs(-300),
                                        .lastIp = QString("203.0.113.7"),
                                        .lastCountry = QString("FR")}};
    account.lastSynced = QDateTime::currentDateTimeUtc().addSecs(-300);
    // Comes last, so whatever listens to the status finds the address, devices and sync time in
    // place. It works before mount() as well as on a mounted window.
    account.setStatus(AccountStatus::signedIn);
  }

  FakeAccountService account;
  FakeTotpActions totp;
  FakePreferenceStore store;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  // Owned by the window's widget tree and gone with it.
  AccountSection* section = nullptr;
};

TEST_F(AccountSectionTest, ANewAccountIsCreatedThenItsEmailedCodeSignsIn) {
  mount();
  auto* mode = find<VoSegmented<bool>>("account-mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->selectedIndex(), 0) << "Create account first";
  EXPECT_EQ(find<VoButton>("account-submit")->label(), "Create account");

  type("account-email", "ada@example");
  type("account-password", "correct horse");
  press("account-password", Qt::Key_Return);
  // The form has one error line, under the password, even when the address is what is wrong.
  EXPECT_EQ(errorOf("account-password"), "Invalid e-mail address");
  EXPECT_TRUE(account.calls.isEmpty());

  type("account-email", " ada@example.com ");
  click("account-submit");
  // The service answers through a task, so the new view comes some turns of the event loop after
  // the click.
  ASSERT_TRUE(waitUntil([&] { return shown("account-awaiting"); }));
  EXPECT_EQ(account.calls, QStringList{"register(ada@example.com,correct horse)"});
  EXPECT_EQ(textOf("account-code-sent-to"), "Code sent to ada@example.com");
  EXPECT_FALSE(shown("account-form"));

  account.failWith["verifyEmail"] = {"totp_invalid"};
  // The field drops the letter while typing: "12x3456" leaves 123456, which is what the service
  // gets.
  type("account-email-code", "12x3456");
  press("account-email-code", Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !errorOf("account-email-code").isEmpty(); }));
  EXPECT_EQ(errorOf("account-email-code"), "A six digit code is required.");
  EXPECT_EQ(account.calls.last(), "verifyEmail(123456)") << "digits only";
  // The code is still in the field and the queued failure is used up, so the same digits now go
  // through.
  click("account-verify");
  ASSERT_TRUE(waitUntil([&] { return shown("account-signed-in"); }));
  // Searched in the window directly: the form is hidden by now and find() would not see it, but
  // its field still exists and could hold the password.
  EXPECT_EQ(window->findChild<VoTextField*>("account-password")->text(), "") << "the password does not stay behind";
}

TEST_F(AccountSectionTest, SignInShowsTheCodeFieldWhenTheServerAsksForOne) {
  mount();
  auto* mode = find<VoSegmented<bool>>("account-mode");
  // The second segment is "Sign in"; a segment is clicked directly, as click() looks for a named
  // control.
  QTest::mouseClick(mode->segment(1), Qt::LeftButton, {}, mode->segment(1)->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(find<VoButton>("account-submit")->label(), "Sign in");
  EXPECT_FALSE(shown("account-code"));

  account.failWith["signIn"] = {"totp_required"};
  type("account-email", "ada@example.com");
  type("account-password", "pw");
  press("account-password", Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return shown("account-code"); }));
  EXPECT_EQ(errorOf("account-code"), "A six digit code is required.");
  // The error moves to the field that can mend it instead of showing twice.
  EXPECT_EQ(errorOf("account-password"), "") << "the password field loses its error line";
  type("account-code", "654321");
  press("account-code", Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return shown("account-signed-in"); }));
  // Looked for anywhere in the list, because the signed-in view adds its own calls after the
  // sign-in.
  EXPECT_TRUE(account.calls.contains("signIn(ada@example.com,pw,654321)")) << account.calls.join(' ').toStdString();
  // The address stays for the next sign-in, while the two secrets are emptied.
  EXPECT_EQ(window->findChild<VoTextField*>("account-email")->text(), "ada@example.com");
  EXPECT_EQ(window->findChild<VoTextField*>("account-password")->text(), "");
  EXPECT_EQ(window->findChild<VoTextField*>("account-code")->text(), "");
}

TEST_F(AccountSectionTest, AnExpiredSessionAsksToSignInAgainWithTheAddressFilled) {
  account.setEmail(QString("ada@example.com"));
  // Set before mounting: the section has to start in this state, with no change of status to tell
  // it.
  account.setStatus(AccountStatus::sessionExpired);
  mount();
  EXPECT_TRUE(shown("account-session-expired"));
  EXPECT_FALSE(shown("account-mode")) << "no creating from here";
  EXPECT_EQ(window->findChild<VoTextField*>("account-email")->text(), "ada@example.com");
  EXPECT_EQ(find<VoButton>("account-submit")->label(), "Sign in");
  type("account-password", "pw");
  click("account-submit");
  ASSERT_TRUE(waitUntil([&] { return shown("account-signed-in"); }));
  EXPECT_FALSE(shown("account-session-expired"));
}

TEST_F(AccountSectionTest, TheSignedInViewShowsSyncDevicesAndRevokesAnotherDevice) {
  signedIn();
  mount();
  ASSERT_TRUE(waitUntil([&] { return shown("device-d2"); }));
  EXPECT_EQ(textOf("account-signed-in-as"), "Signed in as ada@example.com");
  EXPECT_EQ(textOf("account-sync-state"), "Synced 5 min ago");
  EXPECT_FALSE(shown("device-revoke-d1")) << "this device cannot revoke itself";
  // The flag comes from the two-letter country; then the address and the time, each part set apart
  // by a dot.
  EXPECT_EQ(textOf("device-details-d2"), QString::fromUtf8("🇫🇷 FR  ·  203.0.113.7  ·  Seen 5 min ago"));
  EXPECT_TRUE(textOf("device-details-d1").startsWith("Seen ")) << "no place known: the time alone";

  struct Case {
    SyncStatus status;
    std::optional<QString> code;
    QString text;
    bool syncNowEnabled;
  };
  // "Sync now" is refused only while a sync runs; offline or disabled, it can still be pressed.
  for (const Case& c :
       {Case{SyncStatus::syncing, {}, "Syncing", false}, Case{SyncStatus::offline, {}, "Offline, sync pending", true},
        Case{SyncStatus::disabled, {}, "Sync disabled", true}}) {
    // The code goes first, so the text made when the status changes does not use the code of the
    // case before.
    account.setErrorCode(c.code);
    account.setSync(c.status);
    EXPECT_EQ(textOf("account-sync-state"), c.text);
    EXPECT_EQ(find<VoButton>("account-sync-now")->isActionEnabled(), c.syncNowEnabled) << c.text.toStdString();
  }
  account.setSync(SyncStatus::idle);
  // After the idle status the button works again, and one click makes one call.
  click("account-sync-now");
  EXPECT_EQ(account.calls.count("syncNow"), 1);

  click("device-revoke-d2");
  ASSERT_TRUE(waitUntil([&] { return !shown("device-d2"); }));
  EXPECT_TRUE(account.calls.contains("revokeDevice(d2)"));
  EXPECT_TRUE(shown("device-d1"));

  // The list stays; its texts take the new language.
  LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("fr")));
  EXPECT_TRUE(textOf("device-details-d1").startsWith("Vu ")) << textOf("device-details-d1").toStdString();
}

// The page lists its devices a moment after it shows: the list makes it taller than its place,
// a scroll bar comes and the rows above move aside. A person who pressed Sign out meanwhile and
// lets go without moving has clicked it.
TEST_F(AccountSectionTest, SignOutPressedWhileTheDevicesArriveIsClicked) {
  signedIn();
  // Ten more rows, d3 to d12, make twelve, enough to outgrow the window's 900 pixels.
  for (int n = 3; n <= 12; ++n) {
    account.deviceRows << AccountDevice{.id = QString("d%1").arg(n),
                                        .name = QString("box-%1").arg(n),
                                        .platform = QString("linux"),
                                        .lastSeenAt = QDateTime::currentDateTimeUtc()};
  }
  // Held before mounting, so the page first shows without its list and the press falls in that
  // gap.
  account.hold("devices");
  mount("en", QSize(720, 900));
  auto* signOut = find<VoButton>("account-sign-out");
  ASSERT_NE(signOut, nullptr);
  // Near its right end, where a person may well press it.
  const QPoint inButton(signOut->width() - 3, signOut->height() / 2);
  // Taken once, in the window's coordinates: the pointer stays here while the button moves away
  // from under it.
  const QPoint at = signOut->mapTo(window.get(), inButton);
  // The events go to the window and not to the button, so Qt itself decides which widget gets the
  // release, as with a real mouse.
  QWindow* screen = window->windowHandle();
  QTest::mouseMove(screen, at);
  QTest::mousePress(screen, Qt::LeftButton, {}, at);
  account.release();
  ASSERT_TRUE(waitUntil([&] { return shown("device-d12"); }));
  // Proves that the layout did move; without this the test could pass with the button still under
  // the pointer.
  ASSERT_TRUE(waitUntil([&] { return signOut->mapTo(window.get(), inButton) != at; }))
      << "the list moved nothing: the case is not shown";
  QTest::mouseRelease(screen, Qt::LeftButton, {}, at);
  EXPECT_TRUE(waitUntil([&] { return shown("sign-out-dialog"); })) << "the press was lost";
}

// Revoking one device lists the devices again; a Revoke of another pressed meanwhile is the
// same button when the list comes, moved up a row, its device's new name beside it, and letting
// it go revokes that device.
TEST_F(AccountSectionTest, RevokeHeldWhileTheListComesAgainRevokesItsDevice) {
  signedIn();
  account.deviceRows << AccountDevice{.id = "d3",
                                      .name = QString("ada-tablet"),
                                      .platform = QString("ios"),
                                      .lastSeenAt = QDateTime::currentDateTimeUtc()};
  mount();
  ASSERT_TRUE(waitUntil([&] { return shown("device-revoke-d3"); }));
  // Held after the first list has arrived, so what waits is the list asked for by the revocation.
  account.hold("devices");
  click("device-revoke-d2");
  ASSERT_TRUE(waitUntil([&] { return account.calls.contains("revokeDevice(d2)"); }));

  auto* revokeD3 = find<VoButton>("device-revoke-d3");
  // Turns null if the button is deleted, so a new button that happens to get the same address
  // cannot pass for the old one.
  QPointer<VoButton> pressed = revokeD3;
  const QPoint at = revokeD3->mapTo(window.get(), revokeD3->rect().center());
  QWindow* screen = window->windowHandle();
  QTest::mouseMove(screen, at);
  QTest::mousePress(screen, Qt::LeftButton, {}, at);
  // Changed while the list is held, so the answer brings a new name and time for a row that must
  // be kept: 7200 seconds ago reads "Seen 2 h ago".
  account.deviceRows.last().name = QString("ada-tablet-2");
  account.deviceRows.last().lastSeenAt = QDateTime::currentDateTimeUtc().addSecs(-7200);
  account.release();
  ASSERT_TRUE(waitUntil([&] { return !shown("device-d2"); }));
  EXPECT_EQ(find<VoButton>("device-revoke-d3"), pressed.data()) << "the row was made anew under the press";
  EXPECT_EQ(textOf("device-name-d3"), "ada-tablet-2");
  EXPECT_EQ(textOf("device-details-d3"), "Seen 2 h ago");
  // Let go at the old point, though the row has moved up by one: the button pressed has to get the
  // click.
  QTest::mouseRelease(screen, Qt::LeftButton, {}, at);
  EXPECT_TRUE(waitUntil([&] { return account.calls.contains("revokeDevice(d3)"); })) << "the press was lost";
  EXPECT_TRUE(waitUntil([&] { return !shown("device-d3"); }));
  EXPECT_TRUE(shown("device-d1"));
}

TEST_F(AccountSectionTest, ProductNewsFollowsTheAccountAndTurningItIsSent) {
  signedIn();
  // The fake starts with news on, so off shows that the switch follows the account and not a
  // default.
  account.news = false;
  mount();
  auto* news = find<VoSwitch>("account-product-updates");
  // The switch stays disabled until the choice has been loaded; a click before that would do
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return news->isSwitchEnabled(); }));
  EXPECT_FALSE(news->value());
  click("account-product-updates");
  ASSERT_TRUE(waitUntil([&] { return account.news; }));
  EXPECT_TRUE(news->value());
}

TEST_F(AccountSectionTest, SignOutErasesThisDevicesDataOnlyWhenTheBoxIsTicked) {
  signedIn();
  mount();
  // Two entries that belong to this device, to see afterwards whether the erasure reaches the
  // preferences as well as the account's data.
  runTask(container->read(localPrefsProvider)->write({{"notifications", "[1]"}, {"editorLocalRecents", "[\"/a\"]"}}));

  // Escape leaves everything as it was.
  click("account-sign-out");
  ASSERT_TRUE(shown("sign-out-dialog"));
  // Escape goes to the widget that has the focus, or to the window when none has it.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
  EXPECT_FALSE(account.calls.contains("signOut"));

  click("account-sign-out");
  // The confirming button warns only once the box is ticked: primary before, danger after,
  // together with the note.
  EXPECT_EQ(find<VoButton>("sign-out-confirm")->variant(), VoButtonVariant::primary);
  EXPECT_FALSE(shown("sign-out-wipe-note"));
  click("sign-out-wipe");
  EXPECT_EQ(find<VoButton>("sign-out-confirm")->variant(), VoButtonVariant::danger);
  EXPECT_TRUE(shown("sign-out-wipe-note"));
  click("sign-out-confirm");
  // The erasing sign-out is recorded with its own text, so it cannot be mistaken for the plain
  // one.
  ASSERT_TRUE(waitUntil([&] { return account.calls.contains("signOut(wipe)"); }));
  ASSERT_TRUE(waitUntil([&] { return toast() == "This device's data was erased"; }));
  const QMap<QString, QString> left = runTask(container->read(localPrefsProvider)->read());
  EXPECT_FALSE(left.contains("notifications"));
  EXPECT_FALSE(left.contains("editorLocalRecents"));
  EXPECT_TRUE(shown("account-form"));
}

TEST_F(AccountSectionTest, SignOutWithoutTheBoxKeepsThePreferencesAndShowsNoToast) {
  signedIn();
  mount();
  runTask(container->read(localPrefsProvider)->write({{"notifications", "[1]"}}));
  click("account-sign-out");
  click("sign-out-confirm");
  // The list is searched for the exact entry, so "signOut(wipe)" would not satisfy this.
  ASSERT_TRUE(waitUntil([&] { return account.calls.contains("signOut"); }));
  EXPECT_EQ(toast(), "");
  EXPECT_TRUE(runTask(container->read(localPrefsProvider)->read()).contains("notifications"));
}

TEST_F(AccountSectionTest, TwoFactorIsTurnedOnThroughItsThreeSteps) {
  signedIn();
  mount();
  ASSERT_TRUE(waitUntil([&] { return textOf("account-totp-state") == "Disabled"; }));
  click("account-totp-toggle");
  ASSERT_TRUE(shown("totp-enrol-password-step"));
  // The field is still empty: the dialog refuses by itself and stays on this step.
  click("totp-enrol-continue");
  EXPECT_EQ(errorOf("totp-enrol-password"), "Wrong password.") << "nothing sent";
  EXPECT_TRUE(totp.calls.isEmpty());
  type("totp-enrol-password", "pw");
  press("totp-enrol-password", Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return shown("totp-enrol-scan-step"); }));
  EXPECT_EQ(find<VoQrCode>("totp-enrol-qr")->accessibleName(), "otpauth link");
  // The code sits in a thin frame with the controls' rounded corners, not on a square edge.
  QWidget* frame = find("totp-enrol-qr-frame");
  ASSERT_NE(frame, nullptr);
  // Read from the drawn pixels: the middle of the top edge is border, the point just inside the
  // corner is cut away by the rounding, and six pixels down the code's light margin begins.
  const QImage picture = frame->grab().toImage();
  const QColor light = find<VoQrCode>("totp-enrol-qr")->lightColor();
  EXPECT_NE(picture.pixelColor(picture.width() / 2, 0), light) << "the border";
  EXPECT_NE(picture.pixelColor(1, 1), light) << "a rounded corner";
  EXPECT_EQ(picture.pixelColor(picture.width() / 2, 6).rgb(), light.rgb()) << "the code's quiet zone";
  // What an authenticator reads off the screen is the service's link, byte for byte.
  EXPECT_EQ(readQrCode(window->grab().toImage()), "otpauth://totp/Quorindal:ada?secret=JBSW");
  EXPECT_EQ(textOf("totp-enrol-secret"), "JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP");
  // Five digits are one too few, and the error is there right after the click, with no wait for an
  // answer.
  type("totp-enrol-code", "12345");
  click("totp-enrol-verify");
  EXPECT_EQ(errorOf("totp-enrol-code"), "Code refused. Check the device clock and try again.");
  type("totp-enrol-code", "123456");
  click("totp-enrol-verify");
  ASSERT_TRUE(waitUntil([&] { return shown("totp-enrol-codes-step"); }));
  // Numbers are padded to two places, so the codes line up when there are ten or more.
  EXPECT_EQ(textOf("totp-code-1"), " 1  aaaa-1111");
  // The focused code field went with its step: Tab walks the dialog, never the section behind.
  VoModalRoute* dialog = VoModalRoute::openRoutes(window.get()).last();
  // Several Tabs, as one alone could land in the dialog by chance and the next one leave it. They
  // go through the window, where Qt's focus order applies.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && dialog->isAncestorOf(focus))
        << "Tab " << i + 1 << " went to " << (focus ? focus->objectName().toStdString() : "nothing");
  }

  // Only "Done" leaves now, and only once the codes are ticked as saved.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown("totp-enrol-codes-step"));
  // These codes are the way back in without the authenticator, so the button waits for the tick.
  EXPECT_FALSE(find<VoButton>("totp-enrol-done")->isActionEnabled());
  click("totp-enrol-saved");
  click("totp-enrol-done");
  ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
  EXPECT_EQ(textOf("account-totp-state"), "Enabled");
  EXPECT_EQ(toast(), "Two-factor authentication enabled");
  EXPECT_EQ(find<VoButton>("account-totp-toggle")->label(), "Disable");
}

// Keyboard first: a dialog opened from a control of the section gives the focus back to that
// control when it closes, however it closes.
TEST_F(AccountSectionTest, EachDialogGivesTheFocusBackToTheControlThatOpenedIt) {
  signedIn();
  mount();
  ASSERT_TRUE(waitUntil([&] { return textOf("account-totp-state") == "Disabled"; }));
  // Sent to the window, so the key reaches whatever has the focus; a lost focus then shows as a
  // step that does nothing.
  const auto key = [&](int k) { QTest::keyClick(window->windowHandle(), Qt::Key(k)); };
  const auto focusName = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("nothing");
  };
  // The control to open from, the dialog it has to bring and the keys that close it.
  struct Round {
    const char* opener;
    const char* dialog;
    std::function<void()> answer;
  };
  // The order matters: the first round turns two-factor authentication on, which is why the same
  // control brings the disabling dialog in the second.
  const Round rounds[] = {
      // Turning two-factor authentication on ends on the recovery codes and "Done".
      {"account-totp-toggle", "totp-enrol-dialog",
       [&] {
         type("totp-enrol-password", "pw");
         press("totp-enrol-password", Qt::Key_Return);
         ASSERT_TRUE(waitUntil([&] { return shown("totp-enrol-scan-step"); }));
         type("totp-enrol-code", "123456");
         press("totp-enrol-code", Qt::Key_Return);
         ASSERT_TRUE(waitUntil([&] { return shown("totp-enrol-codes-step"); }));
         // The box has to be ticked before "Done" can take the key, and both are worked with
         // Space, without the mouse.
         find("totp-enrol-saved")->setFocus(Qt::TabFocusReason);
         key(Qt::Key_Space);
         find("totp-enrol-done")->setFocus(Qt::TabFocusReason);
         key(Qt::Key_Space);
       }},
      {"account-totp-toggle", "totp-disable-dialog", [&] { key(Qt::Key_Escape); }},
      {"account-sign-out", "sign-out-dialog", [&] { key(Qt::Key_Escape); }},
      {"account-delete", "account-delete-dialog", [&] { key(Qt::Key_Escape); }},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.dialog);
    QWidget* opener = find(round.opener);
    ASSERT_NE(opener, nullptr);
    if (auto* scroll = window->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(opener);
    opener->setFocus(Qt::TabFocusReason);
    // If the control cannot take the focus, nothing later in the round means anything, so the test
    // stops here.
    ASSERT_EQ(QApplication::focusWidget(), opener);
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shown(round.dialog); }));
    round.answer();
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    // One more turn of the event loop, as the focus may come back just after the dialog counts as
    // closing.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), opener) << "the focus went to " << focusName();
  }
}

TEST_F(AccountSectionTest, DeletingTheAccountAsksForTheMasterPasswordAndAFailureStays) {
  signedIn();
  mount();
  // One queued failure: the first deletion is refused and the second, from a fresh dialog, goes
  // through.
  account.failWith["deleteAccount"] = {"invalid_credentials"};
  click("account-delete");
  type("account-delete-password", "wrong");
  click("account-delete-confirm");
  // The reason shows in the section itself, and the account is still signed in, so the deletion
  // can be tried again.
  ASSERT_TRUE(waitUntil([&] { return textOf("account-error") == "Wrong e-mail or master password."; }));
  EXPECT_EQ(account.calls.last(), "deleteAccount(wrong)");
  click("account-delete");
  type("account-delete-password", "pw");
  click("account-delete-confirm");
  ASSERT_TRUE(waitUntil([&] { return shown("account-form"); }));
  EXPECT_EQ(toast(), "No account");
}

TEST_F(AccountSectionTest, TheSectionSpeaksFrench) {
  mount("fr");
  EXPECT_EQ(find<VoButton>("account-submit")->label(), QString::fromUtf8("Créer un compte"));
  // No at sign, so the form refuses it without the service, and the sentence shows that errors
  // follow the language too.
  type("account-email", "x");
  click("account-submit");
  EXPECT_EQ(errorOf("account-password"), "Adresse e-mail invalide");
}

// Pictures of the section's main states, light and dark, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
TEST_F(AccountSectionTest, MainStatesScreenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const bool dark : {false, true}) {
    const QString brightness = dark ? "dark" : "light";
    // The second round finds the service as the first left it, signed in, and has to begin signed
    // out again.
    account.setStatus(AccountStatus::signedOut);
    account.calls.clear();
    // Removed before mount() replaces the container, which the old window still refers to.
    window.reset();
    mount();
    // The first theme serves as a fallback; otherwise the first one with the wanted brightness is
    // taken.
    VoColors colors = appThemes().first();
    for (const VoColors& candidate : appThemes()) {
      if (candidate.isDark() == dark) {
        colors = candidate;
        break;
      }
    }
    Vo vo = buildAppTheme(colors, VoDensity::desktop, true, true, VoType().fontFamily).vo;
    vo.motion.reduced = true;
    // Replaces the theme that mount() installed, so the mounted section repaints in the chosen
    // colours.
    VoThemeScope::install(window.get(), vo);
    QCoreApplication::processEvents();
    window->grab().save(folder + "/account-signed-out-" + brightness + ".png");
    // Changes the account under the mounted section, which moves to its signed-in view without a
    // new window.
    signedIn();
    ASSERT_TRUE(waitUntil([&] { return shown("device-d2"); }));
    QCoreApplication::processEvents();
    window->grab().save(folder + "/account-signed-in-" + brightness + ".png");
    click("account-totp-toggle");
    type("totp-enrol-password", "pw");
    click("totp-enrol-continue");
    ASSERT_TRUE(waitUntil([&] { return shown("totp-enrol-scan-step"); }));
    // Gives the dialog a moment to finish drawing before the picture is taken.
    QTest::qWait(100);
    window->grab().save(folder + "/account-totp-scan-" + brightness + ".png");
    // The enrolment is left halfway; any open dialog has to go before the window is taken down for
    // the next round.
    for (VoModalRoute* route : VoModalRoute::openRoutes(window.get())) route->dismiss();
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    // The next round's toggle has to bring the enrolment again, which it does only while
    // two-factor authentication is off.
    totp.enabled = false;
  }
}

}  // namespace
}  // namespace quorindal::test
