/*
 * Mounts the shell over a ShellState's provider container in a test window and checks what shows
 * up there: language, first-frame layout, update banner and blocking screen, and the quit key.
 * Tests change state through the container's controllers or simulated input, let the event loop
 * run, and then read texts, geometry or visibility. The update tests share a fixture whose server
 * needs its answer before mount(), because mounting sets off the start-up check. The last picture
 * test puts an AdaptiveShell straight into a window, without a ShellRoot.
 */
#include "ui/shell/shell_root.h"

#include "core/app_updates/http_release_fetcher.h"
#include "core/no_local_authentication.h"
#include "shell_window.h"
#include "support/fake_release_server.h"
#include "support/manual_clock.h"
#include "ui/app/app_updates.h"
#include "ui/app/desktop_integration.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/update/app_updates_host.h"
#include "ui/screens/update/update_banner.h"
#include "ui/screens/update/update_required_screen.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/notification_bell.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/session_rail.h"
#include "ui/shell/shell_shortcuts.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/workspace_top_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/widgets/vo_text_field.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(ShellRootTest, ShowsTheShellAndSwitchesItsLanguageInPlace) {
  ShellState state;
  // Declared after the state so that it is destroyed first: the root it comes to own works on the
  // state's container.
  TestWindow window({1280, 800});
  auto* layout = new QVBoxLayout(&window);
  auto* root = new ShellRoot(*state.container);
  layout->addWidget(root);
  root->show();
  QCoreApplication::processEvents();
  AdaptiveShell* shell = root->shell();
  ASSERT_TRUE(shell->isVisible());
  state.nav().openSettings();
  // The bar is kept across the language switch and read again through the same pointer, so the new
  // title proves that the existing widget was updated.
  WorkspaceTopBar* bar = shell->workspace()->topBar();
  EXPECT_EQ(bar->title(), "Settings");
  RailFixedEntry* settings = shell->rail()->settingsEntry();
  EXPECT_EQ(settings->label(), "Settings");

  // The task finishes the change of setting; the round of events after it lets the widgets take up
  // the new texts before they are read.
  runTask(state.container->read(settingsProvider)->setLocale(QString("fr")));
  QCoreApplication::processEvents();
  EXPECT_EQ(root->shell(), shell) << "the same shell, not a new one";
  EXPECT_EQ(bar->title(), "Réglages");
  EXPECT_EQ(shell->rail()->settingsEntry()->label(), "Réglages");
  EXPECT_EQ(shell->workspace()->topBar()->commandField()->semanticLabel(),
            "Chercher un hôte, user@hôte:port, snippet, thème");
}

// The window's dialogs and sheets are children of the window, beside the root: they reach the
// same state and speak the same language.
TEST(ShellRootTest, TheWindowsDialogsReachTheRootsStateAndLanguage) {
  ShellState state;
  TestWindow window({900, 700});
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new ShellRoot(*state.container));
  // A sibling of the root, not a descendant: a scope that could be found only from inside the root
  // would leave this lookup null.
  auto* dialog = new QWidget(&window);
  const ProviderScope* scope = ProviderScope::nearest(dialog);
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->container(), state.container.get());
  runTask(state.container->read(settingsProvider)->setLocale(QString("fr")));
  QCoreApplication::processEvents();
  EXPECT_EQ(AppLocalizations::of(dialog).text(shell_texts::cancel), "Annuler");
}

TEST(ShellRootTest, AMediumWindowShowsTheCollapsedRailFromItsFirstFrame) {
  ShellState state;
  TestWindow window({800, 700});
  auto* layout = new QVBoxLayout(&window);
  auto* root = new ShellRoot(*state.container);  // built before it is in the window, as at start-up
  layout->addWidget(root);
  QCoreApplication::processEvents();
  ASSERT_NE(root->shell(), nullptr);
  EXPECT_EQ(root->shell()->widthClass(), WidthClass::medium);
  // Read after a single round of events, when a rail still animating down from its wide form would
  // be wider than this.
  EXPECT_EQ(root->shell()->rail()->width(), 56) << "no animation from the wide rail";
}

// The shell's window checks for updates against our release server on 127.0.0.1.
class ShellRootUpdatesTest : public ::testing::Test {
 protected:
  // The fetcher is the real HTTP one pointed at the fake server, so results arrive through the
  // event loop and tests have to wait for them. The build reports 1.0.29, which every answer is
  // measured against: an offered 1.0.30 brings the banner, while 1.0.31 with 1.0.30 as the third
  // argument blocks the window.
  ShellRootUpdatesTest()
      : state(
            nullptr,
            {ProviderContainer::overrideWithValue(
                 appBuildInfoProvider,
                 std::make_shared<AppBuildInfo>(AppBuildInfo{"1.0.29", 30, "linux", StoreChannel::direct})),
             ProviderContainer::overrideWithValue(
                 releaseFetcherProvider, std::static_pointer_cast<ReleaseFetcher>(
                                             std::make_shared<HttpReleaseFetcher>(http, server.apiBase(), fetchClock))),
             // The vault starts unlocked here without the user proving who they are,
             // which would cover the window with the app lock on a machine with PAM.
             ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                                  std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication))}) {}

  // May be called again on the same state: the assignment destroys the earlier window with its
  // root before the new root is built, so pointers taken from the earlier mount are then dangling.
  // Without margins the root gets the exact window size, and a width of 400 reaches the layout
  // choice as 400.
  ShellRoot* mount(QSize size) {
    window = std::make_unique<TestWindow>(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new ShellRoot(*state.container);
    layout->addWidget(root);
    root->show();
    QCoreApplication::processEvents();
    return root;
  }
  // Brings widgets with different parents into one coordinate system. Qt requires the second
  // argument to be an ancestor of the first.
  static int topIn(const QWidget* widget, const QWidget* ancestor) { return widget->mapTo(ancestor, QPoint()).y(); }

  // The order of these members matters. The initialiser of state uses the server, http and
  // fetchClock, so they must be built before it; destruction runs backwards, taking the window and
  // its root first, then the state, and only then what the fetcher was given.
  FakeReleaseServer server;
  QNetworkAccessManager http;
  ManualClock fetchClock;  // the request's time limit, which these tests never reach
  ShellState state;
  std::unique_ptr<TestWindow> window;
};

TEST_F(ShellRootUpdatesTest, TheBannerSitsUnderTheTopBarOverTheSettingsPage) {
  server.answerRelease("1.0.30", "https://quorindal.app/download");
  ShellRoot* root = mount({1280, 800});
  ShellWorkspace* workspace = root->shell()->workspace();
  auto* banner = workspace->findChild<UpdateBanner*>();
  // The banner already exists while hidden, so it can be looked up before the release is known;
  // only its visibility has to be waited for.
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); })) << "the start-up check found the release";
  EXPECT_EQ(server.requestCount(), 1);
  const QWidget* bar = workspace->topBar();
  const QWidget* main = workspace->findChild<QWidget*>("main-area");
  EXPECT_EQ(topIn(banner, workspace), topIn(bar, workspace) + bar->height()) << "right under the top bar";
  // At least, not exactly: space between banner and page is allowed, overlap is not.
  EXPECT_GE(topIn(main, workspace), topIn(banner, workspace) + banner->height()) << "the page starts below it";

  state.nav().openSettings();
  QCoreApplication::processEvents();
  auto* settings = workspace->targetScreen()->findChild<SettingsScreen*>();
  ASSERT_NE(settings, nullptr) << "the settings destination shows the settings page";
  EXPECT_TRUE(settings->isVisible());
  EXPECT_TRUE(banner->isVisible()) << "the banner stays over every page";

  // Narrows the window already on screen instead of mounting again, so the phone layout has to
  // show a release that was found before it was in use.
  root->window()->resize(400, 800);
  QCoreApplication::processEvents();
  auto* phoneBanner = root->shell()->phone()->findChild<UpdateBanner*>();
  ASSERT_NE(phoneBanner, nullptr);
  EXPECT_TRUE(phoneBanner->isVisible()) << "the narrow layout announces it too";
}

TEST_F(ShellRootUpdatesTest, ThePageTakesBackTheBannersPlaceWhenItGoes) {
  server.answerRelease("1.0.30", "https://quorindal.app/download");
  ShellRoot* root = mount({1280, 800});
  ShellWorkspace* workspace = root->shell()->workspace();
  auto* banner = workspace->findChild<UpdateBanner*>();
  ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
  state.nav().openSettings();
  QCoreApplication::processEvents();
  const QWidget* main = workspace->findChild<QWidget*>("main-area");
  const QWidget* page = workspace->targetScreen();
  ASSERT_NE(page, nullptr);
  // Taken while the banner is up, as the height that the area must exceed once the banner is gone.
  const int withBanner = page->height();

  auto* later = banner->findChild<QWidget*>("update-banner-later");
  ASSERT_NE(later, nullptr);
  QTest::mouseClick(later, Qt::LeftButton, {}, later->rect().center());
  ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
  // Hiding a widget only posts a request for a new layout; the geometry below is out of date until
  // that event has been handled.
  QCoreApplication::processEvents();
  EXPECT_GT(main->height(), withBanner);
  // findChildren also returns hidden widgets, so layers that are not on show must have been
  // resized as well, or they would appear with the old gap later.
  for (const QWidget* layer : main->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_EQ(layer->geometry(), main->rect()) << layer->metaObject()->className() << " keeps the banner's gap";
  }
}

TEST_F(ShellRootUpdatesTest, AnOpenSessionHasTheWholeNarrowScreen) {
  server.answerRelease("1.0.30", "https://quorindal.app/download");
  state.open("s1", std::nullopt, "alpha");
  ShellRoot* root = mount({400, 800});
  PhoneLayout* phone = root->shell()->phone();
  ASSERT_NE(phone, nullptr);
  auto* banner = phone->findChild<UpdateBanner*>();
  ASSERT_NE(banner, nullptr);
  // The banner has to be up before the steps begin, otherwise its absence during a session would
  // prove nothing.
  ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));

  // A geometry is relative to the parent, so equality with the phone's rect means that the page's
  // holder starts at the top left corner and fills the layout. Without a page the answer is false.
  const auto fullScreen = [&] {
    QCoreApplication::processEvents();
    // The place of the tab's page (the page itself may still be sliding in).
    const QWidget* page = phone->page();
    return page && page->parentWidget()->geometry() == phone->rect();
  };
  // The steps build on each other and cannot be reordered. Going to the settings tab does not
  // close the session, which is why returning to the sessions tab gives the full screen again; the
  // last step removes the session itself, with no navigation call, and the layout must follow.
  const struct {
    const char* what;
    std::function<void()> go;
    bool inSession;
  } steps[] = {
      {"the sessions list", [&] { state.nav().setPhoneTab(PhoneTab::sessions); }, false},
      {"a session open", [&] { state.nav().openSession("s1"); }, true},
      {"back to the list", [&] { state.nav().closePhoneSession(); }, false},
      {"the session again", [&] { state.nav().openSession("s1"); }, true},
      {"another tab", [&] { state.nav().setPhoneTab(PhoneTab::settings); }, false},
      {"the session tab, its session still open", [&] { state.nav().setPhoneTab(PhoneTab::sessions); }, true},
      {"the session closed", [&] { state.manager.removeSession("s1"); }, false},
  };
  for (const auto& step : steps) {
    step.go();
    // This check comes first because fullScreen handles the pending events; the two visibility
    // checks after it rely on that.
    EXPECT_EQ(fullScreen(), step.inSession) << step.what;
    EXPECT_EQ(banner->isVisible(), !step.inSession) << step.what;
    EXPECT_EQ(phone->nav()->isVisible(), !step.inSession) << step.what;
  }
}

TEST_F(ShellRootUpdatesTest, ARequiredUpdateCoversTheWholeWindow) {
  // The third argument makes the release binding: the fixture's 1.0.29 is below 1.0.30.
  server.answerRelease("1.0.31", {}, "1.0.30");
  ShellRoot* root = mount({1280, 800});
  ASSERT_TRUE(waitUntil([&] { return root->updates()->isBlocking(); }));
  auto* cover = root->findChild<UpdateRequiredScreen*>();
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->isVisible());
  EXPECT_EQ(cover->geometry(), root->rect()) << "rail and top bar included";
  // Qt passes the disabled state on to the child widgets, so this one flag covers everything
  // inside the shell.
  EXPECT_FALSE(root->shell()->isEnabled()) << "no click, key or focus below";

  // The same release without the third argument. The check is started by hand, and its answer must
  // lift the block and enable the shell again.
  server.answerRelease("1.0.31");
  runTask(state.container->read(appUpdatesProvider)->check());
  EXPECT_TRUE(waitUntil([&] { return !root->updates()->isBlocking(); }));
  EXPECT_TRUE(root->shell()->isEnabled());
}

// The settings page and the update banner within the shell, light and dark:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
TEST_F(ShellRootUpdatesTest, SettingsAndBannerScreenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  server.answerRelease("1.0.30", "https://quorindal.app/download");
  state.open("s1", std::nullopt, "web");
  for (const char* themeId : {"papier", "graphite"}) {
    // Set before mounting, so the shell is built in this theme from the start.
    runTask(state.container->read(settingsProvider)->setTheme(QString::fromLatin1(themeId)));
    ShellRoot* root = mount({1280, 800});
    // Looked up anew in each round, since the previous round's banner went away with its window.
    auto* banner = root->shell()->workspace()->findChild<UpdateBanner*>();
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    state.nav().openSettings();
    QCoreApplication::processEvents();
    window->grab().save(folder + QString("/shell-settings-banner-%1-1280.png").arg(themeId));
    window->resize(400, 800);
    QCoreApplication::processEvents();
    window->grab().save(folder + QString("/shell-settings-banner-%1-400.png").arg(themeId));
    // A session open in the narrow layout has the whole screen: no banner, no tab bar.
    state.nav().openSession("s1");
    QCoreApplication::processEvents();
    QTest::qWait(250);  // the page's slide
    window->grab().save(folder + QString("/shell-session-no-banner-%1-400.png").arg(themeId));
    state.nav().closePhoneSession();
    QCoreApplication::processEvents();
    // The way back to the list is given the same time to finish as the way into the session.
    QTest::qWait(250);
    window->grab().save(folder + QString("/shell-sessions-banner-%1-400.png").arg(themeId));
  }
}

// Pictures of the shell's main states in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
TEST(ShellScreenshots, MainStatesInALightAndADarkTheme) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    // A new state for each theme keeps the sessions and notices of one round out of the next.
    ShellState state;
    runTask(state.vault().upsert(std::make_shared<const GroupItem>(
        "g-prod", Timestamp(), GroupItem::Fields{.label = "Prod", .color = GroupColor::teal})));
    state.addHost("web", {.label = "web", .address = "10.0.0.5", .groupId = QString("g-prod")});
    // The label holds tags: drawn as rich text, the picture would show a bold "db" instead of the
    // literal characters.
    state.addHost("db", {.label = "<b>db</b>", .address = "10.0.0.6", .groupId = QString("g-prod")});
    state.open("s1", "web", "web");
    state.open("s2", "db", "db");
    state.open("s3", std::nullopt, "root@10.0.0.9");
    auto notes = state.container->read(notificationsProvider);
    EXPECT_TRUE(waitUntil([&] { return notes->loaded(); }));
    for (int i = 0; i < 3; ++i) {
      VoNotice notice;
      notice.id = QString("n%1").arg(i);
      notice.code = "host_failed";
      notice.args = {{"host", QString("web-%1").arg(i)}};
      // Spreads the notices over more than a day: the first is from now, the second from 50000 s
      // (almost 14 hours) earlier, the third from 100000 s (almost 28 hours) earlier.
      notice.createdAt = Timestamp::fromDateTime(state.vaults.clock.now()).addSecs(-i * 50000);
      runTask(notes->add(notice));
    }
    state.nav().openSession("s1");
    for (const int width : {1280, 800, 400}) {
      ShellWindow window(*state.container, {width, 720});
      Vo vo = buildAppTheme(colorsForThemeId(themeId, VoBrightness::dark), VoDensity::desktop, true, true,
                            QStringLiteral("Inter"))
                  .vo;
      // There is no ShellRoot here, so the theme is installed on the window by hand, before the
      // shell is created in it.
      VoThemeScope::install(&window, vo);
      AdaptiveShell* shell = window.put(new AdaptiveShell);
      const QString name = folder + QString("/shell-%1-%2").arg(themeId).arg(width);
      window.grab().save(name + ".png");
      if (width == 1280) {
        QTest::mouseClick(shell->workspace()->topBar()->commandField(), Qt::LeftButton);
        QTest::keyClicks(openPalette(&window)->field()->editor(), "we");
        window.grab().save(name + "-palette.png");
        // Each route is dismissed before the next action, so that the palette does not show in the
        // notifications picture, nor the notifications in the collapsed one.
        window.route()->dismiss();
        QCoreApplication::processEvents();
        QTest::mouseClick(shell->workspace()->topBar()->bell(), Qt::LeftButton);
        QCoreApplication::processEvents();
        window.grab().save(name + "-notifications.png");
        window.route()->dismiss();
        QCoreApplication::processEvents();
        state.nav().toggleRail();
        QCoreApplication::processEvents();
        window.grab().save(name + "-collapsed.png");
        // Toggled back because the navigation state outlives this window: the 800 and 400 wide
        // windows of the same theme would otherwise start from the changed rail.
        state.nav().toggleRail();
      }
    }
  }
}

// A desktop that records whether the quit flow reached its end.
class QuitRecordingDesktop : public DesktopIntegration {
 public:
  // The coroutines here finish at once, so a flow that awaits them goes straight on without
  // touching the platform; only quit() leaves a trace.
  QCoro::Task<void> install(DesktopEvents*) override { co_return; }
  void setPreventClose(bool) override {}
  QCoro::Task<void> setTray(QList<DesktopMenuEntry>, QString, bool) override { co_return; }
  QCoro::Task<void> setDockMenu(QList<DesktopMenuEntry>) override { co_return; }
  void showWindow() override {}
  void hideWindow() override {}
  bool trayAvailable() const override { return false; }
  QCoro::Task<void> replyQuit(bool) override { co_return; }
  QCoro::Task<void> quit() override {
    ++quits;
    co_return;
  }
  QCoro::Task<void> dispose() override { co_return; }
  int quits = 0;
};

// Primary+Q quits wherever the focus is in the window; a focused terminal leaves Ctrl+Q to its
// shell and quits on Ctrl+Shift+Q.
TEST(ShellRootTest, PrimaryQRunsTheQuitFlowAndATerminalKeepsCtrlQ) {
  // Lives on the stack and is lent to the container through a shared_ptr whose deleter does
  // nothing. It must be declared before the state so that it outlives every use by the container.
  QuitRecordingDesktop desktop;
  // No app lock over the shell: the keys must reach the shell itself, not the lock's form.
  ShellState state(
      nullptr,
      {ProviderContainer::overrideWithValue(desktopIntegrationProvider,
                                            std::shared_ptr<DesktopIntegration>(&desktop, [](DesktopIntegration*) {})),
       ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                            std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication))});
  TestWindow window({1280, 800});
  auto* layout = new QVBoxLayout(&window);
  auto* root = new ShellRoot(*state.container);
  layout->addWidget(root);
  root->show();
  QCoreApplication::processEvents();
  // The keys need a focused target inside the root. If the shell has given focus to none of its
  // widgets, the root takes it, and the assertion below confirms this before any key is sent.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !root->isAncestorOf(focus)) {
    root->setFocusPolicy(Qt::StrongFocus);
    root->setFocus();
    focus = root;
  }
  ASSERT_EQ(QApplication::focusWidget(), focus);

  struct Step {
    const char* name;
    bool terminal;
    Qt::KeyboardModifiers modifiers;
    // The running total after the step, not the step's own count: the total staying at 1 in the
    // second and third steps means that those presses did not quit.
    int quits;
  };
  const Step steps[] = {
      {"Ctrl+Q", false, Qt::ControlModifier, 1},
      {"Q alone types", false, Qt::NoModifier, 1},
      {"Ctrl+Q in a terminal goes to its shell", true, Qt::ControlModifier, 1},
      {"Ctrl+Shift+Q in a terminal", true, Qt::ControlModifier | Qt::ShiftModifier, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The mark is not taken off again, so the terminal steps have to come after the plain ones.
    if (step.terminal) markAsTerminalInput(focus);
    QTest::keyClick(focus, Qt::Key_Q, step.modifiers);
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.quits, step.quits);
    // The quit flow runs once per application; a new lifecycle takes the next press.
    state.container->invalidate(desktopLifecycleProvider);
  }
}

}  // namespace
}  // namespace quorindal::test
