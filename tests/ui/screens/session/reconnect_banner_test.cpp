/*
 * Checks the reconnect banner from its wording up to its place in a session's view. The first
 * tests call plain functions with a link status and a fixed time, and compare the content or the
 * decision to show it. The later ones build the widget on a manual clock, feed it status changes
 * and read its labels by object name. Time moves when a test advances the clock, so the countdown
 * texts can be compared exactly.
 */
#include "ui/screens/session/reconnect_banner.h"

#include "l10n/app_localizations.h"
#include "support/link_only_session.h"
#include "support/manual_clock.h"
#include "ui/screens/session/session_link_chrome.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <chrono>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const AppLocalizationsEn bannerEn;
const AppLocalizationsFr bannerFr;
// 1,800,000,000 seconds, written in microseconds. A fixed time keeps "retrying in 3 s" the same on
// every run.
const Timestamp kNow = Timestamp::fromMicros(1'800'000'000'000'000);
const QString kPaused = "Input paused while reconnecting. Nothing is sent blind.";
const QString kTailscale = "Tailscale address: check that the VPN is on for this device.";

// The retry time defaults to three seconds after kNow, so callers that judge it against another
// clock must pass their own.
LinkStatus status(LinkState state, int attempt, std::optional<QString> reason, bool waiting = false,
                  std::optional<Timestamp> retryAt = kNow.addSecs(3)) {
  LinkStatus s;
  s.state = state;
  s.attempt = attempt;
  s.reason = std::move(reason);
  s.waiting = waiting;
  s.nextRetryAt = retryAt;
  return s;
}

// The cases vary one thing at a time. Compact drops the paused-input line but keeps the hint.
// Waiting replaces both attempt and countdown, although a retry time is set. Offline shows neither
// extra line, even with the address that brings the hint elsewhere.
TEST(ReconnectBannerContentTest, SaysWhatHappensForEachKindOfLoss) {
  const QString vpn = "100.64.1.2";
  const struct {
    LinkStatus status;
    QString address;
    bool compact;
    ReconnectBannerContent content;
  } cases[] = {
      {status(LinkState::reconnecting, 2, "timeout"),
       vpn,
       false,
       {ReconnectBannerIcon::pause, "Reconnecting, attempt 2 · timed out · retrying in 3 s", kPaused, kTailscale}},
      {status(LinkState::reconnecting, 2, "timeout"),
       vpn,
       true,
       {ReconnectBannerIcon::pause, "Reconnecting, attempt 2 · timed out · retrying in 3 s", std::nullopt, kTailscale}},
      {status(LinkState::reconnecting, 1, "unreachable", true),
       "10.0.0.5",
       false,
       {ReconnectBannerIcon::hourglass, "Waiting for the network… · host unreachable", kPaused, std::nullopt}},
      {status(LinkState::offline, 1, "timeout"),
       vpn,
       false,
       {ReconnectBannerIcon::wifiOff, "No network. The session resumes on its own when the network is back.",
        std::nullopt, std::nullopt}},
      {status(LinkState::connecting, 1, "auth_failed"),
       "10.0.0.5",
       false,
       {ReconnectBannerIcon::pause, "Connecting, attempt 1 · authentication refused · retrying in 3 s", kPaused,
        std::nullopt}},
  };
  for (const auto& c : cases) {
    // Icon, status, paused line and hint are compared as one value; the expected status is printed
    // on failure to tell which case it was.
    EXPECT_EQ(reconnectBannerContent(bannerEn, c.status, c.address, c.compact, kNow), c.content)
        << c.content.status.toStdString();
  }
  // With no reason given and a different language, just the paused-input line is compared.
  EXPECT_EQ(
      reconnectBannerContent(bannerFr, status(LinkState::reconnecting, 2, std::nullopt), "h", false, kNow).pausedInput,
      QString("Saisie en pause pendant la reconnexion. Rien n'est envoyé à l'aveugle."));
}

TEST(ReconnectBannerContentTest, ShownWhileRetryingOrOffline) {
  EXPECT_TRUE(showsReconnectBanner(status(LinkState::reconnecting, 0, std::nullopt)));
  EXPECT_TRUE(showsReconnectBanner(status(LinkState::offline, 0, std::nullopt)));
  EXPECT_TRUE(showsReconnectBanner(status(LinkState::connecting, 1, std::nullopt)));
  // Attempt 3 and a retry time are still set here, which shows that the state decides and leftover
  // retry data does not bring the banner up.
  for (LinkState state : {LinkState::connected, LinkState::failed, LinkState::closed}) {
    EXPECT_FALSE(showsReconnectBanner(status(state, 3, std::nullopt)));
  }
  // Attempt 0 is the first connect, with no failure before it. The same state with attempt 1 shows
  // the banner.
  EXPECT_FALSE(showsReconnectBanner(status(LinkState::connecting, 0, std::nullopt)));

  // While the host answers the next attempt, the failure before it is over: the banner goes.
  const struct {
    ConnectStage stage;
    bool shown;
  } stages[] = {
      {ConnectStage::idle, true},       {ConnectStage::probing, true},         {ConnectStage::openingRelay, true},
      {ConnectStage::handshake, false}, {ConnectStage::authenticating, false}, {ConnectStage::openingShell, true},
  };
  // Each stage is tried with both retrying states. At handshake, connecting with attempt 1 and
  // reconnecting with attempt 2 are both hidden; at probing both are shown.
  for (const auto& c : stages) {
    EXPECT_EQ(showsReconnectBanner(status(LinkState::connecting, 1, "closed_by_host"), c.stage), c.shown)
        << int(c.stage);
    EXPECT_EQ(showsReconnectBanner(status(LinkState::reconnecting, 2, "timeout"), c.stage), c.shown) << int(c.stage);
  }
  // An early stage does not override the attempt rule: idle shows the banner at attempt 1 but not
  // at attempt 0.
  EXPECT_FALSE(showsReconnectBanner(status(LinkState::connecting, 0, std::nullopt), ConnectStage::idle));
}

TEST(ReconnectBannerTest, CountsDownAndRetriesOncePerClick) {
  ManualClock clock;
  TestWindow window({700, 120});
  int retries = 0;
  auto* banner = new ReconnectBanner(
      clock, [&] { ++retries; }, false, &window);
  banner->setGeometry(0, 0, 700, 80);
  banner->show();
  // Counted from the manual clock's own time, not from kNow, so that exactly three seconds remain
  // at the start.
  LinkStatus s = status(LinkState::reconnecting, 3, "timeout", false, Timestamp::fromDateTime(clock.now()).addSecs(3));
  banner->setStatus(s, "100.64.1.2");
  // Looked up once and read again after each change, so the banner has to update this label in
  // place and not replace it.
  auto* text = banner->findChild<VoText*>("reconnect-banner-status");
  EXPECT_EQ(text->text(), "Reconnecting, attempt 3 · timed out · retrying in 3 s");
  EXPECT_TRUE(banner->findChild<VoText*>("reconnect-banner-paused")->isVisible());
  EXPECT_EQ(banner->findChild<VoText*>("reconnect-banner-hint")->text(), kTailscale);
  // No events are processed between the advance and the check: the label must already be right
  // when advance returns.
  clock.advance(1s);
  EXPECT_EQ(text->text(), "Reconnecting, attempt 3 · timed out · retrying in 2 s");
  clock.advance(1s);
  EXPECT_EQ(text->text(), "Reconnecting, attempt 3 · timed out · retrying in 1 s");

  auto* retry = banner->findChild<VoLinkButton*>("reconnect-banner-retry");
  QTest::mouseClick(retry, Qt::LeftButton);
  QTest::mouseClick(retry, Qt::LeftButton);
  // Two quick clicks give two retries; the first neither disables the button nor swallows the
  // second.
  EXPECT_EQ(retries, 2);
  EXPECT_TRUE(retry->isInteractive()) << "stays enabled while the engine retries";

  // Attempt, reason, retry time and address stay as they were, so the state alone has to stop the
  // countdown and hide both lines.
  s.state = LinkState::offline;
  banner->setStatus(s, "100.64.1.2");
  EXPECT_FALSE(banner->isCountingDown());
  EXPECT_FALSE(banner->findChild<VoText*>("reconnect-banner-paused")->isVisible());
  EXPECT_FALSE(banner->findChild<VoText*>("reconnect-banner-hint")->isVisible());
}

// A session already retrying when its view is made (a tab opened, a page turned): its banner
// shows in the view, not for a moment as a window of its own, and goes once it is back.
TEST(ReconnectBannerTest, MadeForARetryingSessionItShowsInItsViewAlone) {
  auto owned = std::make_shared<LinkOnlySession>("s1", QString("host-db"), "db", "root@db.example:22");
  LinkOnlySession& session = *owned;
  // Set before the banner exists, so the banner must read the current status when it is made and
  // not wait for the next change.
  session.setLink(status(LinkState::reconnecting, 2, "timeout"));
  TestWindow window;
  auto* column = new QVBoxLayout(&window);
  // Starts at kNow because status() places the retry three seconds after it.
  ManualClock clock(kNow.toDateTime());
  // Has to exist before the banner is made, since a window shown for a moment during creation is
  // what it is there to catch.
  WindowsShown windows;
  ReconnectBanner* banner = makeSessionReconnectBanner(owned, clock);
  // The banner is made without a parent, and Qt shows a parentless widget as a window of its own.
  // It belongs to the view from here on, so it must not show itself earlier.
  column->addWidget(banner);
  QApplication::processEvents();
  EXPECT_EQ(windows.besides(&window), QStringList());
  EXPECT_TRUE(banner->isVisible());

  // Nothing is passed to the banner here: the change has to reach it through the session.
  session.setLink(status(LinkState::connected, 0, std::nullopt));
  EXPECT_FALSE(banner->isVisible());
  // The window was declared before the clock and outlives it. Deleting the banner now makes it go
  // before the clock it was given.
  delete banner;
}

}  // namespace
}  // namespace quorindal::test
