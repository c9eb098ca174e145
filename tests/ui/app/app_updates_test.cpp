#include "ui/app/app_updates.h"

#include "app_state_fixture.h"
#include "core/app_updates/http_release_fetcher.h"
#include "support/fake_release_server.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSignalSpy>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const AppBuildInfo kBuild{"1.0.29", 30, "linux", StoreChannel::direct};

QByteArray replyWithCurrent(const char* currentJson, const char* latest = "1.0.29") {
  return QByteArray(R"({"latest": {"version": ")") + latest + R"("}, "current": )" + currentJson + "}";
}

class AppUpdatesTest : public ::testing::Test {
 protected:
  std::unique_ptr<AppUpdates> start(bool withFetcher = true) {
    std::shared_ptr<ReleaseFetcher> fetcher;
    if (withFetcher) fetcher = std::make_shared<HttpReleaseFetcher>(http, server.apiBase(), clock);
    auto updates = std::make_unique<AppUpdates>(prefs, clock, kBuild, fetcher);
    QCoreApplication::processEvents();
    return updates;
  }
  std::optional<QString> stored(const QString& name) const {
    const QString key = LocalPrefs::keyOf(name);
    return store.values.contains(key) ? std::optional(store.values.value(key).toString()) : std::nullopt;
  }
  void storeLastSeen(const QString& version) { store.values.insert(LocalPrefs::keyOf("lastSeenVersion"), version); }

  FakePreferenceStore store;
  LocalPrefs prefs{store};
  ManualClock clock;
  FakeReleaseServer server;
  QNetworkAccessManager http;
};

TEST_F(AppUpdatesTest, AFirstStartRemembersTheRunningVersionAndShowsNoNotes) {
  server.answer(200, replyWithCurrent(R"({"version": "1.0.29", "notes": {"en": "New"}})"));
  auto updates = start();
  EXPECT_EQ(stored("lastSeenVersion"), "1.0.29");
  ASSERT_TRUE(runTask(updates->check()).has_value());
  EXPECT_EQ(updates->state().value().whatsNew, std::nullopt);
  EXPECT_EQ(updates->state().value().phase, UpdateCheckPhase::done);
  EXPECT_EQ(updates->state().value().checkedAt, clock.now());
}

TEST_F(AppUpdatesTest, AfterAnUpdateTheNotesAreOfferedOnceThenMarkedSeen) {
  storeLastSeen("1.0.28");
  server.answer(200, replyWithCurrent(R"({"version": "1.0.29", "notes": {"en": "Faster sync"}})"));
  auto updates = start();
  QSignalSpy offered(updates.get(), &AppUpdates::whatsNewOffered);

  runTask(updates->check());
  ASSERT_TRUE(updates->state().value().whatsNew.has_value());
  EXPECT_EQ(updates->state().value().whatsNew->notesFor("en"), "Faster sync");
  EXPECT_EQ(offered.count(), 1);
  EXPECT_EQ(stored("lastSeenVersion"), "1.0.28") << "nothing written before the notes are shown";

  runTask(updates->whatsNewShown());
  EXPECT_EQ(updates->state().value().whatsNew, std::nullopt);
  EXPECT_EQ(stored("lastSeenVersion"), "1.0.29");
  runTask(updates->check());
  EXPECT_EQ(updates->state().value().whatsNew, std::nullopt);
  EXPECT_EQ(offered.count(), 1);
}

TEST_F(AppUpdatesTest, WithoutNotesForTheRunningVersionTheUpdateIsMarkedSeenSilently) {
  for (const char* current : {R"({"version": "1.0.29"})", R"({"version": "1.0.29", "notes": {"en": "  "}})",
                              R"({"version": "1.0.28", "notes": {"en": "Old"}})", "null"}) {
    storeLastSeen("1.0.28");
    server.answer(200, replyWithCurrent(current));
    auto updates = start();
    runTask(updates->check());
    EXPECT_EQ(updates->state().value().whatsNew, std::nullopt) << current;
    EXPECT_EQ(stored("lastSeenVersion"), "1.0.29") << current;
  }
}

TEST_F(AppUpdatesTest, AFailedCheckKeepsTheLastGoodResultAndTheNotesPending) {
  storeLastSeen("1.0.28");
  auto updates = start();
  server.answer(503, "{}");
  EXPECT_EQ(runTask(updates->check()), std::nullopt);
  EXPECT_EQ(updates->state().value().phase, UpdateCheckPhase::failed);
  EXPECT_EQ(updates->state().value().checkedAt, std::nullopt);
  EXPECT_EQ(stored("lastSeenVersion"), "1.0.28");

  server.answer(200, replyWithCurrent(R"({"version": "1.0.29", "notes": {"fr": "Nouveau"}})", "1.0.30"));
  runTask(updates->check());
  EXPECT_TRUE(updates->state().value().whatsNew.has_value());
  const AppUpdateState good = updates->state().value();

  server.answer(503, "{}");
  clock.advance(1h);
  runTask(updates->check());
  EXPECT_EQ(updates->state().value().phase, UpdateCheckPhase::failed);
  EXPECT_EQ(updates->state().value().check, good.check);
  EXPECT_EQ(updates->state().value().checkedAt, good.checkedAt);
  EXPECT_EQ(updates->state().value().whatsNew, good.whatsNew);
}

TEST_F(AppUpdatesTest, ConcurrentChecksShareOneRequest) {
  server.answerRelease("1.0.30");
  auto updates = start();
  server.hold();
  QCoro::Task<std::optional<ReleaseCheck>> first = updates->check();
  QCoro::Task<std::optional<ReleaseCheck>> second = updates->check();
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
  EXPECT_EQ(updates->state().value().phase, UpdateCheckPhase::checking);
  server.release();
  const std::optional<ReleaseCheck> a = runTask(std::move(first));
  const std::optional<ReleaseCheck> b = runTask(std::move(second));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a, b);
  EXPECT_EQ(server.requestCount(), 1);
  runTask(updates->check());
  EXPECT_EQ(server.requestCount(), 2) << "a check after the shared one asks again";
}

TEST_F(AppUpdatesTest, AResumeChecksOnlyWhenTheLastGoodCheckIsTenMinutesOld) {
  auto updates = start();
  server.answerRelease("1.0.29");
  runTask(updates->check());
  clock.advance(9min);
  updates->onResume();
  QCoreApplication::processEvents();
  EXPECT_EQ(server.requestCount(), 1);

  clock.advance(1min);
  updates->onResume();
  ASSERT_TRUE(waitUntil([&] { return updates->state().value().phase == UpdateCheckPhase::done; }));
  EXPECT_EQ(server.requestCount(), 2);

  auto failing = start();
  server.answer(503, "{}");
  runTask(failing->check());
  failing->onResume();  // no good check yet
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 4; }));
}

TEST_F(AppUpdatesTest, LaterHidesTheBannerForThreeDaysAndOnlyForThatVersion) {
  server.answerRelease("1.0.30", "https://quorindal.app/dl");
  auto updates = start();
  runTask(updates->check());
  ASSERT_TRUE(updates->bannerRelease(clock.now()).has_value());
  EXPECT_EQ(updates->bannerRelease(clock.now())->version, "1.0.30");

  runTask(updates->snooze());
  const QDateTime snoozedAt = clock.now();
  EXPECT_EQ(updates->bannerRelease(clock.now()), std::nullopt);
  EXPECT_EQ(updates->bannerRelease(snoozedAt.addSecs(259199)), std::nullopt);
  EXPECT_TRUE(updates->bannerRelease(snoozedAt.addSecs(259200)).has_value());
  EXPECT_EQ(UpdateSnooze::decode(stored("updateSnooze")), updates->state().value().snooze);

  auto restarted = start();
  EXPECT_EQ(restarted->state().value().snooze, updates->state().value().snooze) << "stored across a restart";

  server.answerRelease("1.0.31");
  runTask(updates->check());
  EXPECT_EQ(updates->bannerRelease(clock.now())->version, "1.0.31") << "a newer version shows at once";
}

TEST_F(AppUpdatesTest, NoBannerForARequiredUpdateOrNoUpdate) {
  auto updates = start();
  server.answerRelease("1.0.30", {}, "1.0.30");
  runTask(updates->check());
  EXPECT_TRUE(updates->state().value().required());
  EXPECT_EQ(updates->bannerRelease(clock.now()), std::nullopt);
  server.answerRelease("1.0.29");
  runTask(updates->check());
  EXPECT_FALSE(updates->state().value().required());
  EXPECT_EQ(updates->bannerRelease(clock.now()), std::nullopt);
  runTask(updates->snooze());  // nothing to postpone is harmless
}

TEST_F(AppUpdatesTest, WithoutAFetcherChecksAreOff) {
  auto updates = start(false);
  EXPECT_FALSE(updates->enabled());
  EXPECT_EQ(runTask(updates->check()), std::nullopt);
  EXPECT_EQ(updates->state().value().phase, UpdateCheckPhase::idle);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(AppUpdatesTest, ACheckThatEndsAfterItsOwnerIsGoneTouchesNothing) {
  server.answerRelease("1.0.30");
  server.hold();
  auto updates = start();
  QCoro::Task<std::optional<ReleaseCheck>> pending = updates->check();
  ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
  updates.reset();
  server.release();
  EXPECT_NO_THROW(runTask(std::move(pending)));
}

}  // namespace
}  // namespace quorindal::test
