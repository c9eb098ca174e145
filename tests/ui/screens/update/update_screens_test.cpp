/*
 * Exercises the update banner, the blocking update screen, the version line in the about section
 * and the notes shown after an update. Each test sets the answer of a local fake release server,
 * then lets a check run through the real HTTP fetcher into the shared AppUpdates state, which the
 * placed widgets follow. Time, preferences, address opening and quitting are replaced by fixture
 * members, so tests can move the clock and count effects. Widgets must be placed after mount(),
 * which supplies the providers and texts they look up.
 */
#include "core/app_updates/http_release_fetcher.h"
#include "l10n/localization_scope.h"
#include "support/fake_release_server.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/app_updates.h"
#include "ui/app/local_prefs.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/window_lifecycle.h"
#include "ui/screens/update/about_version.h"
#include "ui/screens/update/app_updates_host.h"
#include "ui/screens/update/update_banner.h"
#include "ui/screens/update/update_required_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTest>
#include <QVBoxLayout>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// The running version the server's answers are measured against: 1.0.30 is newer, 1.0.29 is up to
// date, and a minimum of 1.0.30 makes the update required.
const AppBuildInfo kBuild{"1.0.29", 30, "linux", StoreChannel::direct};

// A separate coroutine lets the opener below stay a plain lambda: it records the address when
// called and returns this finished task.
QCoro::Task<bool> opensFine() { co_return true; }

// A window with the state container and the catalogue, as the application's root has them.
class UpdateScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { mount(); }

  // Builds a new window and container, and may be called again within a test. The store, clock and
  // server are fixture members that survive it, so values stored earlier are there for the next
  // mount. Without a fetcher the provider keeps its default, and no checks are made.
  void mount(bool withFetcher = true, const char* language = "en") {
    // The empty deleters leave ownership with the fixture: the container shares these members but
    // must not delete them.
    QList<ProviderContainer::Override> overrides{
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&store, [](auto*) {})),
        ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&clock, [](auto*) {})),
        ProviderContainer::overrideWithValue(appBuildInfoProvider, std::make_shared<AppBuildInfo>(kBuild)),
        ProviderContainer::overrideWithValue(windowLifecycleProvider,
                                             std::shared_ptr<WindowLifecycle>(&lifecycle, [](auto*) {})),
        ProviderContainer::overrideWithValue(urlOpenerProvider, std::make_shared<UrlOpener>([this](QUrl url) {
                                               opened << url;
                                               return opensFine();
                                             })),
        ProviderContainer::overrideWithValue(appQuitProvider, std::make_shared<AppQuit>([this] { ++quits; })),
    };
    if (withFetcher) {
      overrides << ProviderContainer::overrideWithValue(
          releaseFetcherProvider, std::static_pointer_cast<ReleaseFetcher>(
                                      std::make_shared<HttpReleaseFetcher>(http, server.apiBase(), clock)));
    }
    // Replacing the window first destroys the old widgets while the container they read from still
    // exists.
    window = std::make_unique<TestWindow>(QSize(900, 640));
    container = std::make_unique<ProviderContainer>(overrides);
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale(language)));
    new QVBoxLayout(window.get());
  }

  template <class W>
  W* place(W* widget) {
    window->layout()->addWidget(widget);  // shown by the layout unless it hid itself
    // Lets the pending layout and show events run, so sizes and visibility can be checked on
    // return.
    QCoreApplication::processEvents();
    return widget;
  }
  // Read from the same container as the widgets, so a check started here reaches them too.
  std::shared_ptr<AppUpdates> updates() { return container->read(appUpdatesProvider); }
  void check() { runTask(updates()->check()); }
  // Looks up by object name, and gives nullptr when no such widget of type W exists. Tests rely on
  // that to see that a screen was removed, not just hidden.
  template <class W = QWidget>
  W* find(const char* key) const {
    return window->findChild<W*>(QString::fromLatin1(key));
  }
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4)); }
  // Accepts nullptr, so a missing widget counts as not shown.
  static bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

  FakePreferenceStore store;
  ManualClock clock;
  WindowLifecycle lifecycle;
  FakeReleaseServer server;
  QNetworkAccessManager http;
  QList<QUrl> opened;
  int quits = 0;
  std::unique_ptr<ProviderContainer> container;
  // Declared after the container, hence destroyed before it, the same order as in mount().
  std::unique_ptr<TestWindow> window;
};

TEST_F(UpdateScreensTest, TheBannerAnnouncesANewerReleaseUntilLater) {
  auto* banner = place(new UpdateBanner);
  EXPECT_FALSE(banner->isVisible()) << "no release, no space taken";

  server.answerRelease("1.0.30", "https://quorindal.app/download");
  check();
  ASSERT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->findChild<VoText*>()->text(), "Quorindal 1.0.30 is available");
  auto* download = find<VoButton>("update-banner-download");
  ASSERT_TRUE(shown(download));
  EXPECT_EQ(download->label(), "Download");
  click(download);
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://quorindal.app/download")});

  // Later postpones this version for three days, 259200 seconds. The clock first stops one second
  // short of that, then reaches it exactly.
  click(find<VoButton>("update-banner-later"));
  // Hiding may take a few turns of the event loop, so wait for it.
  ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
  clock.advance(259199s);
  check();
  EXPECT_FALSE(banner->isVisible()) << "still postponed";
  clock.advance(1s);
  check();
  EXPECT_TRUE(banner->isVisible()) << "the postponement ended";

  click(find<VoButton>("update-banner-later"));
  ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
  // The clock has not moved since the second Later, so the banner can only return because the
  // postponement belongs to 1.0.30. This answer has no address, which is why the download button
  // must be gone.
  server.answerRelease("1.0.31");
  check();
  EXPECT_TRUE(banner->isVisible()) << "another version is announced at once";
  EXPECT_FALSE(find<VoButton>("update-banner-download")->isVisible()) << "no address, no download";
}

TEST_F(UpdateScreensTest, ARequiredUpdateCoversTheApplicationUntilACheckSaysOtherwise) {
  auto* below = new QWidget;
  auto* field = new QLineEdit(below);
  int belowClicks = 0;
  auto* action = new VoButton("Below", [&] { ++belowClicks; });
  action->setParent(below);
  // There is no layout in this widget, so the button is moved below the field to keep them from
  // overlapping.
  action->move(0, 40);
  auto* host = place(new AppUpdatesHost(below));
  field->setFocus();

  // The third argument is the oldest version still supported. The running 1.0.29 is below 1.0.30,
  // so the update is required, while 1.0.31 is merely the latest.
  server.answerRelease("1.0.31", {}, "1.0.30");
  check();
  auto* screen = find<UpdateRequiredScreen>("update-required");
  ASSERT_TRUE(shown(screen));
  EXPECT_EQ(screen->geometry(), host->rect());
  // Collects the texts that are visible within the screen, so a hidden label with the right words
  // cannot satisfy the checks below.
  const QStringList texts = [&] {
    QStringList all;
    for (const VoText* text : screen->findChildren<VoText*>()) {
      if (text->isVisibleTo(screen)) all << text->text();
    }
    return all;
  }();
  EXPECT_TRUE(texts.contains("Update required"));
  // Names the minimum, 1.0.30, and not the latest release, 1.0.31.
  EXPECT_TRUE(
      texts.contains("This version of Quorindal (1.0.29) is no longer supported. Install version 1.0.30 or "
                     "later to continue."));
  EXPECT_TRUE(texts.contains("Install the new version from where you got Quorindal.")) << "no download address";
  EXPECT_FALSE(find<VoButton>("update-required-download")->isVisibleTo(screen));

  // Nothing below takes a click, a key or the focus.
  EXPECT_FALSE(field->hasFocus());
  field->setFocus();
  EXPECT_FALSE(field->hasFocus());
  // The click goes to the button itself and not to whatever covers it, so the count stays 0 only
  // if the content below is really inactive.
  QTest::mouseClick(action, Qt::LeftButton);
  EXPECT_EQ(belowClicks, 0);

  // Two quick retries make one request.
  const int before = server.requestCount();
  // Holding the answer keeps the first request open while the second click arrives. If it were
  // answered at once, two requests in a row would be correct and the test would prove nothing.
  server.hold();
  auto* retry = find<VoButton>("update-required-retry");
  click(retry);
  click(retry);
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == before + 1; }));
  EXPECT_TRUE(retry->isBusy());
  // This answer names no minimum version, so the block is lifted although 1.0.31 is still newer.
  server.answerRelease("1.0.31");
  server.release();
  ASSERT_TRUE(waitUntil([&] { return !host->isBlocking(); }));
  // Counted again after the answer has arrived, to catch a second request that was only delayed.
  EXPECT_EQ(server.requestCount(), before + 1);
  EXPECT_EQ(find<UpdateRequiredScreen>("update-required"), nullptr);
  // The content below must work again as before, for both focus and clicks.
  field->setFocus();
  EXPECT_TRUE(field->hasFocus());
  click(action);
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(UpdateScreensTest, TheRequiredScreenOffersTheDownloadAndQuits) {
  // The content is an empty widget, since only the covering screen matters here.
  place(new AppUpdatesHost(new QWidget));
  server.answerRelease("1.0.31", "https://quorindal.app/get", "1.0.30");
  check();
  auto* download = find<VoButton>("update-required-download");
  ASSERT_TRUE(shown(download));
  // The download takes the focus, so it can be reached from the keyboard at once.
  EXPECT_TRUE(download->hasFocus());
  EXPECT_EQ(download->label(), "Download");
  click(download);
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://quorindal.app/get")});
  click(find<VoButton>("update-required-quit"));
  EXPECT_EQ(quits, 1);

  // A failed check says nothing about the minimum version, so what the last good answer required
  // still holds.
  server.answer(503, "{}");
  click(find<VoButton>("update-required-retry"));
  ASSERT_TRUE(waitUntil([&] { return updates()->state().value().phase == UpdateCheckPhase::failed; }));
  EXPECT_TRUE(shown(find<UpdateRequiredScreen>("update-required"))) << "a failed retry leaves the screen";
}

TEST_F(UpdateScreensTest, TheHostChecksAfterStartEverySixHoursAndOnAStaleResume) {
  // Set before the host is placed, because the host starts its first check by itself.
  server.answerRelease("1.0.29");
  place(new AppUpdatesHost(new QWidget));
  // The count rises when the request arrives, before the result is in. Waiting for the phase as
  // well makes sure the check has ended before the clock moves.
  ASSERT_TRUE(waitUntil(
      [&] { return server.requestCount() == 1 && updates()->state().value().phase == UpdateCheckPhase::done; }));

  clock.advance(9min);
  Q_EMIT lifecycle.resumed();
  // Gives an unwanted request time to reach the server before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(server.requestCount(), 1) << "a fresh result is kept";

  // Together with the 9 minutes above this makes exactly one period since the first check, so the
  // timer is due although the resume in between did nothing.
  clock.advance(AppUpdatesHost::kPeriod - 9min);
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return updates()->state().value().phase == UpdateCheckPhase::done; }));
  clock.advance(AppUpdatesHost::kPeriod);
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 3; }));
  ASSERT_TRUE(waitUntil([&] { return updates()->state().value().phase == UpdateCheckPhase::done; }));

  server.answer(503, "{}");
  // After 11 minutes the result is stale and a resume checks again, long before the period ends.
  // After 9 minutes it was still fresh.
  clock.advance(11min);
  Q_EMIT lifecycle.resumed();
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 4; }));
}

TEST_F(UpdateScreensTest, WithoutChecksTheHostSchedulesNothingAndAboutShowsOnlyTheVersion) {
  // Replaces the window made by SetUp, which had a fetcher.
  mount(/*withFetcher=*/false);
  place(new AppUpdatesHost(new QWidget));
  auto* about = place(new AboutVersion);
  // Two full periods and a resume cover both events that make the host check when it has a
  // fetcher.
  clock.advance(AppUpdatesHost::kPeriod * 2);
  Q_EMIT lifecycle.resumed();
  QTest::qWait(50);
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_EQ(updates()->state().value().phase, UpdateCheckPhase::idle);
  EXPECT_EQ(find<VoText>("about-version")->text(), "Quorindal · Version 1.0.29 (30)");
  // Asked relative to the about widget, so the answer does not depend on whether the window itself
  // is shown.
  EXPECT_FALSE(find<VoButton>("about-check-updates")->isVisibleTo(about));
  EXPECT_FALSE(find<VoText>("about-update-result")->isVisibleTo(about));
}

TEST_F(UpdateScreensTest, AboutShowsTheStatusOnlyAfterItsButtonWasPressed) {
  auto* about = place(new AboutVersion);
  auto* result = find<VoText>("about-update-result");
  EXPECT_EQ(find<VoText>("about-version")->text(), "Quorindal · Version 1.0.29 (30)");

  server.answerRelease("1.0.29");
  check();  // a check of the timer's
  EXPECT_FALSE(result->isVisibleTo(about));

  server.answer(503, "{}");
  // Holds the answer so the busy button and the text for a running check can be seen before the
  // failure arrives.
  server.hold();
  auto* button = find<VoButton>("about-check-updates");
  click(button);
  // The first request was the check above, so the button's is the second.
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }));
  EXPECT_TRUE(button->isBusy());
  EXPECT_EQ(result->text(), "Checking…");
  server.release();
  ASSERT_TRUE(waitUntil([&] { return updates()->state().value().phase == UpdateCheckPhase::failed; }));
  EXPECT_TRUE(result->isVisibleTo(about));
  EXPECT_EQ(result->text(), "Could not check for updates. Check the connection and try again.");
  EXPECT_FALSE(button->isBusy());

  server.answerRelease("1.0.30", "https://quorindal.app/d");
  check();  // later checks show too, once asked
  EXPECT_EQ(result->text(), "Quorindal 1.0.30 is available");
  auto* download = find<VoLinkButton>("about-update-download");
  ASSERT_TRUE(download->isVisibleTo(about));
  click(download);
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://quorindal.app/d")});

  server.answerRelease("1.0.29");
  check();
  // The link stays in place but hidden when there is nothing to download, so the pointer found
  // earlier is still valid.
  EXPECT_EQ(result->text(), "Quorindal is up to date.");
  EXPECT_FALSE(download->isVisibleTo(about));
}

// After an update, the notes of the running version are shown once; the French catalogue falls
// back to the English notes.
TEST_F(UpdateScreensTest, TheNotesOfANewlyInstalledVersionAreShownOnce) {
  // An older version than the running 1.0.29 marks this start as the first after an update. It is
  // stored before the remount, so the new container finds it.
  store.values.insert(LocalPrefs::keyOf("lastSeenVersion"), "1.0.28");
  mount(true, "fr");
  // The notes come from the "current" entry, which describes the running version. The "latest" one
  // is the same version, so no update is offered alongside them.
  server.answer(
      200,
      R"({"latest": {"version": "1.0.29"}, "current": {"version": "1.0.29", "notes": {"en": "<b>Faster</b> sync"}}})");
  place(new AppUpdatesHost(new QWidget));
  ASSERT_TRUE(waitUntil([&] { return find<QWidget>("whats-new") != nullptr; }));
  auto* notes = find<QLabel>("whats-new-notes");
  EXPECT_EQ(notes->text(), "<b>Faster</b> sync");
  // Notes from the server are shown as plain text: the tags appear as written and are not
  // rendered.
  EXPECT_EQ(notes->textFormat(), Qt::PlainText);
  auto* next = find<VoButton>("whats-new-continue");
  EXPECT_EQ(next->label(), "Continuer");
  EXPECT_EQ(find<VoText>("sheet-title")->text(), QString::fromUtf8("Nouveautés de la version 1.0.29"));
  // The version is stored as soon as the notes open, not when Continue is pressed, so closing the
  // application in between does not bring them back.
  EXPECT_EQ(store.values.value(LocalPrefs::keyOf("lastSeenVersion")).toString(), "1.0.29");
  // The open notes take another language in place.
  LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
  // The same button as before, with a new label: the sheet was retranslated and not rebuilt.
  EXPECT_EQ(find<VoButton>("whats-new-continue"), next);
  EXPECT_EQ(next->label(), "Continue");
  EXPECT_EQ(find<VoText>("sheet-title")->text(), "What's new in version 1.0.29");
  click(next);
  ASSERT_TRUE(waitUntil([&] { return find<QWidget>("whats-new") == nullptr; }));

  // The server still sends the same notes, so only the stored version keeps them from opening
  // again.
  check();
  QTest::qWait(50);
  EXPECT_EQ(find<QWidget>("whats-new"), nullptr) << "shown once";
}

// Headless pictures of the main states, light then dark, into $QUORINDAL_SHOTS.
TEST_F(UpdateScreensTest, Screenshots) {
  // Without the variable the test is skipped. With it, pictures are saved for a person to look at,
  // and none is compared with a stored one.
  const QString folder = qEnvironmentVariable("QUORINDAL_SHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "set QUORINDAL_SHOTS to a folder";
  // Pending events run first, so the picture shows the finished layout.
  const auto shoot = [&](const QString& name) {
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + ".png"));
  };
  // The theme service is shared by the whole process, so this reaches beyond the current window.
  const auto themed = [&](bool isDark) {
    // The whole application's theme, as the settings set it; the next test starts in its own.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == (isDark ? "graphite" : "papier")) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    QTest::qWait(300);
  };
  for (const bool isDark : {false, true}) {
    const QString theme = isDark ? "-dark" : "-light";
    // Each picture starts from a new window, so widgets from the previous one cannot show up in
    // it.
    mount();
    themed(isDark);
    place(new UpdateBanner);
    place(new AboutVersion);
    server.answerRelease("1.0.30", "https://quorindal.app/download");
    check();
    // The about section shows a status only after its own button was pressed, so the check above
    // is not enough for this picture.
    click(find<VoButton>("about-check-updates"));
    ASSERT_TRUE(waitUntil([&] { return updates()->state().value().phase == UpdateCheckPhase::done; }));
    shoot("banner-about" + theme);

    mount();
    themed(isDark);
    place(new AppUpdatesHost(new QWidget));
    server.answerRelease("1.0.31", "https://quorindal.app/get", "1.0.30");
    check();
    shoot("update-required" + theme);

    store.values.insert(LocalPrefs::keyOf("lastSeenVersion"), "1.0.28");
    mount();
    themed(isDark);
    server.answer(
        200, R"({"current": {"version": "1.0.29", "notes": {"en": "Faster sync.\nThe rail remembers its width."}}})");
    place(new AppUpdatesHost(new QWidget));
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("whats-new") != nullptr; }));
    QTest::qWait(400);
    shoot("whats-new" + theme);
    // The store survives mount(), so the version written in this round is removed before the dark
    // round starts.
    store.values.clear();
  }
}

}  // namespace
}  // namespace quorindal::test
