// The banner of a plain shell on one of the user's own published computers: it will not survive
// a drop. Only for such a host, and only while the session runs without a multiplexer.
#include "ui/screens/session/session_view.h"
#include "ui/shell/handoff_state.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_text.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class NoMultiplexerBannerTest : public ::testing::Test {
 protected:
  NoMultiplexerBannerTest() {
    handoff.state.addHost("laptop", {.label = "laptop", .address = "192.168.1.20"});
    handoff.state.addHost("web", {.label = "web", .address = "10.0.0.5"});
  }
  VoBanner* mount(const QString& hostId, ActivePersistence persistence) {
    session = handoff.state.open("s-" + hostId, hostId, hostId);
    session->persistenceValue = persistence;
    auto* view = window.put(new SessionView(session, true, &window));
    QCoreApplication::processEvents();
    return view->findChild<VoBanner*>("no-multiplexer-banner");
  }

  HandoffState handoff;
  ShellWindow window{*handoff.state.container, {1000, 500}};
  std::shared_ptr<SessionWithTerminal> session;
};

TEST_F(NoMultiplexerBannerTest, APlainShellOnAPublishedDeviceSaysTmuxIsMissingThere) {
  handoff.presence("p", "laptop", "dev-laptop", true, 10);
  VoBanner* banner = mount("laptop", ActivePersistence::none);
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->message()->text(),
            "Non-persistent session: tmux is missing on laptop. Install it from Quorindal on that computer (Settings "
            "› Sessions) for resume and mirroring.");
  // Once tmux holds it, the banner goes.
  session->persistenceValue = ActivePersistence::tmux;
  Q_EMIT session->persistenceChanged();
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(NoMultiplexerBannerTest, NoBannerForAnOrdinaryHostOrThisDevicesOwnPresence) {
  handoff.presence("p-here", "web", "this-device", true, 10);
  VoBanner* banner = mount("web", ActivePersistence::none);
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->isVisible());
  // The device publishes itself later: the banner follows the vault.
  handoff.presence("p-other", "web", "dev-desk", true, 10);
  EXPECT_TRUE(waitUntil([&] { return banner->isVisible(); }));
}

}  // namespace
}  // namespace quorindal::test
